// qv::File: compressed blocks, raw byte blocks, typed buffer views, the two
// decoders, and hostile block headers and lengths.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "qv/file.h"
#include "qv/typed_vectors.h"

namespace qv::test {
namespace {

using Bytes = ds::Vector<unsigned char>;
using BuffersTest = TempDir;

// Compresses `data` into one zlib stream that serves as the reference for what `File` should
// write. `compressBound` gives the worst-case size, so the first buffer fits any outcome.
// Byte-for-byte comparisons against it hold only while `File` also compresses at the default
// level.
std::string zlibOf(std::string const& data) {
    uLongf n = compressBound(data.size());
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<Bytef const*>(data.data()),
                        data.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    // `compress2` has changed `n` from the capacity to the real stream size. Without the trim,
    // trailing NULs would count as stream bytes in the block lengths built from this string.
    out.resize(n);
    return out;
}

std::string hexOf(std::string const& bytes) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (char const ch : bytes) {
        // Plain `char` may be signed. A byte such as 0xff would then be -1, and the shift below
        // would give a negative index into `digits`. As unsigned it gives 15 and 15, hence "ff".
        auto const c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds the expected binary block: ".1.", 8 bytes of uncompressed length, a dot, 8 bytes of
// stream length, a dot, then the stream. The header is therefore 3 + 8 + 1 + 8 + 1 = 21 bytes
// whatever the lengths are, and other tests use that number directly.
std::string binaryBlock(unsigned long long u, std::string const& stream) {
    return ".1." + le64(u) + "." + le64(stream.size()) + "." + stream;
}

// Text form of the same block. Lengths are decimal, so the header size varies, and the second
// length counts hex characters, not stream bytes: a 5-byte stream is stored with length 10.
std::string textBlock(unsigned long long u, std::string const& stream) {
    std::string const hex = hexOf(stream);
    return ".1." + std::to_string(u) + "." + std::to_string(hex.size()) + "." + hex;
}

// ---- blocks ----

TEST_F(BuffersTest, CompressedViewOfColoursInBothForms) {
    ds::Rgba8Vector colours;
    for (unsigned i = 0; i < 1000; ++i)
        colours << math::RgbaT<unsigned char>{
            {static_cast<unsigned char>(i), 2, static_cast<unsigned char>(i / 7), 255}};
    // 1000 colours of 4 one-byte components make 4000 bytes. That is also the uncompressed length
    // expected in the header, since the view is compressed as one run of bytes.
    std::string const raw(reinterpret_cast<char const*>(colours.data()), 4000);
    std::string const stream = zlibOf(raw);
    for (Format fmt : {Format::Binary, Format::Text}) {
        SCOPED_TRACE(static_cast<int>(fmt));
        std::string const p = path("c.qv");
        File f;
        ASSERT_TRUE(f.open(p.c_str(), Mode::Write, fmt));
        ASSERT_TRUE(f.write(colours, true));
        ASSERT_TRUE(f.close());
        EXPECT_EQ(bytesOf(p), fmt == Format::Binary ? binaryBlock(4000, stream) : textBlock(4000, stream));

        // The vector needs its 1000 elements before the view is taken, because the view carries
        // the pointer and count that tell the reader where to write and how much to expect.
        ds::Rgba8Vector back(1000, true, math::RgbaT<unsigned char>{});
        BufRef view = back;
        ASSERT_TRUE(f.open(p.c_str(), Mode::Read, fmt));
        f >> view;
        EXPECT_TRUE(f.ok()) << f.error().buf();
        EXPECT_EQ(std::memcmp(back.data(), colours.data(), 4000), 0);
        EXPECT_TRUE(f.eof());
    }
}

TEST_F(BuffersTest, EmptyBlockAndRawBytes) {
    for (Format fmt : {Format::Binary, Format::Text}) {
        std::string const p = path("e.qv");
        File f;
        ASSERT_TRUE(f.open(p.c_str(), Mode::Write, fmt));
        // An empty input still produces a block: both lengths are zero and no stream follows the
        // header. The reader must accept it and stop right behind it, or the raw "xyz" written
        // next would be misread.
        ASSERT_TRUE(f.write(nullptr, 0, Compression::Zlib));
        ASSERT_TRUE(f.write("xyz", 3, Compression::None));
        ASSERT_TRUE(f.close());
        // The zero lengths are built with the count constructor because a string literal
        // containing NUL bytes would end at the first one. The header comes to 21 bytes in binary
        // and 7 in text.
        std::string const empty = fmt == Format::Binary
                                      ? ".1." + std::string(8, '\0') + "." + std::string(8, '\0') + "."
                                      : ".1.0.0.";
        EXPECT_EQ(bytesOf(p), empty + "xyz");

        ASSERT_TRUE(f.open(p.c_str(), Mode::Read, fmt));
        // The two old elements make it visible that reading an empty block clears the vector
        // instead of leaving it as it was.
        Bytes v{1, 2};
        EXPECT_TRUE(f.read(v, Compression::Zlib));
        EXPECT_TRUE(v.empty());
        // For an uncompressed read, the size of a non-empty vector is the request: three elements
        // take exactly three bytes.
        Bytes three(3, true, 0);
        EXPECT_TRUE(f.read(three, Compression::None));
        EXPECT_EQ(std::memcmp(three.data(), "xyz", 3), 0);
        // An empty vector takes len() bytes, whatever the position: here too
        // many, and it is left zeroed rather than holding stale bytes.
        Bytes all;
        EXPECT_FALSE(f.read(all, Compression::None));
        ASSERT_EQ(all.size(), f.len());
        for (unsigned char c : all) EXPECT_EQ(c, 0);
        // `all` keeps its `len()` elements from the failed read, so the next read asks for exactly
        // the whole file. It can succeed only from position 0.
        ASSERT_EQ(f.seek(0), 0);
        EXPECT_TRUE(f.read(all, Compression::None));
        EXPECT_EQ(std::string(all.begin(), all.end()), empty + "xyz");
    }
}

TEST_F(BuffersTest, ByteVectorBlocksRoundTrip) {
    Bytes data(300000, false);
    // The product is taken before the shift and passes 32 bits near the end (299999 squared is
    // about 9e10), so the index has to be 64 bits wide. The cast then keeps the low 8 bits.
    for (std::uint64_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * i >> 7);
    for (Format fmt : {Format::Binary, Format::Text}) {
        File f;
        ASSERT_TRUE(f.open(path("b.qv").c_str(), Mode::Write, fmt));
        ASSERT_TRUE(f.write(data, Compression::Zlib));
        ASSERT_TRUE(f.write(data, Compression::Zlib));
        ASSERT_TRUE(f.close());
        ASSERT_TRUE(f.open(path("b.qv").c_str(), Mode::Read, fmt));
        // Two blocks lie back to back with nothing between them. The second read works only if the
        // first one consumed exactly its own header and stream, and `eof` then shows that no byte
        // is left over.
        for (int k = 0; k < 2; ++k) {
            Bytes back;
            ASSERT_TRUE(f.read(back, Compression::Zlib)) << f.error().buf();
            ASSERT_EQ(back.size(), data.size());
            EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0);
        }
        EXPECT_TRUE(f.eof());
    }
}

// Covers the two header decoders, which work on memory instead of an open file. They report the
// compression, both lengths and a pointer into the caller's buffer, so `data` lives only as long
// as that buffer does.
TEST_F(BuffersTest, Decoders) {
    std::string const block = binaryBlock(3, zlibOf("abc"));
    Bytes v(block.size(), false);
    std::memcpy(v.data(), block.data(), block.size());
    Compression c = Compression::None;
    unsigned long long d = 0, u = 0;
    unsigned char* data = nullptr;
    EXPECT_TRUE(File::decodeRawFileData(v, c, d, u, data));
    EXPECT_EQ(c, Compression::Zlib);
    EXPECT_EQ(u, 3u);
    // The stored length is what remains behind the 21-byte header, and `data` points at the first
    // stream byte without copying it.
    EXPECT_EQ(d, block.size() - 21);
    EXPECT_EQ(data, v.data() + 21);

    // One surplus byte separates the decoders. `decodeRawFileData` knows the vector's size and
    // requires header plus stream to fill it exactly. `decodeRawFileBlock` gets only a pointer, so
    // it cannot see the surplus and accepts the same bytes.
    Bytes longer(block.size() + 1, true, 0);
    std::memcpy(longer.data(), block.data(), block.size());
    EXPECT_FALSE(File::decodeRawFileData(longer, c, d, u, data));
    EXPECT_TRUE(File::decodeRawFileBlock(longer.data(), c, d, u, data));
    // 20 bytes is one less than the fixed header. The failure also resets `data` to null, so a
    // pointer from an earlier successful call does not survive.
    Bytes shortV(20, true, 0);
    EXPECT_FALSE(File::decodeRawFileData(shortV, c, d, u, data));
    EXPECT_EQ(data, nullptr);

    // Offset 1 holds the compression digit. '3' is the highest value accepted here and '4' is
    // refused; the decoder only reports the digit and does not decompress.
    longer[1] = '3';
    EXPECT_TRUE(File::decodeRawFileBlock(longer.data(), c, d, u, data));
    EXPECT_EQ(static_cast<int>(c), 3);
    longer[1] = '4';
    EXPECT_FALSE(File::decodeRawFileBlock(longer.data(), c, d, u, data));
    longer[1] = '1';
    // Offset 11 is the dot between the two lengths. The uncompressed length at offsets 3 to 10 has
    // been read by then, while the stream length behind the dot has not, which is why `u` is 3 and
    // `d` is 0.
    longer[11] = 'x';
    EXPECT_FALSE(File::decodeRawFileBlock(longer.data(), c, d, u, data));
    EXPECT_EQ(u, 3u); // set before the mismatch
    EXPECT_EQ(d, 0u);
}

// ---- views ----

TEST_F(BuffersTest, WideComponentViews) {
    ds::Vec2fVector v{{1, 2}, {3.5f, -4}};
    std::string const p = path("v.txt");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write(v, false));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(p), "1 2 3.5 -4");
    ASSERT_TRUE(f.open(path("v.bin").c_str(), Mode::Write, Format::Binary));
    // Compression is requested, yet the file holds just the 16 bytes of two float pairs. Views
    // whose components are wider than one byte are written raw, with no block header.
    ASSERT_TRUE(f.write(v, true));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(path("v.bin")), std::string(reinterpret_cast<char const*>(v.data()), 16));

    // Read back with an offset and a stride larger than the element.
    float room[12];
    for (float& x : room) x = 99;
    // Stride 24 and offset 8 are in bytes. Element 0 starts at byte 8, which is `room[2]`, and
    // element 1 at 8 + 24 = 32, which is `room[8]`. `room[4]` lies in the gap and must keep its
    // 99.
    BufRef view{room, BufRef::Vec2f, 2, 24, 8, false};
    for (Format fmt : {Format::Text, Format::Binary}) {
        ASSERT_TRUE(f.open(fmt == Format::Text ? p.c_str() : path("v.bin").c_str(), Mode::Read, fmt));
        ASSERT_TRUE(f.read(view)) << f.error().buf();
        EXPECT_EQ(room[2], 1);
        EXPECT_EQ(room[3], 2);
        EXPECT_EQ(room[4], 99);
        EXPECT_EQ(room[8], 3.5f);
        EXPECT_EQ(room[9], -4);
        EXPECT_EQ(view.stride, 24u);
    }
}

