// The well-known directories, built on qv::Path, the environment and the
// platform's executable path.
#include "platform/fs_platform.h"
#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/os.h"
#include "qv/path.h"

namespace qv::fs {

String exePath() {
    String text;
    if (!impl::systemExePath(text)) return String();
    Path const p(text, true);
    if (!p.isFile()) os::setCurrentError(0, "qv::Path::exePath()", "Returning non-existent path");
    return p.canonical();
}

String exeDir() { return Path(exePath(), true).dir(); }

String appDir() {
    String const d = exeDir();
    if (!d.endsWith("/MacOS")) return d;
    return Path(d + "/../../../", true).dir();
}

String resDir() {
    String const d = exeDir();
    if (!d.endsWith("/MacOS")) return d;
    return Path(d + "/../Resources", true).dir();
}

bool getCurrentDir(String& out) {
    Path const p(".", true);
    if (p.isDir()) {
        out = p.canonical();
        return true;
    }
    out = p.normalized();
    return false;
}

bool getHomeDir(String& out) {
    Path const p(os::getEnv("HOME"), true);
    if (p.isDir()) {
        out = p.canonical();
        return true;
    }
    logWarning("Failed to find home dir: %s", os::currentErrorMessage().buf());
    return getCurrentDir(out);
}

bool getTempDir(String& out) {
    Path p(os::getEnv("TMPDIR"), true);
    if (!p.isDir()) p = Path("/var/tmp/", true);
    if (!p.isDir()) p = Path("/tmp", true);
    out = p.canonical();
    bool found = true;
    if (!Path::isDir(out, true)) {
        String cwd;
        if (getCurrentDir(cwd)) {
            logWarning("Failed to find temp dir, using current dir (%s).", os::currentErrorMessage().buf());
            out = cwd;
        } else {
            logError("Failed to find both temp and current directories (%s).",
                     os::currentErrorMessage().buf());
            found = false;
        }
    }
    out = Path(out, true).canonical();
    return found;
}

namespace {

char const* verb(bool create) { return create ? "create" : "find"; }

// One level of the per-user tree: name below out, found, or made when
// create; `what` names it in the log line.
bool subDir(String& out, bool create, char const* name, char const* what, LogType level) {
    out = Path::normalize(Path::join(out, name));
    if (Path::isDir(out, true)) return true;
    if (create && mkDir(out)) return true;
    logMessage(level, "Failed to %s zelto %s dir: %s (%s).", verb(create), what, out.buf(),
               os::currentErrorMessage().buf());
    return false;
}

bool zeltoSubDir(String& out, bool create, char const* name, LogType level) {
    return getZeltoUserDir(out, create) && subDir(out, create, name, name, level);
}

// What the per-user getter finds, or the working directory.
String orCurrentDir(bool (*get)(String&, bool), bool create) {
    String out;
    return get(out, create) ? out : currentDir();
}

} // namespace

bool getZeltoUserDir(String& out, bool create) {
    String const e = os::getEnv("ZELTO_USER_DIR");
    if (Path::isDir(e, true)) {
        out = e;
        return true;
    }
    if (!getHomeDir(out)) return false;
    return subDir(out, create, "zelto", "user", LogType::Warning);
}

bool getZeltoConfigDir(String& out, bool create) {
    return zeltoSubDir(out, create, "config", LogType::Warning);
}
bool getZeltoOutputDir(String& out, bool create) {
    return zeltoSubDir(out, create, "output", LogType::Error);
}
bool getZeltoPreviewDir(String& out, bool create) {
    return zeltoSubDir(out, create, "preview", LogType::Error);
}

String currentDir() {
    String out;
    return getCurrentDir(out) ? out : String(".");
}

String homeDir() {
    String out;
    return getHomeDir(out) ? out : currentDir();
}

String tempDir() {
    String out;
    getTempDir(out);
    return out;
}

String zeltoUserDir(bool create) { return orCurrentDir(getZeltoUserDir, create); }
String zeltoConfigDir(bool create) { return orCurrentDir(getZeltoConfigDir, create); }
String zeltoOutputDir(bool create) { return orCurrentDir(getZeltoOutputDir, create); }
String zeltoPreviewDir(bool create) { return orCurrentDir(getZeltoPreviewDir, create); }

String zeltoNodeHelpPath(bool url) {
    String p = Path::join(zeltoUserDir(true), "nodehelp.html");
    if (!url) return p;
    // "file://rel/dir" would name the host "rel": a URL needs the absolute path.
    if (!p.startsWith("/")) p = Path::join(currentDir(), p);
    return String("file://") + p.replace('\\', '/');
}

namespace {

// The file stem + ext in dirA, else in dirB (each an existing directory, a
// file's directory, or a missing path's parent by text).
bool resolvePath(String const& dirA, String const& stem, String ext, String const& dirB, String& out) {
    out = String();
    if (ext == "*") return false;
    if (!ext.startsWith(".")) ext = String(".") + ext;
    for (String const* dir : {&dirA, &dirB}) {
        String const d = Path::dir(*dir, true);
        if (!Path::isDir(d, true)) continue;
        Path const c(Path::join(d, stem + ext), true);
        if (c.isFile()) {
            out = c.canonical();
            return true;
        }
    }
    return false;
}

} // namespace

String resolvePath(String const& path, StringVector const& dirs, StringVector const& exts) {
    String found;
    if (path.endsWith(".*")) {
        Path const p(path, false);
        String const d = p.dir();
        String const s = p.file(false);
        for (String const& D : dirs)
            for (String const& E : exts)
                if (resolvePath(d, s, E, D, found)) return found;
        return String();
    }
    Path const p(path, true);
    if (p.isFile()) return p.canonical();
    String const d = p.dir();
    String const s = p.file(false);
    String const e = p.ext(true);
    for (String const& D : dirs) {
        if (resolvePath(String(), s, e, D, found)) return found;
        if (p.isRel() && resolvePath(String(), s, e, Path::join(D, d), found)) return found;
    }
    return String();
}

} // namespace qv::fs
