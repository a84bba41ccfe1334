/*
 * Checks zlib compression, hexadecimal conversion and the dotted byte-array text against zlib
 * itself and against fixed tables. The fixture subscribes one collector for the suite and empties
 * it before each test, so a case can judge the returned bytes, the error text and the logged
 * errors together. The global allocation operators are replaced for the whole program and note the
 * largest request; tests with false length claims reset that mark just before the call and read it
 * afterwards. Zlib failures are forced through a global flag that must be lowered again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <zlib.h>

#include "qv/compress.h"
#include "qv/log.h"

#include "text/failing_compress2.h"

// The largest single request to operator new since the last reset: hostile
// headers must not make the reader allocate what they claim.
static std::atomic<std::size_t> g_largestAlloc{0};

// The request is noted before malloc is tried, so a huge one counts even when it fails. Memory
// taken from malloc directly is not noted.
static void* trackedAlloc(std::size_t n) {
    std::size_t seen = g_largestAlloc.load();
    // A failed exchange reloads seen, so the loop keeps the maximum across threads. With 100
    // stored and n at 500, another thread storing 800 first makes the exchange fail; seen becomes
    // 800 and the loop ends without lowering it.
    while (n > seen && !g_largestAlloc.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like exhaustion, so an empty request takes one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n) { return trackedAlloc(n); }
void* operator new[](std::size_t n) { return trackedAlloc(n); }
// Every block above comes from malloc, which GCC cannot see through the
// replaced operator new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The compiler may call the sized or the unsized form, so both must release with free what malloc
// gave.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using Bytes = qv::ds::Vector<unsigned char>;

std::vector<std::string> g_errors;

void collect(void*, qv::LogType type, char const* text) {
    // Other levels are dropped, so the exact counts of g_errors are not upset by them.
    if (type == qv::LogType::Error) g_errors.push_back(text);
}

// Log lines go to this process's subscriber; the repeat filter is cleared
// before every case.
class Codec : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Being static, the key keeps a valid address after this function returns, as the
        // subscription lives on.
        static int key;
        qv::subscribeLog(&key, &collect);
        qv::flushStartupMessages();
    }
    void SetUp() override {
        qv::logNewLine();
        g_errors.clear();
    }
};

Bytes bytesOf(std::string const& s) {
    Bytes v(s.size(), false);
    for (std::size_t i = 0; i < s.size(); ++i) v[i] = static_cast<unsigned char>(s[i]);
    return v;
}

// Built from the size, so zero bytes survive and no terminator is needed.
std::string textOf(Bytes const& v) { return std::string(reinterpret_cast<char const*>(v.data()), v.size()); }

unsigned char const* u(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

// Deterministic bytes that deflate barely shrinks.
Bytes noise(std::size_t n) {
    Bytes v(n, false);
    std::uint32_t x = 0x12345678u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of this generator repeat after few steps.
        v[i] = static_cast<unsigned char>(x >> 24);
    }
    return v;
}

// These 22 digits stand for 11 bytes, which the tests below expect to expand to "abc".
constexpr char kAbcHex[] = "789c4b4c4a0600024d0127";

// Whether the hex flag accepts an argument of type A.
template <class A, class = void>
struct HexFlagTakes : std::false_type {};
// Chosen only when all four calls compile with A; if one of them does not, the false version above
// remains.
template <class A>
struct HexFlagTakes<A, std::void_t<decltype(qv::compress(u("a"), 1, std::declval<A>())),
                                   decltype(qv::compress(std::declval<Bytes const&>(), std::declval<A>())),
                                   decltype(qv::decompress(u("a"), 1, std::declval<A>())),
                                   decltype(qv::decompress(std::declval<Bytes const&>(), std::declval<A>()))>>
    : std::true_type {};

// decompress(p, n, "err") would otherwise read p as hexadecimal text.
static_assert(HexFlagTakes<bool>::value);
// Pointers convert implicitly to bool, so a plain bool parameter would accept both of these types.
static_assert(!HexFlagTakes<char const*>::value && !HexFlagTakes<void*>::value);
// The text reader still takes its String& error argument.
static_assert(std::is_same_v<decltype(qv::decompress(u("a"), 1, std::declval<qv::String&>())), Bytes>);

// What zlib itself makes of a stream: its uncompressed bytes, or nullopt-like
// "<invalid>" when zlib refuses it. The exact bytes are zlib's business.
std::string zlibInflate(Bytes const& stream, std::size_t expectedSize) {
    // The spare byte exposes a stream that is too long. With 3 expected, a fourth byte is returned
    // and spoils the comparison, while a fifth makes uncompress fail. It also keeps the buffer
    // from being empty when nothing is expected.
    std::vector<unsigned char> out(expectedSize + 1);
    // On entry n is the room in the buffer; uncompress replaces it with the number of bytes
    // written.
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return "<invalid>";
    return std::string(reinterpret_cast<char const*>(out.data()), n);
}

TEST_F(Codec, CompressOfAbcIsAZlibStream) {
    Bytes const raw = qv::compress(bytesOf("abc"));
    EXPECT_EQ(zlibInflate(raw, 3), "abc");
    // The result must carry no slack left over from a buffer sized for the worst case.
    EXPECT_EQ(raw.capacity(), raw.size());

    Bytes const hex = qv::compress(u("abc"), 3, true);
    EXPECT_EQ(textOf(hex), textOf(qv::encodeHex(raw))); // the same stream as hexadecimal text
    EXPECT_EQ(hex.capacity(), hex.size());
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(Codec, CompressOfNothingIsTheEmptyStream) {
    // A null pointer is valid input when the length is zero, and the result is still a real
    // stream, not an empty vector.
    Bytes const raw = qv::compress(nullptr, 0);
    EXPECT_FALSE(raw.empty());
    EXPECT_EQ(zlibInflate(raw, 0), "");
    EXPECT_EQ(textOf(qv::compress(nullptr, 0, true)), textOf(qv::encodeHex(raw)));
}

TEST_F(Codec, CompressRejectsEveryMethodButZlib) {
    for (auto c : {qv::Compression::None, static_cast<qv::Compression>(2), static_cast<qv::Compression>(3)}) {
        // The same message is expected in each round, so the repeat filter has to be cleared here
        // too, not only in SetUp.
        qv::logNewLine();
        g_errors.clear();
        Bytes const v = qv::compress(u("abc"), 3, false, c);
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(v.data(), nullptr);
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(g_errors[0], "Invalid compression specified (only zlib currently supported).");
    }
}

TEST_F(Codec, ZlibFailureGivesEmptyWithoutLog) {
    g_failCompression = true;
    Bytes const raw = qv::compress(u("abc"), 3);
    Bytes const hex = qv::compress(u("abc"), 3, true);
    // Lowered before the checks, so that later compressions in this process work again.
    g_failCompression = false;
    EXPECT_EQ(raw.data(), nullptr);
    EXPECT_EQ(hex.data(), nullptr);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(Codec, RoundTripsWithAndWithoutHex) {
    Bytes const data = noise(100000);
    for (bool hex : {false, true}) {
        Bytes const packed = qv::compress(data, hex);
        // The hint may only affect the work done, not the result: none, far too small, exact and
        // fifty times too large must all give 100000 bytes with no spare capacity.
        for (unsigned long hint : {0ul, 1ul, 7ul, 100000ul, 5000000ul}) {
            Bytes const back = qv::decompress(packed, hex, hint);
            // A fatal check, because the memcmp below reads data.size() bytes from back.
            ASSERT_EQ(back.size(), data.size()) << "hex " << hex << " hint " << hint;
            EXPECT_EQ(back.capacity(), back.size());
            EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0);
        }
    }
}

TEST_F(Codec, DecompressOfAbcHexWithHint) {
    EXPECT_EQ(textOf(qv::decompress(u(kAbcHex), 22, true, 3)), "abc");
    // An odd last digit is ignored.
    std::string const odd = std::string(kAbcHex) + "f";
    // With the extra digit the length is 23; the 22 that form pairs are decoded.
    EXPECT_EQ(textOf(qv::decompress(u(odd.c_str()), odd.size(), true, 0)), "abc");
}

TEST_F(Codec, DecompressGrowsFromASmallHint) {
    // Expands far beyond its own length: the buffer grows as needed, with
    // few passes whatever the hint.
    Bytes const zeros(8u << 20, true, 0);
    Bytes const packed = qv::compress(zeros);
    for (unsigned long hint : {0ul, 1ul}) {
        // From a hint of one byte the output has to reach 8388608 bytes, and the spare room must
        // be gone at the end.
        Bytes const back = qv::decompress(packed, false, hint);
        ASSERT_EQ(back.size(), zeros.size());
        EXPECT_EQ(back.capacity(), back.size());
        EXPECT_EQ(back[back.size() - 1], 0);
    }
}

TEST_F(Codec, DecompressFailuresGiveEmptyWithoutLog) {
    struct Row {
        char const* name;
        std::string input;
        bool hex;
        unsigned long hint;
    };
    // Twelve digits are 6 of the 11 bytes, so the stream starts correctly but never ends.
    std::string const truncated = std::string(kAbcHex).substr(0, 12);
    // This form has no error text, so an empty vector without storage is the only sign of failure.
    // The last row holds a valid stream that decompresses with a hint of 3 above; the hint alone
    // makes it fail.
    Row const rows[] = {
        {"garbage", "this is not zlib at all", false, 0},
        {"garbage hex", "zzzzzzzzzzzzzzzzzzzz", true, 0},
        {"truncated", truncated, true, 3},
        {"empty", "", false, 0},
        {"hint beyond the output limit", kAbcHex, true, 0xFFFFFFFFul},
    };
    for (Row const& r : rows) {
        Bytes const v = qv::decompress(u(r.input.c_str()), r.input.size(), r.hex, r.hint);
        EXPECT_TRUE(v.empty()) << r.name;
        EXPECT_EQ(v.data(), nullptr) << r.name;
    }
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(Codec, HexEncodingTable) {
    unsigned char const bytes[] = {0x00, 0xAB, 0xFF};
    EXPECT_EQ(textOf(qv::encodeHex(bytes, 3)), "00abff");
    // Two digits for each byte and no terminator: three bytes need exactly six.
    EXPECT_EQ(qv::encodeHex(bytes, 3).capacity(), 6u);
    EXPECT_EQ(qv::encodeHex(nullptr, 0).data(), nullptr);

    struct Row {
        char const* in;
        std::vector<unsigned char> out;
    };
    // A character that is not a hexadecimal digit counts as zero, so "g1" gives 0 * 16 + 1 = 1.
    // Digits are taken in pairs and a last single one is dropped: "abc" gives only 0xAB, and "a"
    // gives nothing.
    Row const rows[] = {
        {"00abff", {0x00, 0xAB, 0xFF}},
        {"00ABFF", {0x00, 0xAB, 0xFF}},
        {"abc", {0xAB}},
        {"zz", {0x00}},
        {"g1", {0x01}},
        {"a", {}},
        {"", {}},
    };
    for (Row const& r : rows) {
        Bytes const v = qv::decodeHex(u(r.in), std::strlen(r.in));
        EXPECT_EQ(std::vector<unsigned char>(v.begin(), v.end()), r.out) << r.in;
    }
    // Every byte value must have a two-character map entry and survive encoding followed by
    // decoding.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(std::string(qv::hexMap[b]).size(), 2u);
        unsigned char const one = static_cast<unsigned char>(b);
        EXPECT_EQ(qv::decodeHex(qv::encodeHex(&one, 1))[0], one);
    }
}

// ---- the compressed byte-array text ----

struct TextRow {
    char const* text;
    // The length the caller demands; 0 demands nothing and leaves only the length in the text to
    // be checked.
    unsigned long expected;
    char const* bytes; // nullptr: empty result
    // Empty when the text was accepted, which includes a valid text for zero bytes.
    char const* err;
    char const* logged; // nullptr: nothing logged
};

TEST_F(Codec, ByteArrayTextReaderTable) {
    char const* const kInvalid = "invalid compressed byte array";
    // The fields are method, uncompressed length, digit count and digits, each after a dot. In the
    // first row method 1 is zlib, 3 bytes are promised and 22 digits follow. Text before the first
    // dot or after the counted digits is ignored. Six z digits decode to three zero bytes, which
    // are no zlib stream, so that row reports 0 bytes found.
    TextRow const rows[] = {
        {".1.3.22.789c4b4c4a0600024d0127", 0, "abc", "", nullptr},
        {".1.3.22.789c4b4c4a0600024d0127", 3, "abc", "", nullptr},
        {".1.3.22.789c4b4c4a0600024d0127", 4, nullptr, "decompressed length mismatch, expected 4, found 3",
         nullptr},
        {"xyz.1.3.22.789c4b4c4a0600024d0127", 0, "abc", "", nullptr},
        {".1.3.22.789c4b4c4a0600024d0127 and more text", 0, "abc", "", nullptr},
        {".1.4.22.789c4b4c4a0600024d0127", 0, nullptr, "decompressed length mismatch, expected 4, found 3",
         nullptr},
        {".1.2.22.789c4b4c4a0600024d0127", 0, nullptr, "decompressed length mismatch, expected 2, found 3",
         nullptr},
        {".1.0.22.789c4b4c4a0600024d0127", 0, nullptr, "decompressed length mismatch, expected 0, found 3",
         nullptr},
        {".1.0.0.", 0, nullptr, "", nullptr},
        {".1.3.6.zzzzzz", 0, nullptr, "decompressed length mismatch, expected 3, found 0", nullptr},
        {".1.3.22", 0, nullptr, kInvalid, nullptr},
        {"", 0, nullptr, kInvalid, nullptr},
        {"....", 0, nullptr, kInvalid, nullptr},
        {".1.x.22.", 0, nullptr, kInvalid, nullptr},
        {".1.3.2 2.", 0, nullptr, kInvalid, nullptr},
        {".2.3.22.", 0, nullptr, kInvalid,
         "Invalid compression specified (only zlib is currently supported)."},
        {".3.3.22.", 0, nullptr, kInvalid,
         "Invalid compression specified (only zlib is currently supported)."},
        {".7.3.22.", 0, nullptr, kInvalid, "Invalid compression strategy specified: 7."},
        {".0.3.22.", 0, nullptr, kInvalid, "Invalid compression strategy specified: 0."},
        // The method is an 8-bit value: 260 wraps to 4.
        {".260.3.22.", 0, nullptr, kInvalid, "Invalid compression strategy specified: 4."},
        // Suffix letters are part of the integer syntax.
        {".1u.3L.22.789c4b4c4a0600024d0127", 0, "abc", "", nullptr},
    };
    for (TextRow const& r : rows) {
        qv::logNewLine();
        g_errors.clear();
        // Starts with old text, so a successful call has to clear it for the comparison with "" to
        // hold.
        qv::String err("stale");
        Bytes const v = qv::decompress(qv::String(r.text), err, r.expected);
        EXPECT_EQ(std::string(err.buf()), r.err) << r.text;
        if (r.bytes) {
            EXPECT_EQ(textOf(v), r.bytes) << r.text;
        } else {
            // A length mismatch must not hand out the bytes that were decompressed.
            EXPECT_TRUE(v.empty()) << r.text;
        }
        if (r.logged) {
            ASSERT_EQ(g_errors.size(), 1u) << r.text;
            EXPECT_EQ(g_errors[0], r.logged) << r.text;
        } else {
            EXPECT_TRUE(g_errors.empty()) << r.text;
        }
    }
}

TEST_F(Codec, ByteArrayTextReaderPointerForm) {
    qv::String err;
    // A null pointer is reported as invalid text even though the length claims ten bytes.
    EXPECT_TRUE(qv::decompress(nullptr, 10, err).empty());
    EXPECT_STREQ(err.buf(), "invalid compressed byte array");
    // Only len bytes are looked at: the fourth dot lies beyond them.
    char const* text = ".1.3.22.789c4b4c4a0600024d0127";
    EXPECT_TRUE(qv::decompress(u(text), 7, err).empty());
    EXPECT_STREQ(err.buf(), "invalid compressed byte array");
    // The same err still holds the message of the failed call before, so success must empty it.
    EXPECT_EQ(textOf(qv::decompress(u(text), std::strlen(text), err)), "abc");
    EXPECT_STREQ(err.buf(), "");
}

// Hostile headers: the result is the specified one, reached quickly and
// without allocating what the header claims.
TEST_F(Codec, HostileHugeLengthAllocatesOnlyWhatTheDataCanProduce) {
    struct Row {
        char const* text;
        char const* err;
    };
    // The first two rows sit on either side of a boundary: 4294967294 is still decompressed and
    // counted as 3, whereas 4294967295 and above report 0 found for the same valid digits.
    Row const rows[] = {
        {".1.4294967294.22.789c4b4c4a0600024d0127",
         "decompressed length mismatch, expected 4294967294, found 3"},
        {".1.4294967295.22.789c4b4c4a0600024d0127",
         "decompressed length mismatch, expected 4294967295, found 0"},
        {".1.18446744073709551615.22.789c4b4c4a0600024d0127",
         "decompressed length mismatch, expected 18446744073709551615, found 0"},
    };
    for (Row const& r : rows) {
        qv::String const text(r.text);
        qv::String err;
        // Reset only after the text is built, so the mark covers the call under test.
        g_largestAlloc = 0;
        Bytes const v = qv::decompress(text, err);
        // Copied at once, before the checks below can allocate anything themselves.
        std::size_t const largest = g_largestAlloc;
        EXPECT_TRUE(v.empty()) << r.text;
        EXPECT_STREQ(err.buf(), r.err);
        EXPECT_LT(largest, 1u << 20) << r.text;
    }
}

TEST_F(Codec, HostileHugeDigitCountReadsOnlyTheDigitsPresent) {
    qv::String err;
    g_largestAlloc = 0;
    // The claimed digit count is cut to the 22 digits that are there, so the call succeeds instead
    // of failing on the false claim.
    Bytes const v = qv::decompress(qv::String(".1.3.999999999999999.789c4b4c4a0600024d0127"), err);
    EXPECT_LT(g_largestAlloc.load(), 1u << 20);
    EXPECT_EQ(textOf(v), "abc");
    EXPECT_STREQ(err.buf(), "");

    // Digits cut off: the stream is truncated, nothing is read past the text.
    std::string const cut = ".1.3.22.789c4b4c4a06";
    // The text claims 22 digits but holds 12. The unfinished stream counts as 0 bytes found, not
    // as the part that could be expanded.
    Bytes const w = qv::decompress(u(cut.c_str()), cut.size(), err);
    EXPECT_TRUE(w.empty());
    EXPECT_STREQ(err.buf(), "decompressed length mismatch, expected 3, found 0");
}

TEST_F(Codec, HostileTinyLengthWithALargeStream) {
    // 16 MiB of zeros in a few KiB of text claiming U = 1: counted in one
    // streaming pass, not grown a byte at a time.
    Bytes const zeros(16u << 20, true, 0);
    Bytes const hex = qv::compress(zeros, true);
    std::string text = ".1.1." + std::to_string(hex.size()) + ".";
    text.append(reinterpret_cast<char const*>(hex.data()), hex.size());
    qv::String err;
    // The qv::String made for the call is built after this reset, so its copy of the text counts
    // towards the limit too.
    g_largestAlloc = 0;
    Bytes const v = qv::decompress(qv::String(text.c_str()), err);
    EXPECT_LT(g_largestAlloc.load(), 1u << 20);
    EXPECT_TRUE(v.empty());
    // The full 16 MiB must be counted for this message although no single request may reach 1 MiB,
    // so the output cannot be gathered in one block.
    EXPECT_STREQ(err.buf(), "decompressed length mismatch, expected 1, found 16777216");
}

TEST_F(Codec, ByteArrayTextOfNoiseRoundTrips) {
    Bytes const data = noise(300000);
    Bytes const hex = qv::compress(data, true);
    std::string text = ".1." + std::to_string(data.size()) + "." + std::to_string(hex.size()) + ".";
    text.append(reinterpret_cast<char const*>(hex.data()), hex.size());
    qv::String err;
    // Hexadecimal digits contain no zero byte, so passing the text as a C string loses nothing.
    // The header and the last argument both demand 300000 bytes, and both checks have to pass.
    Bytes const v = qv::decompress(qv::String(text.c_str()), err, data.size());
    ASSERT_EQ(v.size(), data.size());
    EXPECT_EQ(std::memcmp(v.data(), data.data(), data.size()), 0);
    EXPECT_STREQ(err.buf(), "");
}

} // namespace