// Byte views with gaps can be written raw or compressed, and both forms pack the elements
// together. Reading back with a stride works only from a compressed block.
TEST_F(BuffersTest, StridedByteViews) {
    unsigned char src[8] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
    BufRef strided{src, BufRef::Byte, 4, 2, 0, false};
    File f;
    ASSERT_TRUE(f.open(path("s.bin").c_str(), Mode::Write, Format::Binary));
    ASSERT_TRUE(f.write(strided, false));
    ASSERT_TRUE(f.write(strided, true));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(path("s.bin")).substr(0, 4), "abcd");

    unsigned char dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    BufRef back{dst, BufRef::Byte, 4, 2, 0, false};
    ASSERT_TRUE(f.open(path("s.bin").c_str(), Mode::Read, Format::Binary));
    // At position 0 the file starts with 'a', not with the '.' that opens a block, so the reader
    // takes the raw path, which refuses a byte view whose stride is larger than its element.
    EXPECT_FALSE(f.read(back));
    EXPECT_EQ(f.error(), "Invalid typeElemSize: 1");
    // The raw copy is no block; the compressed one lands at the strided places.
    ASSERT_EQ(f.seek(4), 4);
    ASSERT_TRUE(f.read(back)) << f.error().buf();
    unsigned char const want[8] = {'a', 9, 'b', 9, 'c', 9, 'd', 9};
    EXPECT_EQ(std::memcmp(dst, want, 8), 0);
}

