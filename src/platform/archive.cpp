// Zip and zsa archives on libzip. Assumes POSIX: open, fstat, realpath, futimens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/env_impl.h"
#include "platform/fs_platform.h"
#include "platform/posix.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace qv::fs {
namespace {

// The end-of-central-directory record of an archive without entries; libzip
// writes no file at all for one.
constexpr char kEmptyArchive[22] = {'P', 'K', 5, 6};
constexpr std::size_t kCopyBuffer = 256 * 1024;

// Owns an open archive; discarding it writes nothing and leaves no temporary
// file, also when a callback throws.
class Archive {
public:
    explicit Archive(zip_t* za) : m_za(za) {}
    ~Archive() { discard(); }
    Archive(Archive const&) = delete;
    Archive& operator=(Archive const&) = delete;
    zip_t* get() const { return m_za; }
    explicit operator bool() const { return m_za != nullptr; }
    void discard() {
        if (m_za) zip_discard(m_za);
        m_za = nullptr;
    }
    // zip_close; the handle stays ours (to discard) when it fails. The entry
    // times it writes come from localtime_r, which reads TZ only the first
    // time it runs in the process: that time is taken under the environment
    // lock first.
    bool close() {
        impl::initLocalTime();
        if (zip_close(m_za) != 0) return false;
        m_za = nullptr;
        return true;
    }

private:
    zip_t* m_za;
};

// libzip converts the entries' times while it reads the directory, and mktime
// reads TZ from the environment each time: under the environment lock, so that
// no setEnv of ours moves the environment's array meanwhile.
zip_t* openForReading(String const& archive, int& err) {
    std::lock_guard<std::mutex> lock(impl::envMutex());
    return zip_open(archive.buf(), ZIP_RDONLY, &err);
}

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

bool sameFile(struct stat const& a, struct stat const& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes the empty archive's end record over the path.
bool writeEmptyArchive(String const& archive) {
    impl::Fd fd(
        impl::retryEintr([&] { return ::open(archive.buf(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC); }));
    if (fd.get() < 0 || !impl::writeAll(fd.get(), kEmptyArchive, sizeof kEmptyArchive)) {
        logError("Failed to finalize archive: %s", archive.buf());
        return false;
    }
    if (!fd.close()) {
        logError("Failed to close archive: %s", archive.buf());
        return false;
    }
    return true;
}

// Tests that the archive can be created without truncating what is there (an
// input may be the archive). Fills `st` with what the path then holds; sets
// `created` when the test made the file.
bool canCreate(String const& archive, struct stat& st, bool& created) {
    int constexpr flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    created = false;
    int fd = impl::retryEintr([&] { return ::open(archive.buf(), flags | O_CREAT | O_EXCL, 0666); });
    if (fd >= 0) {
        created = true;
    } else if (errno == EEXIST) {
        fd = impl::retryEintr([&] { return ::open(archive.buf(), flags); });
    }
    impl::Fd guard(fd);
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    // libzip replaces the path by renaming a new file over it: never a device
    // or a pipe.
    return S_ISREG(st.st_mode);
}

// Opens the input as libzip will read it at close, without blocking on a pipe
// or a device; true for a regular file.
bool canRead(String const& path, struct stat& st) {
    impl::Fd fd(impl::retryEintr([&] { return ::open(path.buf(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDocument(String const& name) { return name.endsWith(".zsa") || name.endsWith(".zsx"); }

} // namespace

bool writeZip(String const& archiveIn, StringVector const& files,
              std::function<void(ZipProgress)> const& callback) {
    String const archive = Path::normalize(archiveIn);

    struct stat archiveStat {};
    bool created = false;
    int err = 0;
    Archive za(canCreate(archive, archiveStat, created)
                   ? zip_open(archive.buf(), ZIP_CREATE | ZIP_TRUNCATE, &err)
                   : nullptr);
    if (!za) {
        if (created) ::unlink(archive.buf());
        logError("Failed to initialize archive: %s", archive.buf());
        return false;
    }

    // A failure or a throwing callback leaves no archive behind.
    struct RemoveOnExit {
        String const& path;
        Archive& za;
        bool armed = true;
        ~RemoveOnExit() {
            if (!armed) return;
            za.discard();
            rmFile(path);
        }
    } removeOnExit{archive, za};

    std::uint64_t const size = files.size();
    std::uint64_t added = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        Path const p(files[i], true);
        if (!p.isFile()) {
            logError("Cannot add non-existent file to archive: %s", p.normalized().buf());
            continue;
        }
        String const source = p.canonical();
        struct stat st {};
        if (!canRead(source, st)) {
            logError("Failed to add file to archive: %s", source.buf());
            return false;
        }
        if (sameFile(st, archiveStat)) {
            logError("Cannot add archive to itself: %s", p.normalized().buf());
            continue;
        }
        String name = p.file(true);
        if (!isDocument(name)) name = Path::join("res", name);
        if (zip_name_locate(za.get(), name.buf(), 0) >= 0) {
            logError("Cannot add duplicate file to archive: %s", p.normalized().buf());
            continue;
        }
        zip_source_t* src = zip_source_file(za.get(), source.buf(), 0, -1);
        zip_int64_t idx = -1;
        if (src) {
            idx = zip_file_add(za.get(), name.buf(), src, ZIP_FL_ENC_GUESS);
            if (idx < 0) zip_source_free(src);
        }
        if (idx < 0 ||
            zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1) != 0) {
            logError("Failed to add file to archive: %s", source.buf());
            return false;
        }
        ++added;
        if (callback) callback({name, static_cast<double>(i) / static_cast<double>(size)});
    }

    if (added == 0) {
        za.discard();
        if (!writeEmptyArchive(archive)) return false;
    } else if (!za.close()) {
        logError("Failed to finalize archive: %s", archive.buf());
        return false;
    }
    removeOnExit.armed = false;
    return true;
}

namespace {

// Whether an entry name, normalized, has a component that is exactly "..".
bool climbsOut(char const* name) {
    StringVector const parts = Path::normalize(name).split('/');
    for (String const& c : parts) {
        if (c == "..") return true;
    }
    return false;
}

bool isSupported(zip_t* za, zip_uint64_t i, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0) return false;
    if (!(st.valid & ZIP_STAT_COMP_METHOD) || !(st.valid & ZIP_STAT_ENCRYPTION_METHOD)) return false;
    return (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE) &&
           st.encryption_method == ZIP_EM_NONE;
}

bool isDirectory(zip_t* za, zip_uint64_t i, String const& name) {
    if (name.endsWith("/")) return true;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0) return false;
    return (attributes & 0x10) != 0; // the DOS directory bit, whatever the host system
}

std::string resolved(char const* path) {
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(path, nullptr), &std::free);
    return r ? std::string(r.get()) : std::string();
}

// The path without its last component: "a/b" -> "a", "a" -> ".", "/a" -> "/".
std::string parentOf(std::string const& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    std::size_t const slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Extracts under one output directory, refusing every output that would land
// outside it.
class Extractor {
public:
    Extractor(zip_t* za, struct stat const& archiveStat, String const& outDir)
        : m_za(za), m_archiveStat(archiveStat), m_root(resolved(outDir.buf())) {}

    // Whether what `path` names, once its nearest existing ancestor is
    // resolved, lies in the output directory (the directory itself included).
    bool inside(String const& path) const {
        std::string cur = path.buf();
        std::string real;
        for (;;) {
            errno = 0;
            real = resolved(cur.c_str());
            if (!real.empty()) break;
            if ((errno != ENOENT && errno != ENOTDIR) || cur == "/" || cur == ".") return false;
            cur = parentOf(cur);
        }
        if (m_root.empty()) return false;
        if (m_root == "/" || real == m_root) return true;
        return real.size() > m_root.size() && real.compare(0, m_root.size(), m_root) == 0 &&
               real[m_root.size()] == '/';
    }

    enum class Dir { Ready, Outside, Failed };

    // Creates dir after the ancestor test (none for `anywhere`). A directory
    // this call has already made or found is not examined again.
    Dir makeDir(String const& dir, bool anywhere) {
        if (anywhere) return mkDir(dir) ? Dir::Ready : Dir::Failed;
        std::string key(dir.buf());
        if (m_dirs.count(key)) return Dir::Ready;
        if (!inside(dir)) return Dir::Outside;
        if (!mkDir(dir)) return Dir::Failed;
        m_dirs.insert(std::move(key));
        return Dir::Ready;
    }

    // Extracts entry i. An existing output is replaced only once the whole
    // entry was written (into a new file beside it, then renamed over it), so
    // a failed entry leaves what was at out (an earlier entry of the same
    // name, a user's file) as it was; a new output is written in place and
    // removed again on failure.
    bool extractFile(zip_uint64_t i, String const& out, zip_stat_t const& st) {
        struct stat existing {};
        Target const target = examine(out, existing);
        if (target == Target::Refused) return false;
        ZipFile in(zip_fopen_index(m_za, i, 0));
        if (!in) return false;
        bool const inPlace = target == Target::Absent;
        String path;
        if (inPlace) path = out;
        // Exclusive: whatever appeared at out since the examination stays.
        impl::Fd fd(inPlace ? createNew(path) : impl::createTempBeside(out, "extract", path));
        if (fd.get() < 0) return false;
        // The replacement keeps the replaced file's access bits, as an
        // overwrite in place would.
        if (target == Target::Existing) ::fchmod(fd.get(), existing.st_mode & 0777);
        // Removes only the file this call created.
        struct RemoveOnFailure {
            String const& path;
            bool armed = true;
            ~RemoveOnFailure() {
                if (armed) ::unlink(path.buf());
            }
        } removeOnFailure{path};
        if (!m_buffer) m_buffer.reset(new char[kCopyBuffer]);
        bool ok = true;
        for (;;) {
            zip_int64_t const n = zip_fread(in.get(), m_buffer.get(), kCopyBuffer);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!impl::writeAll(fd.get(), m_buffer.get(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        ok = zip_fclose(in.release()) == 0 && ok;
        if (ok && (st.valid & ZIP_STAT_MTIME)) {
            struct timespec const times[2] = {{st.mtime, 0}, {st.mtime, 0}};
            ::futimens(fd.get(), times);
        }
        ok = fd.close() && ok;
        if (!ok || (!inPlace && ::rename(path.buf(), out.buf()) != 0)) return false;
        removeOnFailure.armed = false;
        return true;
    }

private:
    enum class Target { Absent, Existing, Refused };

    // What is at out (filling st): nothing, a regular file other than the
    // archive that the process may write, or anything else (a link, pipe,
    // device or directory), which is refused and never opened.
    Target examine(String const& out, struct stat& st) const {
        if (::lstat(out.buf(), &st) != 0) return errno == ENOENT ? Target::Absent : Target::Refused;
        bool const ok = S_ISREG(st.st_mode) && !sameFile(st, m_archiveStat) &&
                        ::faccessat(AT_FDCWD, out.buf(), W_OK, AT_EACCESS) == 0;
        return ok ? Target::Existing : Target::Refused;
    }

    // A new file at path, never through a link; 0666 and the umask give it
    // the mode any new output gets.
    static int createNew(String const& path) {
        return impl::retryEintr(
            [&] { return ::open(path.buf(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
    }

    zip_t* m_za;
    struct stat m_archiveStat;
    std::string m_root;
    std::unordered_set<std::string> m_dirs;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace

StringVector readZip(String const& archiveIn, String const& outDirIn,
                     std::function<void(ZipProgress)> const& callback) {
    StringVector result;
    Path const p(archiveIn, true);
    if (!p.isFile()) {
        logError("Cannot expand non-existent archive: %s", p.normalized().buf());
        return result;
    }
    String const archive = p.canonical();
    String outDir = outDirIn;
    if (outDir.isEmpty()) outDir = p.dir();
    // A bare name has no directory part: its directory is the canonical one.
    if (outDir.isEmpty()) outDir = Path::dir(archive, false);
    if (!mkDir(outDir)) {
        logError("Failed to create archive output dir: %s", outDir.buf());
        return result;
    }

    // A file too short for the end record is no archive, whatever libzip
    // would make of it.
    struct stat archiveStat {};
    int err = 0;
    Archive za(p.size() < static_cast<std::int64_t>(sizeof kEmptyArchive) ||
                       ::stat(archive.buf(), &archiveStat) != 0
                   ? nullptr
                   : openForReading(archive, err));
    if (!za) {
        logError("Failed to initialize archive: %s", archive.buf());
        return result;
    }

    Extractor x(za.get(), archiveStat, outDir);
    zip_int64_t const count = zip_get_num_entries(za.get(), 0);
    zip_uint64_t const n = count > 0 ? static_cast<zip_uint64_t>(count) : 0;
    for (zip_uint64_t i = 0; i < n; ++i) {
        char const* raw = zip_get_name(za.get(), i, ZIP_FL_ENC_RAW);
        if (!raw) {
            logError("Failed to extract filename %llu from archive.", static_cast<unsigned long long>(i));
            continue;
        }
        if (climbsOut(raw)) continue;
        String const name(raw);
        String out = Path::join(outDir, name);
        // The document goes next to the archive, by design outside outDir.
        bool const redirected = out.endsWith(".zsx", true);
        if (redirected) out = Path::changeExt(archive, ".zsx");

        zip_stat_t st;
        if (!isSupported(za.get(), i, st)) {
            logWarning("Unaupported file in archive: %s", name.buf());
            continue;
        }
        if (isDirectory(za.get(), i, name)) {
            if (x.makeDir(out, redirected) != Extractor::Dir::Ready)
                logError("Failed to create archive subdir: %s", out.buf());
            continue;
        }
        Extractor::Dir const parent = x.makeDir(Path::dir(out, false), redirected);
        if (parent == Extractor::Dir::Outside) {
            logError("Failed to extract file %s from archive.", out.buf());
            continue;
        }
        if (parent == Extractor::Dir::Failed) {
            logError("Failed to create archive subdir: %s", out.buf());
            continue;
        }
        if (!x.extractFile(i, out, st)) {
            logError("Failed to extract file %s from archive.", out.buf());
            continue;
        }
        result.push_back(out);
        if (callback) callback({name, static_cast<double>(i) / static_cast<double>(n)});
    }
    return result;
}

bool writeZsz(String const& archive, StringVector const& files,
              std::function<void(ZszProgress)> const& callback) {
    return writeZip(archive, files, [&callback](ZipProgress zp) {
        if (callback) callback({zp.file, zp.progress});
    });
}

bool readZsz(String const& archive, std::function<void(ZszProgress)> const& callback) {
    return !readZip(archive, String(), [&callback](ZipProgress zp) {
                if (callback) callback({zp.file, zp.progress});
            }).empty();
}

} // namespace qv::fs
