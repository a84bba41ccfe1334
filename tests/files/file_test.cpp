// qv::File: opening, the buffered byte layer, guards and errors, and values.
#include "qv/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "qv/math.h"
#include "qv/typed_vectors.h"

namespace qv::test {
namespace {

// The tests build their sizes around this value because both buffers turn over here: written bytes
// stay pending up to exactly one MiB, and reads cross a block edge at each multiple of it.
constexpr std::uint64_t kMiB = 1048576;

using FileTest = TempDir;

// Fills the string from a linear congruential generator, so the same seed gives the same bytes and
// a test can compare whole files. Unsigned overflow wraps by definition. Bits 16 to 23 are taken
// because the low bits of such a generator repeat quickly, and repeating data would hide a block
// written twice or out of order.
std::string pattern(std::size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// ---- buffering ----

TEST_F(FileTest, ExactlyOneMebibyteStaysPendingTheNextByteSendsItOut) {
    std::string const p = path("edge.bin");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Binary));
    std::string const data = pattern(kMiB + 1);
    // 1024 pieces of 1024 bytes fill the pending buffer to exactly 1048576 bytes. The last byte of
    // data is held back to cross the limit.
    for (std::size_t i = 0; i < kMiB; i += 1024)
        ASSERT_TRUE(f.write(data.data() + i, 1024, Compression::None));
    EXPECT_EQ(sizeOnDisk(p), 0);
    // The position counts bytes that are still pending, so it runs ahead of the size on disk.
    EXPECT_EQ(f.pos(), kMiB);
    ASSERT_TRUE(f.write(data.data() + kMiB, 1, Compression::None));
    // No exact size is asked for here, since stdio may keep a tail in its own buffer until the
    // close. The full content is compared after that.
    EXPECT_GT(sizeOnDisk(p), 0);
    EXPECT_EQ(f.pos(), kMiB + 1);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(p), data);
}

TEST_F(FileTest, LargePieceGoesOutAfterThePendingBytes) {
    std::string const p = path("large.bin");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Binary));
    // Two seeds give two different byte runs, so a large piece that overtook the ten pending bytes
    // would show in the final comparison.
    std::string const head = pattern(10, 1);
    std::string const big = pattern(2 * kMiB, 2);
    ASSERT_TRUE(f.write(head.data(), head.size(), Compression::None));
    ASSERT_TRUE(f.write(big.data(), big.size(), Compression::None));
    EXPECT_EQ(f.pos(), 10 + 2 * kMiB);
    // Both went straight to the stream, whose own buffer holds at most a tail.
    EXPECT_GE(sizeOnDisk(p), static_cast<long long>(2 * kMiB - 65536));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(p), head + big);
}

TEST_F(FileTest, ReadsAcrossBlockEdgesInSmallStepsAndInOneLargeRead) {
    std::string const p = path("blocks.bin");
    // Two and a half blocks, 2621440 bytes. The length divides by four, so the int loop below ends
    // exactly at the end of the file and leaves eof() true with no failed read.
    std::string const data = pattern(5 * kMiB / 2);
    put(p, data);
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    EXPECT_EQ(f.len(), data.size());
    EXPECT_FALSE(f.eof());
    std::string back(data.size(), '\0');
    for (std::size_t i = 0; i < data.size(); i += 4) {
        int v = 0;
        ASSERT_TRUE(f.read(v));
        std::memcpy(&back[i], &v, 4);
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(back == data);
    EXPECT_TRUE(f.eof());
    EXPECT_TRUE(f.ok());

    // 1.5 MiB from offset 100: ends inside the second block.
    ASSERT_EQ(f.seek(100), 100);
    // The size of the vector sets how much is read: 1572864 bytes from offset 100 end at 1572964,
    // between the block edges at 1048576 and 2097152.
    ds::Vector<unsigned char> piece(3 * kMiB / 2, true, 0);
    ASSERT_TRUE(f.read(piece, Compression::None));
    EXPECT_EQ(std::memcmp(piece.data(), data.data() + 100, piece.size()), 0);
    EXPECT_EQ(f.pos(), 100 + piece.size());
    // Small reads go on from there, across the next block edge.
    std::string rest(data.size() - f.pos(), '\0');
    // The remaining 1048476 bytes are read one at a time, from 1572964 over the edge at 2097152 to
    // the end. This fails if the large read left the block buffer and pos() out of step.
    for (char& c : rest) ASSERT_TRUE(f.read(c));
    EXPECT_TRUE(rest == data.substr(100 + piece.size()));
}

TEST_F(FileTest, ReadPastTheEndTakesNothing) {
    std::string const p = path("two.bin");
    put(p, "ab");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    ds::Vector<unsigned char> three(3, true, 0);
    EXPECT_FALSE(f.read(three, Compression::None));
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    // A request that doesn't fit is refused whole, not cut down to the two bytes there are. The
    // position stays at 0, so the short below can still read both.
    EXPECT_EQ(f.pos(), 0u);
    short two = 0;
    EXPECT_TRUE(f.read(two));
    // Scalars are stored low byte first: 0x61 | 0x62 << 8 is 0x6261.
    EXPECT_EQ(two, 'a' | 'b' << 8);
    EXPECT_TRUE(f.eof());
}

TEST_F(FileTest, OpenOfAnOpenWriteFileWritesItsPendingBytesFirst) {
    std::string const p = path("a.txt");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write("pending"));
    ASSERT_TRUE(f.open(path("b.txt").c_str(), Mode::Write, Format::Text));
    // The first file is complete although f was not closed by hand and is now open on another
    // path. Without the implied close, "pending" would still sit in the buffer.
    EXPECT_EQ(bytesOf(p), "pending");
    EXPECT_TRUE(f.eof()); // always in write mode
}