// The reader picks between block and raw bytes by the first byte alone. Raw data that starts with
// '.' is therefore parsed as a block header, even though it was written without one.
TEST_F(BuffersTest, UncompressedByteViewStartingWithADotReadsAsABrokenBlock) {
    unsigned char data[3] = {'.', 'x', 'y'};
    File f;
    ASSERT_TRUE(f.open(path("d.bin").c_str(), Mode::Write, Format::Binary));
    ASSERT_TRUE(f.write(BufRef{data, BufRef::Byte, 3, 0, 0, false}, false));
    ASSERT_TRUE(f.close());
    ASSERT_TRUE(f.open(path("d.bin").c_str(), Mode::Read, Format::Binary));
    unsigned char back[3] = {};
    BufRef view{back, BufRef::Byte, 3, 0, 0, false};
    EXPECT_FALSE(f.read(view));
    EXPECT_EQ(f.error(), "Decompression failed attempting to read Byte[3] using stride 1.");
    // Two bytes are consumed: the '.' and the 'x' found where the compression digit belongs. The
    // message speaks of stride 1 because a stride of 0 means tightly packed; the caller's view
    // itself keeps its 0.
    EXPECT_EQ(f.pos(), 2u);
    EXPECT_EQ(view.stride, 0u);
}

TEST_F(BuffersTest, ViewChecksInOrderAndNothingWritten) {
    int x = 0;
    struct Row {
        BufRef view;
        char const* text;
    };
    // Each row must be refused before its pointer is followed, since `x` is a single int and the
    // vectors are temporaries. The first row has both a null pointer and a zero count, so its
    // message fixes the order of those checks. In the last row 2^62 elements of 4 bytes make 2^64,
    // which would wrap to 0 in 64 bits.
    Row const rows[] = {
        {ds::Int32Vector(), "BufRef 'ptr' is null."},
        {ds::Int32Vector(std::initializer_list<int>{}), "BufRef 'count' is zero."},
        {BufRef{&x, 60, 1, 0, 0, false}, "BufRef typeSize is zero."},
        {BufRef{&x, -1, 1, 0, 0, false}, "BufRef typeSize is zero."},
        {BufRef{&x, BufRef::Null, 1, 0, 0, false}, "BufRef typeElemSize is zero."},
        {BufRef{&x, BufRef::Int32, 1ULL << 62, 0, 0, false}, "BufRef size does not fit in 64 bits."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        for (Format fmt : {Format::Text, Format::Binary}) {
            File f;
            ASSERT_TRUE(f.open(path("w.bin").c_str(), Mode::Write, fmt));
            EXPECT_FALSE(f.write(row.view, true));
            EXPECT_EQ(f.error(), row.text);
            EXPECT_EQ(f.pos(), 0u);
            ASSERT_TRUE(f.close());
            // The file is empty because nothing was written. Getting the view's own message here,
            // not one about the end of the file, shows that the view is checked before any byte is
            // read.
            ASSERT_TRUE(f.open(path("w.bin").c_str(), Mode::Read, fmt));
            BufRef copy = row.view;
            EXPECT_FALSE(f.read(copy));
            EXPECT_EQ(f.error(), row.text);
        }
    }
}

TEST_F(BuffersTest, PointerViewsHaveNoText) {
    ds::PtrVector ptrs{nullptr, nullptr, nullptr};
    File f;
    ASSERT_TRUE(f.open(path("p.txt").c_str(), Mode::Write, Format::Text));
    EXPECT_FALSE(f.write(ptrs, true));
    EXPECT_EQ(f.error(), "Invalid typeElemType: Ptr");
    ASSERT_TRUE(f.close());
    // The writer does not stop at the first element it cannot express: the two separators between
    // the three pointers still reach the file, although the call fails.
    EXPECT_EQ(bytesOf(path("p.txt")), "  ");
    ASSERT_TRUE(f.open(path("p.bin").c_str(), Mode::Write, Format::Binary));
    EXPECT_TRUE(f.write(ptrs, true));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(path("p.bin")), std::string(24, '\0'));
}

