// Assumes POSIX: stat, mkdir, rmdir, open/read/write/rename, opendir,
// fseeko/ftello.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64 // 64-bit off_t for fseeko/ftello in 32-bit builds too
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/fs_platform.h"
#include "platform/posix.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace qv::fs {

FILE* Fopen(String const& path, String const& mode) { return std::fopen(path.buf(), mode.buf()); }

FILE* Freopen(String const& path, String const& mode, FILE* stream) {
    return std::freopen(path.buf(), mode.buf(), stream);
}

int Fclose(FILE* stream) { return std::fclose(stream); }

bool Fremove(String const& path) { return std::remove(path.buf()) == 0; }

int Fseek(FILE* stream, long long offset, int whence) {
    return ::fseeko(stream, static_cast<off_t>(offset), whence);
}

std::int64_t Ftell(FILE* stream) { return static_cast<std::int64_t>(::ftello(stream)); }

std::size_t Fread(void* data, std::size_t size, std::size_t count, FILE* stream) {
    return std::fread(data, size, count, stream);
}

std::size_t Fwrite(void const* data, std::size_t size, std::size_t count, FILE* stream) {
    return std::fwrite(data, size, count, stream);
}

int Fflush(FILE* stream) { return std::fflush(stream); }

int Frename(String const& from, String const& to) { return std::rename(from.buf(), to.buf()); }

namespace {

constexpr mode_t kDirBit = 0x4000;

// Most texts are already normal; only those that are not pay for the copy.
bool needsNormalizing(String const& s) {
    std::uint64_t const n = s.len();
    char const* p = s.buf();
    if (n == 0) return false;
    if (String::isWhitespace(p[0]) || String::isWhitespace(p[n - 1])) return true;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (p[i] == '\\') return true;
        if (p[i] == '/' && i + 1 < n && p[i + 1] == '/') return true;
    }
    return false;
}

// stat of the normalized text; errno is the caller's again afterwards, and
// the record is never touched.
bool statOf(String const& path, struct stat& st) {
    if (path.isEmpty()) return false;
    impl::ErrnoGuard keep;
    if (!needsNormalizing(path)) return ::stat(path.buf(), &st) == 0;
    String const n = Path::normalize(path);
    return !n.isEmpty() && ::stat(n.buf(), &st) == 0;
}