TEST_F(FileTest, CopiesShareOneBodyAndTheLastOneClosesTheFile) {
    std::string const p = path("shared.txt");
    {
        File f;
        ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
        File g = f;
        // Writing through g moves the position seen through f, because buffer and position belong
        // to the shared body. Neither copy is closed explicitly, so the bytes reach the disk when
        // the scope ends and the last copy goes.
        ASSERT_TRUE(g.write("x"));
        EXPECT_EQ(f.pos(), 1u);
    }
    EXPECT_EQ(bytesOf(p), "x");
}

TEST_F(FileTest, OpenUsesTheCanonicalPathOfAnExistingFile) {
    std::string const p = path("real.txt");
    put(p, "old");
    ASSERT_EQ(::symlink(p.c_str(), path("link.txt").c_str()), 0);
    File f;
    ASSERT_TRUE(f.open(path("link.txt").c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write("new"));
    ASSERT_TRUE(f.close());
    // The write through the link lands in the target and replaces "old", as write mode starts from
    // an empty file.
    EXPECT_EQ(bytesOf(p), "new");
}

// ---- positions ----

TEST_F(FileTest, SeekSkipAndPeek) {
    std::string const p = path("pos.txt");
    put(p, "0123456789");
    File f;
    // Zero is both the failure result and a valid position, so a caller has to look at the error
    // text to tell them apart.
    EXPECT_EQ(f.seek(3), 0);
    EXPECT_EQ(f.error(), "Cannot seek, file is not opened.");
    EXPECT_EQ(f.peek(), 0);
    EXPECT_EQ(f.error(), "File not successfully opened, cannot read.");
    // Closing a File that was never opened succeeds, and it also clears the text left by the
    // failed peek.
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(f.ok());

    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    EXPECT_EQ(f.seek(-1), 0);
    EXPECT_EQ(f.error(), "Seek failed, returning zero.");
    // After the refused seek, peek still sees the first character, clears the error and does not
    // move the position.
    EXPECT_EQ(f.peek(), '0');
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(f.pos(), 0u);
    char c = 0;
    ASSERT_TRUE(f.read(c));
    ASSERT_TRUE(f.read(c));
    // skip counts from pos(), not from the end of the read-ahead block.
    EXPECT_EQ(f.skip(3), 5);
    EXPECT_EQ(f.peek(), '5');
    // Seeking to the length itself is allowed. Peek then returns 0 with no error, so only eof()
    // tells the end of the file from a stored NUL.
    EXPECT_EQ(f.seek(10), 10);
    EXPECT_EQ(f.peek(), 0);
    EXPECT_TRUE(f.ok());
    EXPECT_TRUE(f.eof());

    File w;
    ASSERT_TRUE(w.open(path("w.txt").c_str(), Mode::Write, Format::Text));
    EXPECT_EQ(w.peek(), 0);
    EXPECT_EQ(w.error(), "File::peek() only supported in read mode.");
    ASSERT_TRUE(w.write("abcdef"));
    // Seeking in write mode has to send the pending bytes out first, or they would land at the new
    // offset. X replaces c at 2 and moves to 3, skip(1) goes to 4, and Y replaces e, which gives
    // "abXdYf".
    EXPECT_EQ(w.seek(2), 2);
    ASSERT_TRUE(w.write("X"));
    EXPECT_EQ(w.skip(1), 4);
    ASSERT_TRUE(w.write("Y"));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(bytesOf(path("w.txt")), "abXdYf");
}

TEST_F(FileTest, ReadPastTheEndAfterASeekFailsInsteadOfLooping) {
    std::string const p = path("short.bin");
    put(p, "abc");
    // The checks come back as one bool because a gtest failure recorded in a child process would
    // not reach the parent. A read that loops then stays confined to the child.
    EXPECT_TRUE(inChild([&] {
        File f;
        if (!f.open(p.c_str(), Mode::Read, Format::Binary)) return false;
        // A seek beyond the three bytes succeeds and pos() becomes 10. In unsigned arithmetic 3 -
        // 10 wraps to a huge number, so a bounds check written as "length minus position" would
        // wrongly let the next read through.
        if (f.seek(10) != 10) return false;
        int v = 7;
        bool const failed = !f.read(v) && v == 7 && f.error() == "Attempted to read beyond file size.";
        char const c = f.peek();
        return failed && c == 0 && f.ok() && f.eof() && f.pos() == 10;
    }));
}

TEST_F(FileTest, ReadModeFlushPutsTheStreamBackAtPos) {
    std::string const p = path("flush.bin");
    put(p, "abcdef");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    char c = 0;
    ASSERT_TRUE(f.read(c));
    // The first read pulled the whole file into the block, which leaves the stream at its end
    // while pos() is 1. The flush has to drop the block and move the stream back to 1, or the next
    // read would miss 'b'.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.read(c));
    EXPECT_EQ(c, 'b');
    // A failed seek has flushed too: the next read still comes from pos().
    EXPECT_EQ(f.seek(-5), 0);
    ASSERT_TRUE(f.read(c));
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(f.pos(), 3u);
}

// ---- opening ----

TEST_F(FileTest, ReadModeRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkdir(path("dir").c_str(), 0700), 0);
    std::string const fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, and on Linux a directory can be
    // opened for reading even though reads from it fail. Both must be turned down by file type
    // before the stream is opened, and the child confines a hang.
    for (std::string const& p : {path("dir"), fifo}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(inChild([&] {
            File f;
            bool const opened = f.open(p.c_str(), Mode::Read, Format::Binary);
            math::VecT<2, double> v{};
            bool const read = f.read(v);
            // The format stays Binary after the failed open. That is why the vector read gets past
            // its text-mode guard and reports the file as not opened.
            return !opened && f.len() == 0 && f.format() == Format::Binary && !read &&
                   f.error() == "File not successfully opened, cannot read.";
        }));
    }
    // A failed read-mode open sets no text.
    File f;
    EXPECT_FALSE(f.open(path("dir").c_str(), Mode::Read, Format::Text));
    // A caller has to use the result of open(), because ok() remains true here. The text appears
    // with the first read that follows.
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(f.read(), "");
    EXPECT_EQ(f.error(), "File not successfully opened, cannot read.");
}