TEST_F(BuffersTest, TextReaderStopsAtTheEndAndParsesWhatItHas) {
    put(path("t.txt"), "1 x 3");
    int out[4] = {7, 7, 7, 7};
    File f;
    ASSERT_TRUE(f.open(path("t.txt").c_str(), Mode::Read, Format::Text));
    BufRef view{out, BufRef::Int32, 4, 0, 0, false};
    // Three tokens meet four elements. The call fails for the missing one, but every element is
    // still assigned: 1, then 0 for "x", then 3, then 0. None of the sevens remains.
    EXPECT_FALSE(f.read(view));
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0); // a rejected integer text leaves 0
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0);
    // A last token that ends at the end of the file still leaves the text.
    ASSERT_EQ(f.seek(0), 0);
    int two[3] = {};
    BufRef first{two, BufRef::Int32, 3, 0, 0, false};
    put(path("u.txt"), "4 5 6");
    ASSERT_TRUE(f.open(path("u.txt").c_str(), Mode::Read, Format::Text));
    EXPECT_TRUE(f.read(first));
    EXPECT_EQ(two[2], 6);
    // The last token is ended by the end of the file, not by a space. The read succeeds because
    // all three values were found, so callers must go by the return value and not by the error
    // text.
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
}

// The stream fails in the middle (the file shrank after it was opened): the
// tokens before the failure are parsed, the cut token from what was read,
// and each later token tries its own read again, so the text is the last
// read's.
TEST_F(BuffersTest, TextReaderFailingInTheMiddleFillsWhatCameBefore) {
    constexpr std::uint64_t kMiB = 1048576;
    std::string text;
    while (text.size() < kMiB + 100000) text += "12345 ";
    text.resize(kMiB + 100000);
    std::string const p = path("shrinks.txt");
    put(p, text);
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    // Shortening the file after `open` leaves `File` with the old length, so it still asks for the
    // 100000 bytes it believes follow the first MiB.
    ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(kMiB + 50000)), 0);
    // The first block holds 174762 whole tokens and "1234" of the next.
    std::uint64_t const whole = (kMiB - 4) / 6;
    std::vector<int> out(whole + 4, 7);
    BufRef view{out.data(), BufRef::Int32, out.size(), 0, 0, false};
    EXPECT_FALSE(f.read(view));
    // 50000 of the requested bytes still exist on disk, yet the read counts as 0 and the position
    // stays at the end of the first MiB: a partly filled request yields nothing.
    EXPECT_EQ(f.error(), "Fread failed. Requested 100000, read 0.");
    EXPECT_EQ(f.pos(), kMiB);
    EXPECT_EQ(out[0], 12345);
    EXPECT_EQ(out[whole - 1], 12345);
    EXPECT_EQ(out[whole], 1234);
    EXPECT_EQ(out[whole + 1], 0); // an empty token is a rejected integer text
    EXPECT_EQ(out[whole + 3], 0);
}