// Both texts reach one existing file (by device and inode, so through links
// and any spelling).
bool sameFile(String const& a, String const& b) {
    struct stat sa, sb;
    return statOf(a, sa) && statOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool isDir(String const& path) {
    struct stat st;
    return statOf(path, st) && (st.st_mode & kDirBit) != 0;
}

bool isFile(String const& path) {
    struct stat st;
    return statOf(path, st) && (st.st_mode & kDirBit) == 0;
}

bool exists(String const& path) {
    struct stat st;
    return statOf(path, st);
}

namespace {

// Path::isDir(path, true) without the realpath its verdict does not need; the
// record ends as that examination leaves it.
bool examinedIsDir(String const& path) {
    String const n = needsNormalizing(path) ? Path::normalize(path) : path;
    if (n.isEmpty()) return false;
    struct stat st;
    int const r = impl::recordCall(
        "Path", [&] { return ::stat(n.buf(), &st); }, [](int rc) { return rc != -1; });
    return r != -1 && (st.st_mode & kDirBit) != 0;
}

} // namespace

bool mkDir(String const& path) {
    if (path.isEmpty()) return false;
    Path const p(path, true);
    if (p.exists()) return p.isDir();
    StringVector const parts = p.components();
    if (parts.empty()) {
        logError("Cannot split path for mkDir: %s.", p.normalized().buf());
        return false;
    }
    // The root comes from the normalized text: " /tmp/x" names "/tmp/x".
    String cur = p.normalized().startsWith("/") ? String("/") : String();
    for (String const& c : parts) {
        cur = cur + c;
        if (!examinedIsDir(cur)) {
            int const r = impl::recordCall(
                "mkDir", [&] { return ::mkdir(cur.buf(), 0777); }, [](int rc) { return rc == 0; });
            if (r != 0) {
                logError("Failed to create dir: %s [err: %s].", cur.buf(), os::currentErrorMessage().buf());
                return false;
            }
        }
        cur = cur + "/";
    }
    return true;
}

bool rmDir(String const& path) {
    if (path.isEmpty()) return false;
    Path const p(path, true);
    if (p.isFile()) {
        logError("rmDir called for file: %s.", p.normalized().buf());
        return false;
    }
    if (!p.isDir()) return true;
    // The path as given, not its canonical form: a link to a directory must
    // not remove its target.
    String const target = p.normalized();
    int const r = impl::recordCall(
        "rmDir", [&] { return ::rmdir(target.buf()); }, [](int rc) { return rc == 0; });
    if (r != 0) {
        logError("Failed to remove dir: %s [err: %s].", target.buf(), os::currentErrorMessage().buf());
        return false;
    }
    return true;
}

bool rmFile(String const& path) {
    if (!Path::isFile(path, true)) return true;
    return std::remove(path.buf()) == 0;
}

namespace {

constexpr std::size_t kCopyBlock = std::size_t(1) << 20;

// Copies everything in to out; false on any read or write error.
bool copyAll(int in, int out) {
    std::unique_ptr<char[]> buf(new char[kCopyBlock]);
    for (;;) {
        ssize_t const r = impl::retryEintr([&] { return ::read(in, buf.get(), kCopyBlock); });
        if (r < 0) return false;
        if (r == 0) return true;
        if (!impl::writeAll(out, buf.get(), static_cast<std::size_t>(r))) return false;
    }
}

// fd is a regular file, switched back to blocking reads.
bool isRegularForReading(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int const flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

} // namespace

bool copyFile(String const& src, String const& dst) {
    if (src == dst || (impl::namesFoldCase() && src.compareNoCase(dst) == 0) || sameFile(src, dst)) {
        logWarning("Cannot copy '%s' to itself.", src.buf());
        return Path::isFile(dst, true);
    }
    if (!Path::isFile(src, true)) return false;
    if (Path::normalize(dst).isEmpty() || isDir(dst)) return false;

    // Nothing at dst changes until the copy is whole: it goes to a temporary
    // file that is renamed over dst, so a failure leaves an old dst intact.
    // A FIFO or a device counts as a file too, but copying one would block or
    // never end: only a regular file is read. O_NONBLOCK keeps the open of a
    // FIFO from waiting for a writer; the reads are blocking again.
    impl::Fd in(impl::retryEintr([&] { return ::open(src.buf(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (in.get() < 0 || !isRegularForReading(in.get())) return false;
    String temp;
    impl::Fd out(impl::createTempBeside(dst, "copy", temp));
    if (out.get() < 0) return false;
    bool const copied = copyAll(in.get(), out.get());
    if (!out.close() || !copied) {
        impl::ErrnoGuard keep;
        ::unlink(temp.buf());
        return false;
    }
    if (::rename(temp.buf(), dst.buf()) != 0) {
        impl::ErrnoGuard keep;
        ::unlink(temp.buf());
        if (isFile(dst)) logError("File copy failed, could not delete destination file: %s", dst.buf());
        return false;
    }
    return Path::isFile(dst, true);
}

bool moveFile(String const& src, String const& dst) {
    if (!Path::isFile(src, true)) return false;
    if (Path::normalize(dst).isEmpty()) return false;
    if (isDir(dst)) return false;
    if (sameFile(src, dst)) return true;
    String const bak = Path::changeExt(dst, ".bak");
    // Nothing to back up, or the backup name is one of the two files: a plain
    // rename, so no removal can hit the file being moved.
    if (!exists(dst) || sameFile(bak, src) || sameFile(bak, dst))
        return std::rename(src.buf(), dst.buf()) == 0;
    std::remove(bak.buf());
    std::rename(dst.buf(), bak.buf());
    bool const ok = std::rename(src.buf(), dst.buf()) == 0;
    if (ok)
        std::remove(bak.buf());
    else
        std::rename(bak.buf(), dst.buf());
    return ok;
}

namespace {

// Calls fn(full) for every entry of the directory dir but "." and "..", full
// being the entry's name joined to dir; nothing when dir is no directory.
template <class F>
void forEachEntry(String const& dir, F fn) {
    if (!isDir(dir)) return;
    DIR* const d = ::opendir(dir.buf());
    if (!d) return;
    while (dirent const* e = ::readdir(d)) {
        char const* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        fn(Path::join(dir, String(name)));
    }
    ::closedir(d);
}

} // namespace

StringVector listDirs(String const& dir) {
    StringVector result;
    forEachEntry(dir, [&](String const& full) {
        if (isDir(full)) result.push_back(full);
    });
    return result;
}

namespace {

// The extension Path::ext(full, false) gives, read from the text without
// building a path: what follows the last dot of the last component, none when
// that component begins with a dot.
String extOf(String const& full) {
    char const* p = full.buf();
    std::uint64_t end = full.len();
    while (end > 0 && p[end - 1] == '/') --end;
    std::uint64_t start = end;
    while (start > 0 && p[start - 1] != '/') --start;
    if (start == end || p[start] == '.') return String();
    for (std::uint64_t i = end; i > start; --i)
        if (p[i - 1] == '.') return String(p + i, end - i);
    return String();
}

// f equals ext or "." + ext, ignoring ASCII case; ext(true) is "" when there
// is no extension, so the dotted form needs one.
bool extMatches(String const& f, String const& ext) {
    if (f.compareNoCase(ext) == 0) return true;
    return !ext.isEmpty() && f.len() == ext.len() + 1 && f[0] == '.' &&
           String::compareNoCase(f.buf() + 1, ext.buf()) == 0;
}

} // namespace

StringVector listFiles(String const& dir, StringVector const& exts) {
    StringVector result;
    forEachEntry(dir, [&](String const& full) {
        if (isDir(full)) return;
        String const ext = extOf(full);
        for (String const& f : exts)
            if (extMatches(f, ext)) result.push_back(full);
    });
    return result;
}

} // namespace qv::fs

namespace qv::impl {

bool writeAll(int fd, char const* data, std::size_t n) {
    while (n > 0) {
        ssize_t const w = retryEintr([&] { return ::write(fd, data, n); });
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

int createTempBeside(qv::String const& path, char const* kind, qv::String& name) {
    static std::atomic<unsigned> s_counter{0};
    int const slash = path.rfind('/');
    qv::String const dir = slash < 0 ? qv::String() : path.left(static_cast<std::size_t>(slash) + 1);
    auto const seed = static_cast<unsigned long long>(::getpid()) << 32 ^
                      static_cast<unsigned long long>(std::time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long const tag =
            seed ^ (static_cast<unsigned long long>(s_counter.fetch_add(1)) * 0x9E3779B97F4A7C15ULL);
        name = dir + qv::String::format(".qv-%s-%016llx.tmp", kind, tag);
        int const fd = retryEintr(
            [&] { return ::open(name.buf(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

} // namespace qv::impl