TEST_F(FileTest, WriteModeOpensAFifoWithAReader) {
    std::string const fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end comes first, and O_NONBLOCK lets that open return without a writer. With a
    // reader present, the write-mode open below doesn't block either.
    int const reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    File f;
    ASSERT_TRUE(f.open(fifo.c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write("hi"));
    // A pipe has no offset: the flush reports it and the seek fails.
    EXPECT_FALSE(f.flush() && f.ok());
    EXPECT_EQ(f.error(), "Tell failed.");
    EXPECT_EQ(f.seek(0), 0);
    EXPECT_EQ(f.error(), "Seek failed, returning zero.");
    // The third byte stays zero and ends the string for EXPECT_STREQ, since read() adds no
    // terminator.
    char got[3] = {};
    EXPECT_EQ(::read(reader, got, 2), 2);
    EXPECT_STREQ(got, "hi");
    EXPECT_TRUE(f.close());
    ::close(reader);
}

TEST_F(FileTest, ModeTwoIsRefusedAfterClosingWhatWasOpen) {
    std::string const p = path("open.txt");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write("kept"));
    // The value 2 is cast in to reach the branch for an unknown mode. The earlier file is closed
    // before the mode is refused, so "kept" is on disk, and the -1 below shows that the second
    // path was not created.
    EXPECT_FALSE(f.open(path("two.txt").c_str(), static_cast<Mode>(2), Format::Binary));
    EXPECT_EQ(bytesOf(p), "kept");
    EXPECT_EQ(sizeOnDisk(path("two.txt")), -1);
    EXPECT_TRUE(f.ok());
    // The refused open still takes over the format it was given, while leaving no error text.
    EXPECT_EQ(f.format(), Format::Binary);
    EXPECT_FALSE(f.write(1));
    EXPECT_EQ(f.error(), "File not successfully opened, cannot write.");
}

// ---- guards ----

TEST_F(FileTest, GuardsByModeAndState) {
    std::string const p = path("g.bin");
    put(p, "data");
    // One row is one state of a File with the texts it gives for writing, reading and math
    // reading. A null text means that the guard lets the call through; for the plain write and the
    // int read this also means success.
    struct Row {
        char const* name;
        std::function<void(File&)> setUp;
        char const* writeText;
        char const* readText;
        char const* mathText;
    };
    std::string const missing = path("none/x.bin");
    int one = 1;
    // The math column depends on the format that the state leaves behind. A failed read open keeps
    // Binary and so reports the file as not opened, while a closed File and a failed write open
    // answer with the text-mode refusal.
    Row const rows[] = {
        {"closed", [](File&) {}, "File not successfully opened, cannot write.",
         "File not successfully opened, cannot read.", "read(Vec3&) not supported in text mode."},
        {"failed read open",
         [&](File& f) { EXPECT_FALSE(f.open(missing.c_str(), Mode::Read, Format::Binary)); },
         "File not successfully opened, cannot write.", "File not successfully opened, cannot read.",
         "File not successfully opened, cannot read."},
        {"failed write open",
         [&](File& f) { EXPECT_FALSE(f.open(missing.c_str(), Mode::Write, Format::Binary)); },
         "File not successfully opened, cannot write.", "File not successfully opened, cannot read.",
         "read(Vec3&) not supported in text mode."},
        {"read mode", [&](File& f) { EXPECT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary)); },
         "Cannot write while in read mode.", nullptr, nullptr},
        {"write mode",
         [&](File& f) { EXPECT_TRUE(f.open(path("w.bin").c_str(), Mode::Write, Format::Binary)); }, nullptr,
         "Cannot write while in write mode.", "read(Vec3&) not supported in text mode."},
        {"closed after use",
         [&](File& f) {
             EXPECT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
             EXPECT_TRUE(f.close());
         },
         "File not successfully opened, cannot write.", "File not successfully opened, cannot read.",
         "read(Vec3&) not supported in text mode."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        File f;
        row.setUp(f);
        // The setup must leave no text behind, even where its open failed, so that the texts
        // checked below come from the guarded calls themselves.
        EXPECT_TRUE(f.ok());
        EXPECT_EQ(f.write(1), row.writeText == nullptr);
        if (row.writeText) {
            EXPECT_EQ(f.error(), row.writeText);
        }
        // A view of a single int must pass through the same guards as the scalar write above.
        EXPECT_EQ(f.write(BufRef{&one, BufRef::Int32, 1, 0, 0, false}, false), row.writeText == nullptr);
        if (row.writeText) {
            EXPECT_EQ(f.error(), row.writeText);
        }
        int v = 0;
        EXPECT_EQ(f.read(v), row.readText == nullptr);
        if (row.readText) {
            EXPECT_EQ(f.error(), row.readText);
        }
        ds::Vector<unsigned char> bytes;
        // False is expected in every row. In read mode the guard passes, but the int above has
        // used up all four bytes of "data", so there is no compressed block left to read.
        EXPECT_EQ(f.read(bytes, Compression::Zlib), false);
        if (row.readText) {
            EXPECT_EQ(f.error(), row.readText);
        }
        math::VecT<3, double> m{};
        // The result is ignored because the row in read mode has no bytes left for three doubles.
        // What counts is the text in the other rows.
        f.read(m);
        if (row.mathText) {
            EXPECT_EQ(f.error(), row.mathText);
        }
    }
}

