// Failures only Linux offers a way to force: a source whose read fails, a
// device node without a driver, an immutable destination, a second file system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fs_test_support.h"
#include "qv/fs.h"

namespace fs = qv::fs;
using qv::String;
using namespace qvtest;

namespace {

TEST_F(FsTest, KindTestsUseTheDirectoryBitAlone) {
    // A socket's type bits include 0x4000, so it counts as a directory.
    std::string const sock = T + "/sock";
    if (::mknod(sock.c_str(), S_IFSOCK | 0666, 0) != 0) GTEST_SKIP() << "mknod refused";
    EXPECT_TRUE(fs::isDir(S(sock)));
    EXPECT_FALSE(fs::isFile(S(sock)));
    std::string const chr = T + "/chr";
    if (::mknod(chr.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_FALSE(fs::isDir(S(chr)));
        EXPECT_TRUE(fs::isFile(S(chr)));
    }
}

TEST_F(FsTest, CopyOfAnUnreadableSourceKeepsTheOldDestination) {
    writeFile(T + "/dst", "old");
    // Reading the start of one's own address space fails with EIO.
    EXPECT_FALSE(fs::copyFile("/proc/self/mem", S(T + "/dst")));
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), std::vector<std::string>{"dst"});

    // A device node without a driver: even root cannot open it.
    std::string const node = T + "/nodriver";
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(0, 0)) != 0) GTEST_SKIP() << "mknod refused";
    int const probe = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "the node opened";
    }
    EXPECT_FALSE(fs::copyFile(S(node), S(T + "/dst")));
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "nodriver"}));
    EXPECT_TRUE(g_lines.empty());
}

// Sets or clears the immutable attribute; false where the file system has none.
bool setImmutable(std::string const& path, bool on) {
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(FsTest, CopyOverADestinationThatCannotBeReplacedSaysSo) {
    writeFile(T + "/src", "new");
    writeFile(T + "/dst", "old");
    if (!setImmutable(T + "/dst", true)) GTEST_SKIP() << "no immutable files here";
    bool const copied = fs::copyFile(S(T + "/src"), S(T + "/dst"));
    ASSERT_TRUE(setImmutable(T + "/dst", false));
    EXPECT_FALSE(copied);
    EXPECT_EQ(g_lines,
              std::vector<Line>{error("File copy failed, could not delete destination file: " + T + "/dst")});
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(FsTest, CopyOfACharacterDeviceGivesFalseWithoutReadingIt) {
    // A private node of the endless zero device: a copy would never end.
    std::string const zero = T + "/zero";
    if (::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) GTEST_SKIP() << "mknod refused";
    int const probe = ::open(zero.c_str(), O_RDONLY);
    if (probe < 0) GTEST_SKIP() << "the node does not open";
    ::close(probe);
    writeFile(T + "/dst", "old");
    int const status = runBounded(
        [&] {
            bool const ok = fs::copyFile(S(zero), S(T + "/dst"));
            return ok ? 1 : g_lines.empty() ? 0 : 2;
        },
        10, 1 << 20);
    ASSERT_TRUE(WIFEXITED(status)) << describeStatus(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: copyFile reported success; 2: it logged";
    EXPECT_EQ(readFile(T + "/dst"), "old");
    EXPECT_EQ(names(T), (std::vector<std::string>{"dst", "zero"}));
}

TEST_F(FsTest, CopyOverADeviceNodeReplacesTheNodeWithAFile) {
    std::string const node = T + "/full";
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod refused";
    writeFile(T + "/src", "bytes");
    EXPECT_TRUE(fs::copyFile(S(T + "/src"), S(node)));
    EXPECT_EQ(readFile(node), "bytes");
    EXPECT_EQ(names(T), (std::vector<std::string>{"full", "src"}));
}

TEST_F(FsTest, MoveThatFailsPutsTheOldDestinationBack) {
    // A rename between two file systems fails (EXDEV); /dev/shm is usually one
    // of its own.
    char tmpl[] = "/dev/shm/qv-fs-test-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no /dev/shm";
    std::string const other = tmpl;
    struct stat a, b;
    bool const separate =
        ::stat(other.c_str(), &a) == 0 && ::stat(T.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    if (separate) {
        writeFile(other + "/x.txt", "src");
        writeFile(T + "/data.txt", "old");
        EXPECT_FALSE(fs::moveFile(S(other + "/x.txt"), S(T + "/data.txt")));
        EXPECT_EQ(readFile(T + "/data.txt"), "old");
        EXPECT_EQ(readFile(other + "/x.txt"), "src");
        EXPECT_EQ(names(T), std::vector<std::string>{"data.txt"});
    }
    removeTree(other);
    if (!separate) GTEST_SKIP() << "/dev/shm is on the same file system";
}

} // namespace