TEST_F(BuffersTest, BoolViewsReadBackAsZeroOrOne) {
    unsigned char raw[3] = {0, 2, 255};
    put(path("b.bin"), std::string(reinterpret_cast<char*>(raw), 3));
    bool out[3];
    // The pattern is neither 0 nor 1, so an element the reader skipped would show. The results are
    // copied into `got` and compared as bytes, because a `bool` holding another value must not be
    // read as one.
    std::memset(out, 0x55, sizeof out);
    File f;
    ASSERT_TRUE(f.open(path("b.bin").c_str(), Mode::Read, Format::Binary));
    BufRef view{out, BufRef::Bool, 3, 0, 0, false};
    ASSERT_TRUE(f.read(view));
    unsigned char got[3];
    std::memcpy(got, out, 3);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 1);
    EXPECT_EQ(got[2], 1);
    // A raw read that passes the end fills nothing, and changes nothing.
    ASSERT_EQ(f.seek(0), 0);
    unsigned char four[4] = {0x55, 0x55, 0x55, 0x55};
    BufRef longer{four, BufRef::Bool, 4, 0, 0, false};
    EXPECT_FALSE(f.read(longer));
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    for (unsigned char const b : four) EXPECT_EQ(b, 0x55);
}

// The block unpacks to 6 bytes while the view needs 2 * 4 = 8. A view has a fixed size, so the
// mismatch is an error, and the elements keep their old values instead of being partly filled.
TEST_F(BuffersTest, BlockShorterThanTheViewFillsNothing) {
    File f;
    ASSERT_TRUE(f.open(path("s.bin").c_str(), Mode::Write, Format::Binary));
    ASSERT_TRUE(f.write("abcdef", 6, Compression::Zlib));
    ASSERT_TRUE(f.close());
    ds::Rgba8Vector out(2, true, math::RgbaT<unsigned char>{{9, 9, 9, 9}});
    BufRef view = out;
    ASSERT_TRUE(f.open(path("s.bin").c_str(), Mode::Read, Format::Binary));
    EXPECT_FALSE(f.read(view));
    EXPECT_EQ(f.error(), "Decompression failed attempting to read Rgba8[2] using stride 4.");
    for (auto const& c : out) EXPECT_EQ(c, (math::RgbaT<unsigned char>{{9, 9, 9, 9}}));
}