// ---- write failures ----

TEST_F(FileTest, FullDeviceFailuresAndTheirTexts) {
    File f;
    // On Linux this device can be opened for writing, but writes to it fail as if the disk were
    // full.
    if (!f.open("/dev/full", Mode::Write, Format::Binary)) GTEST_SKIP() << "no /dev/full";
    std::string const big = pattern(2 * kMiB);
    EXPECT_FALSE(f.write(big.data(), big.size(), Compression::None));
    // The 39 characters end just before the number of bytes written. That number is left out
    // because it depends on how much stdio took before it failed.
    EXPECT_EQ(f.error().left(39), "Fwrite failed. Requested 2097152, read ");
    EXPECT_EQ(f.pos(), 0u);

    // Pending bytes that cannot go out: the flush texts, and they are dropped.
    // Stdio takes a few pending bytes into its own buffer, and its flush
    // fails; more than that buffer holds fail in the write already.
    ASSERT_TRUE(f.write(big.data(), 100, Compression::None));
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(f.error(), "fflush failed.");
    // The lost bytes keep every later flush failing.
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(f.error(), "fflush failed.");
    // 100000 bytes are still below one MiB and stay pending, but they exceed stdio's buffer. The
    // flush therefore fails twice, in fwrite and in fflush, and joins both texts.
    ASSERT_TRUE(f.write(big.data(), 100000, Compression::None));
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(f.error(), "Fwrite failed. fflush failed.");
    EXPECT_EQ(f.pos(), 0u);

    // A binary string whose length cannot be written is not written at all.
    ASSERT_TRUE(f.write(big.data(), kMiB - 4, Compression::None));
    std::uint64_t const before = f.pos();
    EXPECT_FALSE(f.write(String("abc")));
    EXPECT_TRUE(f.error().startsWith(
        String::format("Fwrite failed. Requested %llu, read ", static_cast<unsigned long long>(kMiB - 4))));
    EXPECT_EQ(f.pos(), before);

    ASSERT_TRUE(f.write(1));
    EXPECT_FALSE(f.close());
    EXPECT_EQ(f.error(), "Fclose failed.");
}

TEST_F(FileTest, ShortWriteOfPendingBytesDoesNotWriteThemTwice) {
    std::string const p = path("limited.bin");
    EXPECT_TRUE(inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write over the file size limit returns an error instead of
        // ending the process.
        struct rlimit lim;
        ::getrlimit(RLIMIT_FSIZE, &lim);
        struct rlimit small = lim;
        // Only the soft limit is lowered, to 1.5 MiB, so it can be raised again below without
        // privileges.
        small.rlim_cur = 3 * kMiB / 2;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return true; // nothing to test
        std::string const data = pattern(kMiB);
        File f;
        if (!f.open(p.c_str(), Mode::Write, Format::Binary)) return false;
        // The first MiB stays pending until 'a' pushes it out, which is still under the limit. 'a'
        // and the next 1048575 bytes fill the buffer to exactly one MiB again, and 'b' then forces
        // that out, where only about half of it fits.
        bool ok = f.write(data.data(), kMiB, Compression::None) && f.write('a') &&
                  f.write(data.data(), kMiB - 1, Compression::None);
        // The pending MiB meets the limit.
        ok = ok && !f.write('b') && f.error().startsWith("Fwrite failed. Requested 1048576, read ");
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // The limit is lifted by now, so a close that still held the pending MiB could write it
        // again, and the file would grow from about 1.5 to 2.5 MiB. A size below 2 MiB rules that
        // out. The close result is ignored because bytes were already lost.
        f.close();
        struct stat st;
        return ok && ::stat(p.c_str(), &st) == 0 && st.st_size < static_cast<off_t>(2 * kMiB);
    }));
}

