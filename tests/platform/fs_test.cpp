/*
 * Exercises the qv::fs file operations on real files below a temporary directory T: stdio
 * wrappers, kind tests, making and removing directories, copying, moving and listing. A case
 * builds a small tree with plain POSIX calls, runs the operation, and then compares its result
 * with what is left on disk and, where it matters, with the log lines in g_lines. setSentinel
 * before a call and expectSentinel after it show that the call left the error record alone, while
 * expectRecord checks the code and caller it wrote. fresh() separates the log lines of successive
 * steps. Calls that might block or need a process limit run in a child and answer through its exit
 * status.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs_test_support.h"
#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace fs = qv::fs;
using qv::String;
using namespace qvtest;

namespace {

// ---- stdio wrappers

TEST_F(FsTest, SeekAndTellBeyondFourGiB) {
    std::string const p = T + "/sparse";
    FILE* f = fs::Fopen(S(p), "w+b");
    ASSERT_NE(f, nullptr);
    // 5 GiB + 3 is 5368709123, past the range of 32 bits; an offset cut to 32 bits would come back
    // as 1073741827. Seeking there and writing one byte leaves a hole before it, so the file need
    // not take up that much disk space.
    long long const far = (5LL << 30) + 3;
    ASSERT_EQ(fs::Fseek(f, far, SEEK_SET), 0);
    EXPECT_EQ(fs::Ftell(f), far);
    char const byte = 'x';
    ASSERT_EQ(fs::Fwrite(&byte, 1, 1, f), 1u);
    EXPECT_EQ(fs::Ftell(f), far + 1);
    // On a stream open for both directions, C requires a flush or a seek between writing and
    // reading.
    EXPECT_EQ(fs::Fflush(f), 0);
    // One byte back from the end is the byte just written, at offset far.
    ASSERT_EQ(fs::Fseek(f, -1, SEEK_END), 0);
    EXPECT_EQ(fs::Ftell(f), far);
    char back = 0;
    EXPECT_EQ(fs::Fread(&back, 1, 1, f), 1u);
    EXPECT_EQ(back, 'x');
    EXPECT_EQ(fs::Fclose(f), 0);
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, far + 1);
}

TEST_F(FsTest, ReadAtTheEndGivesNothing) {
    writeFile(T + "/f", "abc");
    FILE* f = fs::Fopen(S(T + "/f"), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8];
    // Eight bytes are asked for and three exist, so a short count is the normal answer. The next
    // read gives 0 with the end-of-file flag set.
    EXPECT_EQ(fs::Fread(buf, 1, sizeof buf, f), 3u);
    EXPECT_EQ(fs::Fread(buf, 1, sizeof buf, f), 0u);
    EXPECT_TRUE(std::feof(f));
    // The same holds for elements larger than one byte: the count is in elements, and none is
    // complete.
    EXPECT_EQ(fs::Fread(buf, 4, 2, f), 0u);
    EXPECT_EQ(fs::Fclose(f), 0);
}

TEST_F(FsTest, ReopenRemoveAndRenameReportTheStdioResults) {
    EXPECT_EQ(fs::Fopen(S(T + "/missing"), "rb"), nullptr);
    // errno is read right after the call, so the wrapper must leave the value of the underlying
    // stdio call untouched. The rename and remove checks rely on this as well.
    EXPECT_EQ(errno, ENOENT);

    writeFile(T + "/a", "one");
    FILE* f = fs::Fopen(S(T + "/a"), "rb");
    ASSERT_NE(f, nullptr);
    // freopen closes the old stream even when it fails, so f is replaced by the result and the old
    // pointer is not used again.
    f = fs::Freopen(S(T + "/b"), "wb", f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fs::Fwrite("two", 1, 3, f), 3u);
    EXPECT_EQ(fs::Fclose(f), 0);
    EXPECT_EQ(readFile(T + "/b"), "two");

    // Frename answers as stdio does, 0 or -1, while Fremove answers with a bool in which true
    // means removed.
    EXPECT_EQ(fs::Frename(S(T + "/missing"), S(T + "/c")), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(fs::Frename(S(T + "/b"), S(T + "/c")), 0);
    EXPECT_EQ(readFile(T + "/c"), "two");

    EXPECT_TRUE(fs::Fremove(S(T + "/c")));
    EXPECT_FALSE(fs::Fremove(S(T + "/c")));
    EXPECT_EQ(errno, ENOENT);
    // Reopening for writing truncated b; the file the stream was first opened on is intact.
    EXPECT_EQ(readFile(T + "/a"), "one");
}

// ---- kind tests

TEST_F(FsTest, KindTestsStatTheNormalizedTextAndLeaveTheRecordAlone) {
    ASSERT_EQ(::mkdir((T + "/d").c_str(), 0777), 0);
    writeFile(T + "/d/f.txt", "x");
    ASSERT_EQ(::symlink("d/f.txt", (T + "/lf").c_str()), 0);
    ASSERT_EQ(::symlink("d", (T + "/ld").c_str()), 0);
    ASSERT_EQ(::symlink("nothing", (T + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((T + "/fifo").c_str(), 0666), 0);

    // A path's text is normalized before it is examined: outer blanks go, backslashes become
    // slashes and repeated slashes become one. A trailing slash after a file still makes both
    // tests false. Links are followed, so a dangling one does not exist. "File" here means
    // anything present that is not a directory, so a fifo counts as one.
    struct Case {
        std::string path;
        bool dir, file;
    } const cases[] = {
        {"", false, false},
        {"   ", false, false},
        {T, true, false},
        {T + "/", true, false},
        {T + "/d", true, false},
        {" " + T + "/d\t", true, false},
        {T + "//d///f.txt", false, true},
        {T + "\\d\\f.txt", false, true},
        {T + "/d/f.txt", false, true},
        {T + "/d/f.txt/", false, false}, // a file is no directory to look into
        {T + "/lf", false, true},
        {T + "/ld", true, false},
        {T + "/dangling", false, false},
        {T + "/fifo", false, true},
        {T + "/missing", false, false},
    };
    for (Case const& c : cases) {
        // Set again for each row and checked after the three calls, so a single one of them that
        // writes the record is noticed.
        setSentinel();
        EXPECT_EQ(fs::isDir(S(c.path)), c.dir) << "'" << c.path << "'";
        EXPECT_EQ(fs::isFile(S(c.path)), c.file) << "'" << c.path << "'";
        EXPECT_EQ(fs::exists(S(c.path)), c.dir || c.file) << "'" << c.path << "'";
        expectSentinel(c.path);
    }
}

// ---- mkDir

TEST_F(FsTest, MkDirLeavesTheRecordOfItsLastStep) {
    writeFile(T + "/file", "x");
    ASSERT_EQ(::mkdir((T + "/old").c_str(), 0777), 0);
    // The caller tells how far mkDir got. "Path" means that the last thing recorded was the
    // examination of a path, "mkDir" that it was an attempt to make a level. For file/x the code
    // is EEXIST because the walk tries to make the level "file", whose name is already taken.
    struct Case {
        std::string path;
        bool ok;
        long long code;
        std::string caller;
    } const cases[] = {
        {T + "/old", true, 0, "Path"},       // exists: its examination alone
        {T + "/new/a", true, 0, "mkDir"},    // the last level made
        {T + "/old/../b", true, 0, "mkDir"}, //
        {T + "/up/..", true, 0, "Path"},     // "up" made, then ".." examined and found
        {T + "/file", false, 0, "Path"},     // a file: its examination, silently
        {T + "/file/x", false, EEXIST, "mkDir"}, {T + "/file/x/y", false, EEXIST, "mkDir"},
    };
    for (Case const& c : cases) {
        setSentinel();
        EXPECT_EQ(fs::mkDir(S(c.path)), c.ok) << c.path;
        // A failure inside expectRecord is reported at the helper's own lines; the trace adds
        // which row it came from.
        SCOPED_TRACE(c.path);
        expectRecord(c.code, c.caller);
    }
    EXPECT_TRUE(isDirectory(T + "/new/a"));
    EXPECT_TRUE(isDirectory(T + "/b"));
    EXPECT_TRUE(isDirectory(T + "/up"));
}

TEST_F(FsTest, MkDirMakesEveryMissingLevel) {
    EXPECT_TRUE(fs::mkDir(S(T + "/a/b/c")));
    EXPECT_TRUE(isDirectory(T + "/a/b/c"));
    // Exists: true again, and no mkdir is bracketed (the record holds the
    // examination's outcome).
    EXPECT_TRUE(fs::mkDir(S(T + "/a/b/c")));
    EXPECT_EQ(str(qv::os::currentErrorCaller()), "Path");
    // Backslashes, a doubled slash and a trailing slash together name T/a/x/y. The level "a" is
    // already there, so x and y are what gets made.
    EXPECT_TRUE(fs::mkDir(S(T + "\\a\\x//y/")));
    EXPECT_TRUE(isDirectory(T + "/a/x/y"));
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, MkDirTakesTheRootFromTheNormalizedText) {
    CwdGuard cwd;
    // With T as the working directory, a path wrongly taken as relative would build its levels
    // inside T, and the check that T holds nothing but "abs" would fail.
    ASSERT_EQ(::chdir(T.c_str()), 0);
    // A blank before the root still names the absolute path, not "./<T>/...".
    EXPECT_TRUE(fs::mkDir(S(" " + T + "/abs")));
    EXPECT_TRUE(isDirectory(T + "/abs"));
    EXPECT_EQ(names(T), std::vector<std::string>{"abs"});
}

TEST_F(FsTest, MkDirOfARelativePathStartsInTheWorkingDirectory) {
    CwdGuard cwd;
    ASSERT_EQ(::chdir(T.c_str()), 0);
    EXPECT_TRUE(fs::mkDir("r/s/t"));
    EXPECT_TRUE(isDirectory(T + "/r/s/t"));
}

TEST_F(FsTest, MkDirRefusals) {
    writeFile(T + "/file", "x");
    // An empty path is refused before anything is examined, so the sentinel survives. The call on
    // the file below does examine its path and is not held to that.
    setSentinel();
    EXPECT_FALSE(fs::mkDir(""));
    expectSentinel("empty");
    EXPECT_FALSE(fs::mkDir(S(T + "/file"))); // an existing file: silently false
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(readFile(T + "/file"), "x");
}

TEST_F(FsTest, MkDirReportsTheLevelThatFailed) {
    writeFile(T + "/file", "x");
    // The walk stops at the first level it cannot make, so the message names T/file and not the
    // full path that was asked for.
    EXPECT_FALSE(fs::mkDir(S(T + "/file/sub/deeper")));
    std::vector<Line> const want = {
        error("Failed to create dir: " + T + "/file [err: " + std::strerror(EEXIST) + "]."),
    };
    EXPECT_EQ(g_lines, want);
    expectRecord(EEXIST, "mkDir");

    // Levels made before the failure stay.
    fresh();
    // The path is taken level by level as written: "made" is created, ".." leads back to T, and
    // "file" fails. There is no cleanup of earlier levels, and the message keeps the "/made/../"
    // spelling.
    EXPECT_FALSE(fs::mkDir(S(T + "/made/../file/x")));
    EXPECT_TRUE(isDirectory(T + "/made"));
    EXPECT_EQ(g_lines, std::vector<Line>{error("Failed to create dir: " + T +
                                               "/made/../file [err: " + std::strerror(EEXIST) + "].")});
}

// ---- rmDir

TEST_F(FsTest, RmDirRemovesOneEmptyDirectory) {
    ASSERT_EQ(::mkdir((T + "/e").c_str(), 0777), 0);
    setSentinel();
    EXPECT_FALSE(fs::rmDir(""));
    expectSentinel("empty");
    // A directory that is already missing counts as success, whereas the empty path above is a
    // failure.
    EXPECT_TRUE(fs::rmDir(S(T + "/missing")));
    // The blanks, the doubled slash and the trailing slash are normalized away before the removal.
    EXPECT_TRUE(fs::rmDir(S(" " + T + "//e/ ")));
    EXPECT_FALSE(isDirectory(T + "/e"));
    expectRecord(0, "rmDir");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, RmDirFailures) {
    writeFile(T + "/file", "x");
    // The call has a doubled slash and the message a single one, so the log shows the normalized
    // path.
    EXPECT_FALSE(fs::rmDir(S(T + "//file")));
    EXPECT_EQ(g_lines, std::vector<Line>{error("rmDir called for file: " + T + "/file.")});
    EXPECT_EQ(readFile(T + "/file"), "x");

    fresh();
    // Contents are not removed along with the directory: the system refuses with ENOTEMPTY, and
    // the file inside survives.
    ASSERT_EQ(::mkdir((T + "/full").c_str(), 0777), 0);
    writeFile(T + "/full/x", "x");
    EXPECT_FALSE(fs::rmDir(S(T + "/full")));
    EXPECT_EQ(g_lines, std::vector<Line>{error("Failed to remove dir: " + T +
                                               "/full [err: " + std::strerror(ENOTEMPTY) + "].")});
    expectRecord(ENOTEMPTY, "rmDir");
    EXPECT_EQ(readFile(T + "/full/x"), "x");
}

TEST_F(FsTest, RmDirOfALinkKeepsTheLinkAndItsTarget) {
    ASSERT_EQ(::mkdir((T + "/target").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("target", (T + "/link").c_str()), 0);
    // The kind tests follow links, so a link to a directory looks like one. rmdir does not follow
    // it and fails with ENOTDIR, which leaves both the link and its target in place.
    EXPECT_FALSE(fs::rmDir(S(T + "/link")));
    EXPECT_TRUE(isDirectory(T + "/target"));
    EXPECT_TRUE(isLink(T + "/link"));
    EXPECT_EQ(g_lines, std::vector<Line>{error("Failed to remove dir: " + T +
                                               "/link [err: " + std::strerror(ENOTDIR) + "].")});
    expectRecord(ENOTDIR, "rmDir");
}

// ---- rmFile

TEST_F(FsTest, RmFileRemovesFilesOnly) {
    ASSERT_EQ(::mkdir((T + "/d").c_str(), 0777), 0);
    writeFile(T + "/f", "x");
    // True does not mean that something was deleted: a missing path and a directory both give true
    // and are left as they are.
    EXPECT_TRUE(fs::rmFile(S(T + "/missing")));
    EXPECT_TRUE(fs::rmFile(S(T + "/d")));
    EXPECT_TRUE(isDirectory(T + "/d"));
    EXPECT_TRUE(fs::rmFile(S(T + "/f")));
    // The readFile helper gives the text "<missing>" for a file that is not there.
    EXPECT_EQ(readFile(T + "/f"), "<missing>");
    EXPECT_TRUE(g_lines.empty());
}

// ---- copyFile

TEST_F(FsTest, CopyReplacesTheDestinationThroughATemporaryFile) {
    writeFile(T + "/src.txt", "new bytes");
    writeFile(T + "/dst.txt", "old");
    EXPECT_TRUE(fs::copyFile(S(T + "/src.txt"), S(T + "/dst.txt")));
    EXPECT_EQ(readFile(T + "/dst.txt"), "new bytes");
    EXPECT_EQ(readFile(T + "/src.txt"), "new bytes");
    EXPECT_TRUE(fs::copyFile(S(T + "/src.txt"), S(T + "/fresh.txt")));
    EXPECT_EQ(readFile(T + "/fresh.txt"), "new bytes");
    // The exact list of names also shows that no temporary file stays behind.
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst.txt", "fresh.txt", "src.txt"}));
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, CopyOfALargeFileKeepsEveryByte) {
    // The odd 17 bytes make the length no multiple of a usual buffer size, so the last, partly
    // filled buffer is tested too.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // i * 7 alone repeats every 256 bytes, so whole buffers would look alike. i / 4099 adds a step
    // at a spacing that does not line up with power-of-two buffers, so a dropped or swapped one
    // shows up.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4099);
    writeFile(T + "/big", big);
    EXPECT_TRUE(fs::copyFile(S(T + "/big"), S(T + "/copy")));
    // Compared with == inside EXPECT_TRUE, so that a failure does not print megabytes of binary
    // data.
    EXPECT_TRUE(readFile(T + "/copy") == big);
}

TEST_F(FsTest, CopyGivesANewFileTheModeOfANewFile) {
    writeFile(T + "/src", "x");
    // The source has mode 0600 so that a copied mode would show. With umask 022 a new file gets
    // 0666 & ~022 = 0644, which is what the destination must have.
    ASSERT_EQ(::chmod((T + "/src").c_str(), 0600), 0);
    // The umask belongs to the whole process; it is put back straight after the copy so that later
    // cases are not affected.
    mode_t const mask = ::umask(022);
    EXPECT_TRUE(fs::copyFile(S(T + "/src"), S(T + "/dst")));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((T + "/dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FsTest, CopyOfOneFileUnderTwoSpellingsChangesNothing) {
    ASSERT_EQ(::mkdir((T + "/d").c_str(), 0777), 0);
    writeFile(T + "/a.txt", "keep me");
    ASSERT_EQ(::symlink("a.txt", (T + "/to_a").c_str()), 0);
    // Pairs of different texts that lead to the same file through ".", "..", doubled slashes, a
    // leading blank or a link on either side. Comparing the strings would not be enough to notice
    // this, and replacing the destination could lose the contents.
    struct Case {
        std::string src, dst;
    } const cases[] = {
        {T + "/a.txt", T + "/a.txt"},
        {T + "/./a.txt", T + "/a.txt"},
        {T + "//a.txt", T + "/a.txt"},
        {T + "/d/../a.txt", T + "/a.txt"},
        {" " + T + "/a.txt", T + "/a.txt"},
        {T + "/to_a", T + "/a.txt"}, // a source linking to the destination
        {T + "/a.txt", T + "/to_a"}, // a destination linking to the source
    };
    for (Case const& c : cases) {
        fresh();
        EXPECT_TRUE(fs::copyFile(S(c.src), S(c.dst))) << c.src << " -> " << c.dst;
        // The warning quotes the source as the caller wrote it, with its blank or doubled slash.
        // The result is true because the destination already holds the source's bytes.
        EXPECT_EQ(g_lines, std::vector<Line>{warning("Cannot copy '" + c.src + "' to itself.")});
        EXPECT_EQ(readFile(T + "/a.txt"), "keep me") << c.src << " -> " << c.dst;
        EXPECT_TRUE(isLink(T + "/to_a"));
        EXPECT_EQ(names(T), (std::vector<std::string>{"a.txt", "d", "to_a"}));
    }
    // The same missing file: the warning, and false.
    fresh();
    // Here the two texts are equal but there is no file, so the copy has not been achieved and the
    // result is false.
    EXPECT_FALSE(fs::copyFile(S(T + "/m"), S(T + "/m")));
    EXPECT_EQ(g_lines, std::vector<Line>{warning("Cannot copy '" + T + "/m' to itself.")});
}

TEST_F(FsTest, CopyBetweenNamesThatDifferInCaseCopies) {
    writeFile(T + "/A.txt", "upper");
    writeFile(T + "/a.txt", "lower");
    struct stat sa, sb;
    ASSERT_EQ(::stat((T + "/A.txt").c_str(), &sa), 0);
    ASSERT_EQ(::stat((T + "/a.txt").c_str(), &sb), 0);
    // Equal inode numbers mean that both names reached one file, so on such a file system there is
    // nothing to copy between.
    if (sa.st_ino == sb.st_ino) GTEST_SKIP() << "this file system folds case";
    EXPECT_TRUE(fs::copyFile(S(T + "/A.txt"), S(T + "/a.txt")));
    EXPECT_EQ(readFile(T + "/a.txt"), "upper");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, CopyRefusalsTouchNothing) {
    CwdGuard cwd;
    // With T as the working directory, a file made for the empty or blank destination would turn
    // up in names(T).
    ASSERT_EQ(::chdir(T.c_str()), 0);
    ASSERT_EQ(::mkdir((T + "/dir").c_str(), 0777), 0);
    writeFile(T + "/src", "s");
    writeFile(T + "/dst", "d");
    struct Case {
        std::string src, dst;
    } const cases[] = {
        {T + "/missing", T + "/dst"},   // no source
        {T + "/dir", T + "/dst"},       // a directory is no source
        {T + "/src", T + "/dir"},       // a directory is no destination
        {T + "/src", T + "/dir/"},      //
        {T + "/src", ""},               // nothing named
        {T + "/src", "  "},             //
        {T + "/src", T + "/nodir/dst"}, // no directory for the temporary file
        {T + "/src", T + "/dst/sub"},   // a file in the way
    };
    // These refusals are all silent, unlike the copy of a file to itself. Source and destination
    // keep their bytes, and no temporary file is left over.
    for (Case const& c : cases) {
        EXPECT_FALSE(fs::copyFile(S(c.src), S(c.dst))) << c.src << " -> '" << c.dst << "'";
        EXPECT_EQ(readFile(T + "/src"), "s");
        EXPECT_EQ(readFile(T + "/dst"), "d");
        EXPECT_EQ(names(T), (std::vector<std::string>{"dir", "dst", "src"})) << c.dst;
        // A directory as destination is refused; the file is not placed inside it under its own
        // name.
        EXPECT_TRUE(names(T + "/dir").empty());
    }
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, CopyThatCannotWriteEverythingKeepsTheOldDestination) {
    writeFile(T + "/src", std::string(300000, 's'));
    writeFile(T + "/dst", "old");
    // Pending output is written before the fork, so that the child does not inherit a buffer it
    // could print a second time.
    std::fflush(stdout);
    // The copy runs in a child because the file size limit would otherwise apply to the whole test
    // program, and an unprivileged process cannot raise a lowered hard limit again.
    pid_t const pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writes past 100000 bytes fail with EFBIG instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The source has 300000 bytes, so the copy fails after about a third, when a partly
        // written file already exists. The names check below shows that this file is removed.
        struct rlimit lim = {100000, 100000};
        // Exit code 3 keeps a limit that could not be set apart from 1, a copy that claimed
        // success. _exit skips the exit handlers inherited from the parent.
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
        bool const ok = fs::copyFile(S(T + "/src"), S(T + "/dst"));
        ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "copyFile reported success";
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(FsTest, CopyOfAFifoGivesFalseWithoutWaitingForAWriter) {
    std::string const fifo = T + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    writeFile(T + "/dst", "old");
    // Opening a fifo for reading normally waits for a writer, so the copy runs under bounds; a
    // hang then ends this case instead of the whole run.
    int const status = runBounded(
        [&] {
            bool const ok = fs::copyFile(S(fifo), S(T + "/dst"));
            // g_lines is examined inside the lambda and folded into the exit code, since lines
            // logged in the child do not reach the parent: 0 is a silent refusal, 1 a claimed
            // success, 2 a refusal that logged.
            return ok ? 1 : g_lines.empty() ? 0 : 2;
        },
        10, 1 << 20);
    ASSERT_TRUE(WIFEXITED(status)) << describeStatus(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: copyFile reported success; 2: it logged";
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "fifo"}));
}

TEST_F(FsTest, CopyOverALinkReplacesTheLinkAndKeepsItsTarget) {
    writeFile(T + "/src", "new");
    writeFile(T + "/target", "target");
    ASSERT_EQ(::symlink("target", (T + "/link").c_str()), 0);
    // The new file takes over the link's name. Writing through the link would have changed
    // "target" and left the link in place.
    EXPECT_TRUE(fs::copyFile(S(T + "/src"), S(T + "/link")));
    EXPECT_FALSE(isLink(T + "/link"));
    EXPECT_EQ(readFile(T + "/link"), "new");
    EXPECT_EQ(readFile(T + "/target"), "target");
}

TEST_F(FsTest, CopyToARelativeNameUsesTheWorkingDirectory) {
    CwdGuard cwd;
    ASSERT_EQ(::chdir(T.c_str()), 0);
    writeFile(T + "/src", "rel");
    // "dst" has no directory part, so the temporary file has to go into the working directory as
    // well; the names below show that it is gone afterwards.
    EXPECT_TRUE(fs::copyFile("src", "dst"));
    EXPECT_EQ(readFile(T + "/dst"), "rel");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "src"}));
}

// ---- moveFile

TEST_F(FsTest, MoveReplacesTheDestinationAndDropsTheBackup) {
    writeFile(T + "/x.txt", "moved");
    writeFile(T + "/data.txt", "old");
    // While moving, the old destination is set aside under its name with the extension replaced by
    // .bak, so data.txt becomes data.bak. An existing file of that name is lost, and after success
    // the backup is deleted too.
    writeFile(T + "/data.bak", "stale backup");
    EXPECT_TRUE(fs::moveFile(S(T + "/x.txt"), S(T + "/data.txt")));
    EXPECT_EQ(readFile(T + "/data.txt"), "moved");
    EXPECT_EQ(names(T), std::vector<std::string>{"data.txt"});
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, MoveToAMissingDestinationLeavesAnUnrelatedBackupName) {
    writeFile(T + "/x.txt", "moved");
    // data.txt does not exist, so there is nothing to set aside and the file under the backup name
    // must stay.
    writeFile(T + "/data.bak", "unrelated");
    EXPECT_TRUE(fs::moveFile(S(T + "/x.txt"), S(T + "/data.txt")));
    EXPECT_EQ(readFile(T + "/data.txt"), "moved");
    EXPECT_EQ(readFile(T + "/data.bak"), "unrelated");
    EXPECT_EQ(names(T), (std::vector<std::string>{"data.bak", "data.txt"}));
}

TEST_F(FsTest, MoveToANameEndingInBakKeepsTheMovedFile) {
    writeFile(T + "/x.txt", "moved");
    // The backup name for data.bak is data.bak itself. Deleting the backup at the end must not
    // delete the file that was just moved there.
    writeFile(T + "/data.bak", "old");
    EXPECT_TRUE(fs::moveFile(S(T + "/x.txt"), S(T + "/data.bak")));
    EXPECT_EQ(readFile(T + "/data.bak"), "moved");
    EXPECT_EQ(names(T), std::vector<std::string>{"data.bak"});
}

TEST_F(FsTest, MoveOfTheDestinationsBackupNameKeepsTheSource) {
    // The source lies exactly where the old data.txt would be set aside. Writing the backup there
    // would overwrite the bytes about to be moved.
    writeFile(T + "/data.bak", "from the backup");
    writeFile(T + "/data.txt", "old");
    EXPECT_TRUE(fs::moveFile(S(T + "/data.bak"), S(T + "/data.txt")));
    EXPECT_EQ(readFile(T + "/data.txt"), "from the backup");
    EXPECT_EQ(names(T), std::vector<std::string>{"data.txt"});
}

TEST_F(FsTest, MoveOntoADirectoryTouchesNothing) {
    writeFile(T + "/x.txt", "src");
    ASSERT_EQ(::mkdir((T + "/out").c_str(), 0777), 0);
    writeFile(T + "/out.bak", "unrelated");
    // Both spellings are refused; the file is not moved into the directory. out.bak, the name a
    // backup would get, must not be touched either.
    for (std::string const& dst : {T + "/out", T + "/out/"}) {
        EXPECT_FALSE(fs::moveFile(S(T + "/x.txt"), S(dst))) << dst;
        EXPECT_EQ(readFile(T + "/x.txt"), "src");
        EXPECT_EQ(readFile(T + "/out.bak"), "unrelated");
        EXPECT_TRUE(isDirectory(T + "/out"));
        EXPECT_EQ(names(T), (std::vector<std::string>{"out", "out.bak", "x.txt"}));
    }
}

TEST_F(FsTest, MoveOfOneFileUnderTwoSpellingsTouchesNothing) {
    ASSERT_EQ(::mkdir((T + "/d").c_str(), 0777), 0);
    writeFile(T + "/a.txt", "keep me");
    writeFile(T + "/a.bak", "unrelated");
    ASSERT_EQ(::symlink("a.txt", (T + "/to_a").c_str()), 0);
    // The same file on both sides must be recognized before a backup is made: setting the
    // destination aside would take the source away, and a.bak would be overwritten. For to_a onto
    // a.txt, a plain rename would leave a link that points to itself.
    struct Case {
        std::string src, dst;
    } const cases[] = {
        {T + "/a.txt", T + "/a.txt"},      {T + "/./a.txt", T + "/a.txt"}, {T + "//a.txt", T + "/a.txt"},
        {T + "/d/../a.txt", T + "/a.txt"}, {T + "/to_a", T + "/a.txt"},    {T + "/a.txt", T + "/to_a"},
    };
    for (Case const& c : cases) {
        EXPECT_TRUE(fs::moveFile(S(c.src), S(c.dst))) << c.src << " -> " << c.dst;
        EXPECT_EQ(readFile(T + "/a.txt"), "keep me") << c.src << " -> " << c.dst;
        EXPECT_EQ(readFile(T + "/a.bak"), "unrelated");
        EXPECT_TRUE(isLink(T + "/to_a"));
        EXPECT_EQ(names(T), (std::vector<std::string>{"a.bak", "a.txt", "d", "to_a"}));
    }
}

TEST_F(FsTest, MoveRefusalsTouchNothing) {
    CwdGuard cwd;
    ASSERT_EQ(::chdir(T.c_str()), 0);
    writeFile(T + "/x.txt", "src");
    // An empty destination name with .bak added would give ".bak" in the working directory, which
    // is T here. The file shows whether a refusal still touches that name.
    writeFile(T + "/.bak", "unrelated");
    ASSERT_EQ(::mkdir((T + "/dir").c_str(), 0777), 0);
    struct Case {
        std::string src, dst;
    } const cases[] = {
        {T + "/x.txt", ""},
        {T + "/x.txt", " \t"},
        {T + "/missing", T + "/y.txt"},
        {T + "/dir", T + "/y.txt"},
    };
    for (Case const& c : cases) {
        EXPECT_FALSE(fs::moveFile(S(c.src), S(c.dst))) << c.src << " -> '" << c.dst << "'";
        EXPECT_EQ(readFile(T + "/x.txt"), "src");
        EXPECT_EQ(readFile(T + "/.bak"), "unrelated");
        EXPECT_EQ(names(T), (std::vector<std::string>{".bak", "dir", "x.txt"}));
    }
}

// ---- listings

TEST_F(FsTest, Listings) {
    std::string const d = T + "/list";
    ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
    // The names cover a difference in case, no extension, a leading dot, a trailing dot and a
    // double extension. The directory sub.png below has to stay out of the file lists.
    for (char const* n : {"a.png", "b.PNG", "c.jpg", "noext", ".bashrc", "n.", "x.tar.gz"})
        writeFile(d + "/" + n, "x");
    ASSERT_EQ(::mkdir((d + "/sub.png").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((d + "/sub2").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("sub2", (d + "/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("a.png", (d + "/link.png").c_str()), 0);

    // Links are followed, so linkdir is listed as a directory, and in the file lists below
    // link.png appears as a file.
    EXPECT_EQ(sorted(fs::listDirs(S(d))),
              (std::vector<std::string>{d + "/linkdir", d + "/sub.png", d + "/sub2"}));
    EXPECT_EQ(sorted(fs::listDirs(S(d + "/"))), sorted(fs::listDirs(S(d))));

    // Case and a leading dot make no difference in a filter. The empty filter picks names without
    // an extension, which includes .bashrc and "n.". Just the last extension counts, so x.tar.gz
    // matches "gz" but not "tar.gz" and is listed once. Blanks are not trimmed, and "*" is no
    // wildcard here.
    struct Case {
        qv::StringVector exts;
        std::vector<std::string> want;
    } const cases[] = {
        {{}, {}},
        {{"png"}, {d + "/a.png", d + "/b.PNG", d + "/link.png"}},
        {{".PNG"}, {d + "/a.png", d + "/b.PNG", d + "/link.png"}},
        // Overlapping filters give one entry per match.
        {{"png", ".png"},
         {d + "/a.png", d + "/a.png", d + "/b.PNG", d + "/b.PNG", d + "/link.png", d + "/link.png"}},
        {{""}, {d + "/.bashrc", d + "/n.", d + "/noext"}},
        {{"gz", "tar.gz"}, {d + "/x.tar.gz"}},
        {{" png"}, {}},
        {{"."}, {}},
        {{"jpg", "*"}, {d + "/c.jpg"}},
    };
    // Directory entries come in no fixed order, so results are sorted before they are compared.
    for (Case const& c : cases)
        EXPECT_EQ(sorted(fs::listFiles(S(d), c.exts)), c.want) << c.exts.join(",").buf();
}

TEST_F(FsTest, ListingsOfNoDirectoryAreEmpty) {
    writeFile(T + "/f.png", "x");
    // The empty path, a file and a missing path give empty lists without a log line, so a caller
    // cannot tell them from an empty directory.
    for (std::string const& p : {std::string(), T + "/f.png", T + "/missing"}) {
        EXPECT_TRUE(fs::listDirs(S(p)).empty()) << p;
        EXPECT_TRUE(fs::listFiles(S(p), {"png", ""}).empty()) << p;
    }
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsTest, ListedNamesGoThroughPathJoin) {
    std::string const d = T + "/odd";
    ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
    // These are ordinary characters in a Linux file name, though path normalization treats outer
    // blanks and backslashes specially.
    for (char const* n : {" lead.png", "trail.png ", "back\\slash.png", "tab\t.png"})
        writeFile(d + "/" + n, "x");
    // The expected paths are built with the same join, so the case asks for agreement with
    // Path::join and does not fix what join makes of such names.
    std::vector<std::string> want;
    for (char const* n : {" lead.png", "trail.png ", "back\\slash.png", "tab\t.png"})
        want.push_back(str(qv::Path::join(S(d), String(n))));
    // Sorted after joining, because the joined texts may order differently from the raw names.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted(fs::listFiles(S(d), {"png"})), want);
}

} // namespace