// ---- hostile blocks ----

TEST_F(BuffersTest, HeadersCutAtEveryOffset) {
    std::string const stream = zlibOf("hello hello hello");
    for (Format fmt : {Format::Binary, Format::Text}) {
        std::string const whole = fmt == Format::Binary ? binaryBlock(17, stream) : textBlock(17, stream);
        // Size of everything before the payload. In text the payload is hex, two characters per
        // stream byte, so twice the stream size is subtracted. A cut exactly at this offset leaves
        // a complete header and an empty payload, and so gives the second message.
        std::size_t const header = fmt == Format::Binary ? 21 : whole.size() - 2 * stream.size();
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            put(path("cut"), whole.substr(0, cut));
            File f;
            ASSERT_TRUE(f.open(path("cut").c_str(), Mode::Read, fmt));
            Bytes v{1};
            EXPECT_FALSE(f.read(v, Compression::Zlib));
            EXPECT_TRUE(v.empty());
            EXPECT_EQ(f.error(), cut < header ? "Failed to read un/compressed length."
                                              : "Failed to read compressed buffer.");
        }
        put(path("whole"), whole);
        File f;
        ASSERT_TRUE(f.open(path("whole").c_str(), Mode::Read, fmt));
        Bytes v;
        EXPECT_TRUE(f.read(v, Compression::Zlib));
        EXPECT_EQ(std::string(v.begin(), v.end()), "hello hello hello");
    }
}