// A write that lost bytes fails the flushes and the close that follow, even
// when nothing is pending any more; the close still closes and resets.
TEST_F(FileTest, FailedWriteFailsTheLaterFlushAndClose) {
    struct Row {
        char const* name;
        // Must return false, the result of the write that loses bytes; the other checks are about
        // what flush and close say afterwards.
        std::function<bool(File&)> failingWrite;
        bool flushFirst;
    };
    std::vector<Row> const rows = {
        {"large view straight from memory",
         [](File& f) {
             // 600000 colours of four bytes make 2400000 bytes. That is more than the pending
             // buffer takes, so they go straight to the stream and nothing is pending after the
             // failure.
             ds::Rgba8Vector colours(600000, true, math::RgbaT<unsigned char>{{1, 2, 3, 4}});
             return f.write(BufRef(colours), false);
         },
         false},
        {"large view, then flush",
         [](File& f) {
             ds::Rgba8Vector colours(600000, true, math::RgbaT<unsigned char>{{1, 2, 3, 4}});
             return f.write(BufRef(colours), false);
         },
         true},
        {"pending bytes pushed out by the next piece",
         [](File& f) {
             std::string const data = pattern(kMiB);
             return f.write(data.data(), kMiB, Compression::None) && f.write('x');
         },
         false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const p = path("limited.bin");
        std::string const q = path("small.bin");
        EXPECT_TRUE(inChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim;
            ::getrlimit(RLIMIT_FSIZE, &lim);
            // Half a MiB, so the rows fail on their first real output. The limit is not restored,
            // as it ends with the child.
            lim.rlim_cur = kMiB / 2;
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return true; // nothing to test
            File f;
            if (!f.open(p.c_str(), Mode::Write, Format::Binary)) return false;
            if (row.failingWrite(f)) return false;
            // Nothing needs flushing here, yet the flush has to fail, or a caller who checks only
            // the flush would take the file for complete.
            if (row.flushFirst && (f.flush() || f.error() != "fflush failed.")) return false;
            if (f.close() || f.error() != "Fclose failed.") return false;
            // Closed and reset: nothing of the failure carries over.
            if (!f.close() || !f.ok() || f.pos() != 0) return false;
            // The same File must work again on a new path. The four bytes of the int fit well
            // under the limit that is still in force.
            return f.open(q.c_str(), Mode::Write, Format::Binary) && f.write(7) && f.flush() && f.close() &&
                   f.ok();
        }));
    }
}

TEST_F(FileTest, FailedWriteThenFlushReportsTheFlushAlone) {
    File f;
    ASSERT_TRUE(f.open(path("x.bin").c_str(), Mode::Write, Format::Binary));
    // Null data is refused before anything reaches the stream, so no bytes are lost. This is why
    // the flush below succeeds and clears the text, unlike after a failed output.
    EXPECT_FALSE(f.write(nullptr, 3, Compression::None));
    EXPECT_EQ(f.error(), "Cannot write null data.");
    EXPECT_TRUE(f.flush());
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(f.pos(), 0u);
}

// ---- values ----

struct ValueRow {
    char const* name;
    std::function<bool(File&)> write;
    std::string text;
    std::string binary;
    std::function<bool(File&)> readBack; // binary only; null when there is none
};

// Gives the bytes of a value as they lie in memory, which is what the binary format stores for
// numbers. It suits types that can be copied bytewise and have no padding.
template <class T>
std::string raw(T v) {
    return std::string(reinterpret_cast<char const*>(&v), sizeof v);
}

// Builds a check that reads one T and compares it bit by bit, so 0.0 and -0.0 would count as
// different. The wanted value is captured by copy because the function runs long after this call
// has returned.
template <class T>
std::function<bool(File&)> expectRead(T want) {
    return [want](File& f) {
        T got{};
        return f.read(got) && std::memcmp(&got, &want, sizeof want) == 0;
    };
}

