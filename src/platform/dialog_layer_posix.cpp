// Assumes POSIX: posix_spawn, waitpid; the dialogs are zenity's.
#include "platform/dialog_layer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/env_impl.h"
#include "platform/posix.h"

extern char** environ;

namespace qv::impl {

int tinyfd_winUtf8 = 0;

namespace {

std::string text(char const* s) { return s ? std::string(s) : std::string(); }

// The entry's label (zenity 3.44) unescapes backslash sequences
// (g_strcompress) and reads "_" as a mnemonic marker, so both are doubled to
// show as given. The message kinds take --no-markup, which shows their text
// exactly as passed.
std::string entryLabel(char const* s) {
    std::string out;
    for (char const* p = s ? s : ""; *p; ++p) {
        if (*p == '\\' || *p == '_') out += *p;
        out += *p;
    }
    return out;
}

void stripOneNewline(std::string& s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
}

struct ProgramHook {
    std::mutex mutex;
    qv::String path;
};

ProgramHook& hook() {
    static ProgramHook* const s_hook = new ProgramHook(); // never destroyed: dialogs may run at exit
    return *s_hook;
}

bool isExecutableFile(std::string const& path) {
    struct stat st;
    return ::access(path.c_str(), X_OK) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first executable zenity in PATH's absolute directories (a relative
// entry would run whatever the current directory holds), else /usr/bin/zenity,
// else "".
std::string findZenity() {
    qv::String const pathVar = readEnvUnrecorded("PATH");
    std::string const dirs(pathVar.buf(), pathVar.len());
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string const dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string const candidate = dir + (dir.back() == '/' ? "zenity" : "/zenity");
            if (isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    std::string const fallback = "/usr/bin/zenity";
    return isExecutableFile(fallback) ? fallback : std::string();
}

std::string program() {
    {
        ProgramHook& h = hook();
        std::lock_guard<std::mutex> lock(h.mutex);
        if (!h.path.isEmpty()) return std::string(h.path.buf(), h.path.len());
    }
    static std::once_flag s_once;
    static std::string* s_zenity = nullptr;
    std::call_once(s_once, [] { s_zenity = new std::string(findZenity()); });
    return *s_zenity;
}

bool haveDisplay() {
    return !readEnvUnrecorded("DISPLAY").isEmpty() || !readEnvUnrecorded("WAYLAND_DISPLAY").isEmpty();
}

// Moves fd above the standard descriptors, keeping close-on-exec, so the
// child's redirections can never land on the pipe itself.
int aboveStdio(int fd) {
    if (fd > 2) return fd;
    int const moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// A pipe with both ends close-on-exec. macOS has no pipe2, so there the flag
// is set afterwards.
int closeOnExecPipe(int fds[2]) {
#if defined(__APPLE__)
    if (::pipe(fds) != 0) return -1;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return 0;
#else
    return ::pipe2(fds, O_CLOEXEC);
#endif
}

struct Run {
    bool started = false;
    int exitCode = -1; // -1 after a death by signal
    std::string out;
};

// Runs the dialog program with args (argv[0] is its path), stdin and stderr
// on /dev/null and stdout into a pipe read to its end; reaps the child.
Run run(std::vector<std::string> const& args) {
    Run r;
    if (!haveDisplay()) return r;
    std::string const path = program();
    if (path.empty()) return r;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (closeOnExecPipe(fds) != 0) return r;
    Fd readEnd(aboveStdio(fds[0]));
    Fd writeEnd(aboveStdio(fds[1]));
    if (readEnd.get() < 0 || writeEnd.get() < 0) return r;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawnError;
    {
        // The whole environment, read while no call of ours changes it: the
        // display, its authority and the session bus all come from there.
        std::lock_guard<std::mutex> lock(envMutex());
        spawnError = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.close();
    if (spawnError != 0) return r;

    char buf[4096];
    for (;;) {
        ssize_t const n = retryEintr([&] { return ::read(readEnd.get(), buf, sizeof buf); });
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    readEnd.close();
    int status = 0;
    if (retryEintr([&] { return ::waitpid(pid, &status, 0); }) == pid) {
        r.started = true;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

DialogAnswer textAnswer(Run r) {
    DialogAnswer a;
    if (!r.started || r.exitCode != 0) return a;
    stripOneNewline(r.out);
    a.ok = true;
    a.text = qv::String(r.out.c_str(), 0);
    return a;
}

// One number of zenity's colour text, clamped to 0..255; false when none.
bool parseByte(char const*& p, unsigned char& out) {
    while (*p == ' ') ++p;
    bool const negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    int v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min(v * 10 + (*p - '0'), 1000);
    while (*p == ' ') ++p;
    out = static_cast<unsigned char>(negative ? 0 : std::min(v, 255));
    return true;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)": the three colour bytes.
bool parseColour(std::string const& s, unsigned char rgb[3]) {
    char const* p = s.c_str();
    bool const alpha = std::strncmp(p, "rgba(", 5) == 0;
    if (alpha) {
        p += 5;
    } else if (std::strncmp(p, "rgb(", 4) == 0) {
        p += 4;
    } else {
        return false;
    }
    unsigned char v[3];
    for (int i = 0; i < 3; ++i) {
        if (!parseByte(p, v[i])) return false;
        if (i < 2 && *p++ != ',') return false;
    }
    if (alpha) {
        if (*p++ != ',') return false;
        while (*p == ' ') ++p;
        char const* const digits = p;
        while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
        if (p == digits) return false;
        while (*p == ' ') ++p;
    }
    if (*p != ')' || p[1] != '\0') return false;
    std::copy(v, v + 3, rgb);
    return true;
}

std::vector<std::string> fileArgs(char const* title, char const* defaultPath) {
    std::vector<std::string> args{"--file-selection", "--title=" + text(title)};
    if (defaultPath && *defaultPath) args.push_back("--filename=" + text(defaultPath));
    return args;
}

// zenity splits a filter at "|" into its name and its patterns.
void addFilter(std::vector<std::string>& args, int numPatterns, char const* const* patterns,
               char const* description) {
    if (numPatterns <= 0 || patterns == nullptr) return;
    std::string name = text(description);
    std::replace(name.begin(), name.end(), '|', '/');
    std::string filter = "--file-filter=" + name + " |";
    for (int i = 0; i < numPatterns; ++i) filter += " " + text(patterns[i]);
    args.push_back(filter);
}

} // namespace

int tinyfd_messageBox(char const* title, char const* message, char const* dialogType, char const* iconType,
                      int defaultButton) {
    ErrnoGuard keepErrno;
    std::string const type = text(dialogType);
    std::string const icon = text(iconType);
    bool const yesNoCancel = type == "yesnocancel";
    std::vector<std::string> args;
    if (type == "okcancel") {
        args = {"--question", "--no-markup", "--ok-label=OK", "--cancel-label=Cancel"};
    } else if (type == "yesno") {
        args = {"--question", "--no-markup"};
    } else if (yesNoCancel) {
        // Extra buttons answer on stdout; a closed window prints nothing, so
        // it is a cancel, never a "no". They have no default.
        args = {"--question",         "--switch",          "--no-markup",
                "--extra-button=Yes", "--extra-button=No", "--extra-button=Cancel"};
    } else {
        args = {icon == "warning" ? "--warning" : icon == "error" ? "--error" : "--info", "--no-markup"};
    }
    if ((type == "okcancel" || type == "yesno") && defaultButton == 0) args.push_back("--default-cancel");
    args.push_back("--title=" + text(title));
    // Unchanged, backslashes included: under --no-markup zenity (3.44, checked
    // on Xvfb) shows the text exactly as given, so doubling its backslashes
    // would show each of them twice. Only the entry's label unescapes.
    args.push_back("--text=" + text(message));

    Run r = run(args);
    if (!r.started) return 0;
    if (yesNoCancel) {
        stripOneNewline(r.out);
        return r.out == "Yes" ? 1 : r.out == "No" ? 2 : 0;
    }
    return r.exitCode == 0 ? 1 : 0;
}

DialogAnswer tinyfd_inputBox(char const* title, char const* message, char const* defaultInput) {
    ErrnoGuard keepErrno;
    return textAnswer(run({"--entry", "--title=" + text(title), "--text=" + entryLabel(message),
                           "--entry-text=" + text(defaultInput)}));
}

DialogAnswer tinyfd_colorChooser(char const* title, char const*, unsigned char const defaultRGB[3],
                                 unsigned char resultRGB[3]) {
    ErrnoGuard keepErrno;
    std::string const colour = "--color=rgb(" + std::to_string(defaultRGB[0]) + "," +
                               std::to_string(defaultRGB[1]) + "," + std::to_string(defaultRGB[2]) + ")";
    DialogAnswer a = textAnswer(run({"--color-selection", "--title=" + text(title), colour}));
    unsigned char rgb[3];
    if (!a.ok || !parseColour(std::string(a.text.buf(), a.text.len()), rgb)) return DialogAnswer();
    std::copy(rgb, rgb + 3, resultRGB);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    a.text = qv::String(hex, 0);
    return a;
}

DialogAnswer tinyfd_openFileDialog(char const* title, char const* defaultPath, int numPatterns,
                                   char const* const* patterns, char const* description, int allowMultiple) {
    ErrnoGuard keepErrno;
    std::vector<std::string> args = fileArgs(title, defaultPath);
    if (allowMultiple) {
        args.push_back("--multiple");
        args.push_back("--separator=|");
    }
    addFilter(args, numPatterns, patterns, description);
    return textAnswer(run(args));
}

DialogAnswer tinyfd_saveFileDialog(char const* title, char const* defaultPath, int numPatterns,
                                   char const* const* patterns, char const* description) {
    ErrnoGuard keepErrno;
    std::vector<std::string> args = fileArgs(title, defaultPath);
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
    addFilter(args, numPatterns, patterns, description);
    return textAnswer(run(args));
}

DialogAnswer tinyfd_selectFolderDialog(char const* title, char const* defaultPath) {
    ErrnoGuard keepErrno;
    std::vector<std::string> args = fileArgs(title, defaultPath);
    args.push_back("--directory");
    return textAnswer(run(args));
}

void tinyfd_beep() {
    ErrnoGuard keepErrno;
    if (::isatty(2) == 1 && retryEintr([] { return ::write(2, "\a", 1); }) < 0) return;
}

void setDialogProgram(qv::String const& path) {
    ProgramHook& h = hook();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.path = path;
}

} // namespace qv::impl