TEST_F(BuffersTest, TextLengthFieldOfThirtyThreeDigitsIsRefused) {
    // Pins the limit from both sides: 33 digits are refused, while 31 zeros and a 5 make 32 digits
    // and are accepted as the number 5. The refusal comes once the 33rd digit is consumed, so the
    // position stops before the dot.
    put(path("long.txt"), ".1." + std::string(33, '1') + ".2.ab");
    put(path("ok.txt"), ".1." + std::string(31, '0') + "5.0.");
    File f;
    ASSERT_TRUE(f.open(path("long.txt").c_str(), Mode::Read, Format::Text));
    Bytes v;
    EXPECT_FALSE(f.read(v, Compression::Zlib));
    EXPECT_EQ(f.error(), "Failed to read un/compressed length.");
    EXPECT_EQ(f.pos(), 3u + 33u);
    ASSERT_TRUE(f.open(path("ok.txt").c_str(), Mode::Read, Format::Text));
    EXPECT_TRUE(f.read(v, Compression::Zlib));
}

TEST_F(BuffersTest, EmptyTextLengthFieldIsRefused) {
    // The field before may leave its digits behind: an empty field never
    // reads them again.
    std::string const stream = hexOf(zlibOf("abc"));
    std::string const d = std::to_string(stream.size());
    // The first two heads leave the uncompressed length empty, the other three the compressed one.
    // Those three put 1, 3 and 32 digits in the field before, the last being the longest field
    // allowed.
    char const* const heads[] = {"..", ".3.", "3..", "170..", "12345678901234567890123456789012.."};
    for (char const* head : heads) {
        SCOPED_TRACE(head);
        put(path("empty.txt"), std::string(".1.") + head + d + "." + stream);
        File f;
        ASSERT_TRUE(f.open(path("empty.txt").c_str(), Mode::Read, Format::Text));
        Bytes v{1};
        EXPECT_FALSE(f.read(v, Compression::Zlib));
        EXPECT_EQ(f.error(), "Failed to read un/compressed length.");
        EXPECT_TRUE(v.empty());
    }
}