TEST_F(FileTest, EveryValueKindInBothFormats) {
    math::VecT<3, double> const v3{1, 2.5, -3};
    math::MatT<3, double> m3{};
    for (int i = 0; i < 9; ++i) m3[static_cast<std::size_t>(i)] = i * 0.5;
    std::string m3raw;
    for (double c : m3.c) m3raw += raw(c);
    // In binary, strings carry an eight-byte length before their bytes, while in text they stand
    // alone: "hi" takes 2 bytes in one and 10 in the other. Numbers are stored raw, and math
    // values are their components in order, joined by blanks in text.
    std::vector<ValueRow> const rows = {
        {"bool", [](File& f) { return f.write(true); }, "true", "\x01", expectRead(true)},
        {"char", [](File& f) { return f.write('A'); }, "A", "A", expectRead('A')},
        {"signed char", [](File& f) { return f.write(static_cast<signed char>(-5)); }, "-5", "\xfb",
         expectRead(static_cast<signed char>(-5))},
        {"unsigned char", [](File& f) { return f.write(static_cast<unsigned char>(200)); }, "200", "\xc8",
         expectRead(static_cast<unsigned char>(200))},
        {"short", [](File& f) { return f.write(static_cast<short>(-2)); }, "-2", raw<short>(-2),
         expectRead(static_cast<short>(-2))},
        {"unsigned short", [](File& f) { return f.write(static_cast<unsigned short>(65535)); }, "65535",
         raw<unsigned short>(65535), expectRead(static_cast<unsigned short>(65535))},
        {"int", [](File& f) { return f.write(-123456); }, "-123456", raw(-123456), expectRead(-123456)},
        {"unsigned int", [](File& f) { return f.write(4000000000u); }, "4000000000", raw(4000000000u),
         expectRead(4000000000u)},
        {"long long", [](File& f) { return f.write(-9000000000000LL); }, "-9000000000000",
         raw(-9000000000000LL), expectRead(-9000000000000LL)},
        {"unsigned long long", [](File& f) { return f.write(18446744073709551615ULL); },
         "18446744073709551615", raw(18446744073709551615ULL), expectRead(18446744073709551615ULL)},
        {"long", [](File& f) { return f.write(-7L); }, "-7", raw(-7LL), expectRead(-7L)},
        {"unsigned long", [](File& f) { return f.write(std::size_t{42}); }, "42", raw(42ULL),
         expectRead(std::size_t{42})},
        {"float", [](File& f) { return f.write(0.1f); }, "0.1", raw(0.1f), expectRead(0.1f)},
        {"double", [](File& f) { return f.write(2.5); }, "2.5", raw(2.5), expectRead(2.5)},
        {"String", [](File& f) { return f.write(String("abc")); }, "abc", le64(3) + "abc",
         [](File& f) {
             // The old content shows that the read replaces the string and does not append to it.
             String s = "old";
             return f.read(s) && s == "abc";
         }},
        {"empty String", [](File& f) { return f.write(String()); }, "", le64(0),
         [](File& f) {
             String s = "old";
             return f.read(s) && s.isEmpty();
         }},
        {"StringIO", [](File& f) { return f.write(StringIO("xyz")); }, "xyz", le64(3) + "xyz",
         [](File& f) {
             // Starts longer than what is read, so the builder has to cut its length down to 3 as
             // well as take the new characters.
             StringIO s("a long text that lives in the heap block of the builder");
             return f.read(s) && s == "xyz" && s.len() == 3;
         }},
        {"StringIO with NULs", [](File& f) { return f.write(StringIO('\0', 2)); }, std::string(2, '\0'),
         le64(2) + std::string(2, '\0'), nullptr},
        {"char const*", [](File& f) { return f.write("hi"); }, "hi", le64(2) + "hi", nullptr},
        {"null char const*", [](File& f) { return f.write(static_cast<char const*>(nullptr)); }, "", le64(0),
         nullptr},
        {"print", [](File& f) { return f.print("%d-%s", 7, "x"); }, "7-x", le64(3) + "7-x", nullptr},
        {"printLn", [](File& f) { return f.printLn("abc"); }, "abc\n", le64(4) + "abc\n", nullptr},
        {"Vec3", [&](File& f) { return f.write(v3); }, "1 2.5 -3", raw(1.0) + raw(2.5) + raw(-3.0),
         expectRead(v3)},
        {"Mat3", [&](File& f) { return f.write(m3); }, "0 0.5 1 1.5 2 2.5 3 3.5 4", m3raw, expectRead(m3)},
        {"Vec2",
         [](File& f) {
             return f.write(math::VecT<2, double>{1, 2});
         },
         "1 2", raw(1.0) + raw(2.0), expectRead(math::VecT<2, double>{1, 2})},
        {"Pos2",
         [](File& f) {
             return f.write(math::PosT<2, double>{3, 4});
         },
         "3 4", raw(3.0) + raw(4.0), expectRead(math::PosT<2, double>{3, 4})},
        {"Quat", [](File& f) { return f.write(math::QuatT<double>{0, 0, 0, 1}); }, "0 0 0 1",
         raw(0.0) + raw(0.0) + raw(0.0) + raw(1.0), expectRead(math::QuatT<double>{0, 0, 0, 1})},
        {"Rgba", [](File& f) { return f.write(math::RgbaT<double>{1, 0.5, 0.25, 1}); }, "1 0.5 0.25 1",
         raw(1.0) + raw(0.5) + raw(0.25) + raw(1.0), expectRead(math::RgbaT<double>{1, 0.5, 0.25, 1})},
    };
    for (ValueRow const& row : rows) {
        SCOPED_TRACE(row.name);
        for (Format fmt : {Format::Text, Format::Binary}) {
            // The rows share one file name per format, so the exact comparison below also relies
            // on write mode emptying the file of the row before.
            std::string const p = path(fmt == Format::Text ? "v.txt" : "v.bin");
            File f;
            ASSERT_TRUE(f.open(p.c_str(), Mode::Write, fmt));
            EXPECT_TRUE(row.write(f));
            EXPECT_TRUE(f.ok());
            ASSERT_TRUE(f.close());
            EXPECT_EQ(bytesOf(p), fmt == Format::Text ? row.text : row.binary);
            if (fmt == Format::Binary && row.readBack) {
                ASSERT_TRUE(f.open(p.c_str(), Mode::Read, fmt));
                EXPECT_TRUE(row.readBack(f));
                EXPECT_TRUE(f.ok()) << f.error().buf();
                // Reaching the end proves that reading took as many bytes as writing produced,
                // with nothing left over.
                EXPECT_TRUE(f.eof());
            }
        }
    }
}

TEST_F(FileTest, StreamOperatorsAndTextValuesRunTogether) {
    std::string const p = path("ops.txt");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
    // No separators are written between the values, so they run together into 14 characters and
    // could not be split again by reading.
    f << 12 << -3 << true << 2.5 << 0.1f;
    ASSERT_TRUE(f.close());
    EXPECT_EQ(bytesOf(p), "12-3true2.50.1");

    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    char a = 0, b = 0, c = 0, d = 0;
    f >> a >> b >> c >> d;
    EXPECT_EQ(std::string({a, b, c, d}), "12-3");
    String all;
    // In a text file a String read fetches the whole content from the start, whatever the
    // position, and leaves pos() at the 4 reached by the single characters.
    f >> all;
    EXPECT_EQ(all, "12-3true2.50.1");
    EXPECT_EQ(f.pos(), 4u);
    EXPECT_EQ(f.read(), "12-3true2.50.1");
    EXPECT_EQ(f.pos(), 4u);
}