TEST_F(BuffersTest, LyingLengthsFailWithoutHugeAllocations) {
    std::string const data(100000, 'z');
    std::string const stream = zlibOf(data);
    struct Row {
        char const* name;
        unsigned long long u;
        std::string body;     // stream bytes
        unsigned long long d; // stored D (binary); text uses 2 * d
        char const* text;
    };
    std::string const bound = "Failed to decompress data (compressed size: ";
    // Each row changes one part of an otherwise valid block. A null `text` means the failure comes
    // from decompression, whose message contains both lengths and so must be built per format.
    Row const rows[] = {
        {"D beyond the file", 5, stream, 1ULL << 60, "Failed to read compressed buffer."},
        {"U beyond any stream", 1ULL << 60, stream, stream.size(), nullptr},
        {"U smaller than the stream", 10, stream, stream.size(), nullptr},
        {"corrupt stream", 100000, std::string(stream.size(), 'q'), stream.size(), nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        for (Format fmt : {Format::Binary, Format::Text}) {
            std::string const hex = hexOf(row.body);
            // The text header counts hex characters, so the stored length doubles. The expected
            // message below uses this doubled value too, because the reader reports the length as
            // stored.
            unsigned long long const d = fmt == Format::Binary ? row.d : 2 * row.d;
            std::string const file =
                fmt == Format::Binary ? ".1." + le64(row.u) + "." + le64(d) + "." + row.body
                                      : ".1." + std::to_string(row.u) + "." + std::to_string(d) + "." + hex;
            put(path("lie"), file);
            String const want = row.text ? String(row.text)
                                         : String::format("Failed to decompress data (compressed size: %llu, "
                                                          "decompressed size: %llu).",
                                                          d, row.u);
            // The read runs through `inChild`, so the checks are folded into the one bool the
            // lambda returns. `v.empty()` is part of it: a failed read must not leave partial
            // output behind.
            EXPECT_TRUE(inChild(
                [&] {
                    File f;
                    if (!f.open(path("lie").c_str(), Mode::Read, fmt)) return false;
                    Bytes v;
                    bool const r = f.read(v, Compression::Zlib);
                    return !r && v.empty() && f.error() == want;
                },
                20, 512));
        }
    }
}

// The stated uncompressed length acts as an upper limit for byte vectors. The header says 100, the
// stream ends after 3 bytes, and the read succeeds with a vector of 3. A length below the real
// size fails instead.
TEST_F(BuffersTest, StreamEndingShortGivesItsBytes) {
    std::string const stream = zlibOf("abc");
    put(path("short"), binaryBlock(100, stream));
    File f;
    ASSERT_TRUE(f.open(path("short").c_str(), Mode::Read, Format::Binary));
    Bytes v;
    ASSERT_TRUE(f.read(v, Compression::Zlib));
    EXPECT_EQ(std::string(v.begin(), v.end()), "abc");
}

// ---- the typed-vector family, both formats, compressed and raw ----

template <class Vec>
void fill(Vec& v) {
    BufRef const view = v;
    auto* base = reinterpret_cast<unsigned char*>(v.data());
    std::uint64_t const size = view.typeSize(), comp = view.typeElemSize();
    for (std::uint64_t i = 0; i < v.size(); ++i) {
        // `comp` is zero for types that have no component type. Testing it first keeps the
        // division from running, and such a vector stays as it was constructed.
        for (std::uint64_t j = 0; comp && j < size / comp; ++j) {
            unsigned char* p = base + i * size + j * comp;
            // The remainder is 0 to 10, so `k` runs from -5 to 5 and covers negative values, zero
            // and positive ones. The fractions made from it, multiples of 1/4 and 1/8, are exact
            // in binary and short in decimal.
            int const k = static_cast<int>((i * 7 + j * 3) % 11) - 5;
            switch (view.typeElemType()) {
            case BufRef::Bool: *p = k > 0; break;
            case BufRef::Float: {
                float x = static_cast<float>(k) * 0.25f;
                std::memcpy(p, &x, 4);
                break;
            }
            case BufRef::Double: {
                double x = k * 0.125;
                std::memcpy(p, &x, 8);
                break;
            }
            default: {
                // Integers of every width; bytes avoid the block mark '.'.
                long long x = comp == 1 ? 0x40 + k : k * 1000;
                std::memcpy(p, &x, comp);
                break;
            }
            }
        }
    }
}

template <class Vec>
void roundTrip(char const* name, std::string const& dir) {
    for (Format fmt : {Format::Binary, Format::Text}) {
        for (bool compress : {true, false}) {
            SCOPED_TRACE(std::string(name) + (fmt == Format::Binary ? " binary" : " text") +
                         (compress ? " compressed" : " raw"));
            Vec v(5, false, typename Vec::value_type{});
            fill(v);
            BufRef const view = v;
            // Two cases must fail on writing: types without a component type in either format, and
            // pointers in text. For these the result of `write` is still checked, but there is
            // nothing to read back.
            bool const writable =
                view.typeElemSize() != 0 && !(view.type == BufRef::Ptr && fmt == Format::Text);
            std::string const p = dir + "/rt";
            File f;
            ASSERT_TRUE(f.open(p.c_str(), Mode::Write, fmt));
            EXPECT_EQ(f.write(v, compress), writable) << f.error().buf();
            ASSERT_TRUE(f.close());
            if (!writable) continue;
            Vec back(5, true, typename Vec::value_type{});
            BufRef bv = back;
            ASSERT_TRUE(f.open(p.c_str(), Mode::Read, fmt));
            EXPECT_TRUE(f.read(bv)) << f.error().buf();
            EXPECT_EQ(std::memcmp(back.data(), v.data(), 5 * view.typeSize()), 0);
        }
    }
}

TEST_F(BuffersTest, EveryTypedVectorRoundTrips) {
// The list macro calls this once per vector type, so a type added to the list is tested without a
// change here. `#Name` supplies the text for the failure trace, and the remaining arguments are
// ignored.
#define QV_ROUND_TRIP(Name, Code, ...) roundTrip<ds::Name>(#Name, m_dir);
    // The list takes two macros, and passing the same one twice gives both groups of entries the
    // same test.
    QV_DS_TYPED_VECTOR_LIST(QV_ROUND_TRIP, QV_ROUND_TRIP)
#undef QV_ROUND_TRIP
}

} // namespace
} // namespace qv::test