TEST_F(FileTest, WholeFileReads) {
    std::string const p = path("nul.txt");
    // The length 5 is given because a plain literal would end at the embedded NUL. The text read
    // back equals just the part before that NUL.
    put(p, std::string("ab\0cd", 5));
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    EXPECT_EQ(f.read(), "ab");
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    EXPECT_EQ(f.read(), "");
    EXPECT_EQ(f.error(), "read() is not supported in binary mode.");
    put(path("empty.txt"), "");
    ASSERT_TRUE(f.open(path("empty.txt").c_str(), Mode::Read, Format::Text));
    String s = "x";
    // An empty file counts as a failed read, but the old content of the string is cleared all the
    // same.
    EXPECT_FALSE(f.read(s));
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(FileTest, ScalarReadsTakeRawBytesInTextFiles) {
    std::string const p = path("seven.txt");
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Write, Format::Text));
    ASSERT_TRUE(f.write(7));
    ASSERT_TRUE(f.close());
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    int i = 5;
    // The file holds the single character '7', and an int read wants four raw bytes; digits are
    // not parsed. The failure leaves both i and the byte alone, so the char read below still gets
    // it.
    EXPECT_FALSE(f.read(i));
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    EXPECT_EQ(i, 5);
    char c = 0;
    EXPECT_TRUE(f.read(c));
    EXPECT_EQ(c, '7');
}

TEST_F(FileTest, MathReads) {
    std::string const p = path("two.bin");
    // 16 bytes, enough for two doubles where a Vec3 needs 24.
    put(p, raw(1.5) + raw(-2.0));
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    math::VecT<3, double> v{9, 9, 9};
    EXPECT_FALSE(f.read(v));
    EXPECT_EQ(f.error(), "read(Vec3&) not supported in text mode.");
    EXPECT_EQ(v, (math::VecT<3, double>{9, 9, 9}));
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    EXPECT_FALSE(f.read(v));
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    // Math values are read component by component, so a failure can leave a partly changed value:
    // the first two are overwritten and the third keeps its 9. The refusal in text mode above
    // changes nothing.
    EXPECT_EQ(v, (math::VecT<3, double>{1.5, -2, 9}));

    struct Name {
        std::function<bool(File&)> read;
        char const* text;
    };
    // A File that was never opened is in text format, and math reads check the format first. One
    // closed File is therefore enough to collect the text of each type.
    File closed;
    Name const names[] = {
        {[](File& g) {
             math::VecT<2, double> x;
             return g.read(x);
         },
         "read(Vec2&) not supported in text mode."},
        {[](File& g) {
             math::VecT<4, double> x;
             return g.read(x);
         },
         "read(Vec4&) not supported in text mode."},
        {[](File& g) {
             math::PosT<2, double> x;
             return g.read(x);
         },
         "read(Pos2&) not supported in text mode."},
        {[](File& g) {
             math::PosT<3, double> x;
             return g.read(x);
         },
         "read(Pos3&) not supported in text mode."},
        {[](File& g) {
             math::QuatT<double> x;
             return g.read(x);
         },
         "read(Quat&) not supported in text mode."},
        {[](File& g) {
             math::RgbaT<double> x;
             return g.read(x);
         },
         "read(Rgba&) not supported in text mode."},
        {[](File& g) {
             math::MatT<3, double> x;
             return g.read(x);
         },
         "read(Mat3&) not supported in text mode."},
        {[](File& g) {
             math::MatT<4, double> x;
             return g.read(x);
         },
         "read(Mat4&) not supported in text mode."},
    };
    for (Name const& n : names) {
        EXPECT_FALSE(n.read(closed));
        EXPECT_EQ(closed.error(), n.text);
    }
}

TEST_F(FileTest, StoredBoolOtherThanZeroReadsAsTrue) {
    std::string const p = path("bool.bin");
    put(p, std::string("\x02\x00", 2));
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    bool b = false;
    ASSERT_TRUE(f.read(b));
    // The byte is inspected directly, because a bool that holds 2 is undefined behaviour and could
    // still pass an ordinary comparison. The stored 2 must have become 1.
    unsigned char byte;
    std::memcpy(&byte, &b, 1);
    EXPECT_EQ(byte, 1);
    ASSERT_TRUE(f.read(b));
    EXPECT_FALSE(b);
}

TEST_F(FileTest, StringLengthBeyondTheFileFailsBeforeAllocating) {
    std::string const p = path("lying.bin");
    // The length claims 2 to the power of 62 bytes, but three follow. It has to be checked against
    // the file size before memory is requested, and the old string must survive.
    put(p, le64(1ULL << 62) + "abc");
    EXPECT_TRUE(inChild(
        [&] {
            File f;
            if (!f.open(p.c_str(), Mode::Read, Format::Binary)) return false;
            String s = "kept";
            return !f.read(s) && s == "kept" && f.error() == "Attempted to read beyond file size." &&
                   f.pos() == 8;
        },
        20, 512));
}

TEST(FileFormatMath, ComponentTextsJoinedByBlanksAndCountClamped) {
    math::VecT<2, double> const v2{1, 2};
    math::MatT<4, double> m4{};
    for (std::size_t i = 0; i < 16; ++i) m4[i] = static_cast<double>(i);
    using V2 = math::VecT<2, double>;
    using V3 = math::VecT<3, double>;
    using P3 = math::PosT<3, double>;
    // The count is limited to the range from 1 to the number of components: 0 acts as 1, and 5
    // acts as 2 for a Vec2.
    EXPECT_EQ(String::format<V2>(1, v2), "1");
    EXPECT_EQ(String::format<V2>(0, v2), "1");
    EXPECT_EQ(String::format<V2>(5, v2), "1 2");
    EXPECT_EQ(String::format<V3>(3, V3{1, 2.5, -3}), "1 2.5 -3");
    EXPECT_EQ(String::format(16, m4), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
    // A tiny value such as 1e-13 comes out as "0", while negative zero keeps its sign.
    EXPECT_EQ(String::format<P3>(3, P3{0.1, 1e-13, -0.0}), "0.1 0 -0");
    // Ordinary calls keep their meaning.
    EXPECT_EQ(String::format(1.05, 2), "1");
    EXPECT_EQ(String::format(5, String::Radix::Hex), "0x5");
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// A file that shrinks after it was opened: the stream gives fewer bytes
// than the measured length promised.
TEST_F(FileTest, ShrunkenFileReadTexts) {
    // Larger than what stdio may already hold from the opening seeks.
    std::string const p = path("shrink.txt");
    put(p, std::string(100000, 't'));
    File f;
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Text));
    // The length measured at open stays 100000, so requests up to there still pass the size check,
    // and the shortfall shows when the stream is read.
    ASSERT_EQ(::truncate(p.c_str(), 50000), 0);
    EXPECT_EQ(f.read(), "");
    EXPECT_EQ(f.error(), "Failed to read file.");
    int v = 0;
    // Four bytes are asked for, but the read fills a block with the whole measured length. The
    // text therefore names 100000 and 50000 and not the size of the int.
    EXPECT_FALSE(f.read(v));
    EXPECT_EQ(f.error(), "Fread failed. Requested 100000, read 50000.");

    std::string const big(3 * kMiB, 'b');
    put(p, big);
    ASSERT_TRUE(f.open(p.c_str(), Mode::Read, Format::Binary));
    ASSERT_EQ(::truncate(p.c_str(), 2 * kMiB), 0);
    // An empty vector asks for everything that remains, measured here as 3 MiB although 2 MiB are
    // left.
    ds::Vector<unsigned char> all;
    EXPECT_FALSE(f.read(all, Compression::None));
    // Memory is taken only for the bytes still there.
    EXPECT_EQ(f.error(), "Attempted to read beyond file size.");
    EXPECT_TRUE(all.empty());
}

// A file measured large at open and truncated before the read: the lengths
// that the measure allows are not on disk any more, and nothing is allocated
// for them. The child's address space is smaller than the measured length.
TEST_F(FileTest, FileTruncatedWhileOpenAllocatesNothingForTheLostBytes) {
    constexpr std::uint64_t kMeasured = 1536 * kMiB;
    // The length is 64 short of the measured size, so the 21 header bytes and the claimed data fit
    // within what was measured. The size check alone would accept it.
    std::string const blockHeader = std::string(".1.") + le64(kMiB) + "." + le64(kMeasured - 64) + ".";
    struct Row {
        char const* name;
        Format format;
        std::string head;     // the first bytes; the rest of the measured length is a hole
        char const* expected; // the read's text
        // Returns true when the read failed in the expected way and left its target as it should
        // be.
        std::function<bool(File&)> read;
    } const rows[] = {
        {"string", Format::Binary, le64(kMeasured - 64), "Attempted to read beyond file size.",
         [](File& f) {
             String s = "kept";
             return !f.read(s) && s == "kept";
         }},
        {"raw bytes", Format::Binary, "raw", "Attempted to read beyond file size.",
         [](File& f) {
             ds::Vector<unsigned char> v;
             return !f.read(v, Compression::None);
         }},
        {"compressed block", Format::Binary, blockHeader, "Failed to read compressed buffer.",
         [](File& f) {
             ds::Vector<unsigned char> v;
             return !f.read(v, Compression::Zlib) && v.empty();
         }},
        {"whole text", Format::Text, "text", "Failed to read file.",
         [](File& f) { return f.read().isEmpty(); }},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        std::string const p = path("measured");
        // One whole block stays, so the reads before the allocation succeed.
        std::string const kept = r.head + std::string(kMiB - r.head.size(), 'x');
        put(p, kept);
        // Growing a file with truncate leaves a hole, which reads as zeros and normally takes no
        // disk space for the 1.5 GiB.
        ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(kMeasured)), 0);
        EXPECT_TRUE(inChild(
            [&] {
                File f;
                if (!f.open(p.c_str(), Mode::Read, r.format) || f.len() != kMeasured) return false;
                // The cut has to come after the open, since the test depends on a File that
                // remembers the larger length.
                if (::truncate(p.c_str(), static_cast<off_t>(kept.size())) != 0) return false;
                // The read must run before error() is looked at, and the order of the && operands
                // ensures that.
                return r.read(f) && f.error() == r.expected;
            },
            20, 1024));
    }
}

TEST_F(FileTest, UnknownMethodFailsTheCompression) {
    File f;
    ASSERT_TRUE(f.open(path("m.bin").c_str(), Mode::Write, Format::Binary));
    // The cast produces a method outside the known ones. The failure comes before any byte is
    // buffered, so the position stays at 0.
    EXPECT_FALSE(f.write("abc", 3, static_cast<Compression>(2)));
    EXPECT_EQ(f.error(), "Compression failed.");
    EXPECT_EQ(f.pos(), 0u);
}

} // namespace
} // namespace qv::test
