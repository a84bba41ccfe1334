// Real zenity dialogs on a private Xvfb display, answered with xdotool key
// presses: the argument vector and the answer parsing against zenity itself.
// Skipped, with the reason, where Xvfb, zenity or xdotool is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_test_support.h"
#include "qv/fs.h"
#include "qv/os.h"

extern char** environ;

namespace os = qv::os;
using qv::String;

namespace {

std::string str(String const& s) { return std::string(s.buf(), s.len()); }

// The program's path in PATH, or "".
std::string findProgram(std::string const& name) {
    char const* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string const candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's stdout (or fd 3 for Xvfb), read end
};

// Starts argv with stdout, or with fd `outFd`, into a pipe; stderr to /dev/null.
Child spawn(std::vector<std::string> const& args, int outFd) {
    Child c;
    int fds[2];
    if (::pipe(fds) != 0) return c;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    std::vector<char*> argv;
    for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], outFd);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int const err = ::posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        c.pid = -1;
        return c;
    }
    c.out = fds[0];
    return c;
}

// Reads fd to its end, or until `seconds` pass without data.
std::string readAll(int fd, int seconds, bool untilNewline) {
    std::string out;
    char buf[256];
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, seconds * 1000) <= 0) break;
        ssize_t const n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (untilNewline && out.find('\n') != std::string::npos) break;
    }
    return out;
}

// Runs a program to its end: its exit code and stdout.
int runProgram(std::vector<std::string> const& args, std::string* out = nullptr) {
    Child c = spawn(args, 1);
    if (c.pid < 0) return -1;
    std::string const text = readAll(c.out, 30, false);
    ::close(c.out);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Zenity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xvfb = findProgram("Xvfb");
        s_xdotool = findProgram("xdotool");
        s_zenity = findProgram("zenity");
        std::string const& zenity = s_zenity;
        if (s_xvfb.empty() || s_xdotool.empty() || zenity.empty()) {
            s_skip = std::string("needs Xvfb, zenity and xdotool in PATH; missing:") +
                     (s_xvfb.empty() ? " Xvfb" : "") + (zenity.empty() ? " zenity" : "") +
                     (s_xdotool.empty() ? " xdotool" : "");
            return;
        }
        // Xvfb picks a free display number and writes it to fd 3 once ready.
        s_server = spawn({s_xvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, 3);
        std::string const number = s_server.pid > 0 ? readAll(s_server.out, 30, true) : "";
        if (number.empty() || number.find('\n') == std::string::npos) {
            s_skip = "Xvfb did not report a display";
            return;
        }
        std::string const display = ":" + number.substr(0, number.find('\n'));
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus to wait for
    }

    static void TearDownTestSuite() {
        if (s_server.pid > 0) {
            ::kill(s_server.pid, SIGTERM);
            int status;
            while (::waitpid(s_server.pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(s_server.out);
            s_server = Child();
        }
        ::unsetenv("DISPLAY");
    }

    void SetUp() override {
        if (!s_skip.empty()) {
            std::printf("skipped: %s\n", s_skip.c_str());
            GTEST_SKIP() << s_skip;
        }
        ASSERT_FALSE(m_dir.path().empty());
        // zenity runs here, so a caller text run by a shell would leave MARK.
        ASSERT_NE(::getcwd(m_cwd, sizeof m_cwd), nullptr);
        ASSERT_EQ(::chdir(m_dir.path().c_str()), 0);
    }

    void TearDown() override {
        if (!s_skip.empty()) return;
        EXPECT_FALSE(qvtest::exists(m_dir / "MARK")) << "a caller text was executed";
        EXPECT_EQ(::chdir(m_cwd), 0);
    }

    // Runs dialog on a thread, waits for the window whose title contains
    // `name`, focuses it and presses keys (or types text) in order.
    void answer(std::function<void()> dialog, std::string const& name,
                std::vector<std::vector<std::string>> const& steps) {
        std::thread shown(dialog);
        std::string window;
        for (int i = 0; i < 300 && window.empty(); ++i) {
            std::string out;
            // Only mapped windows: an unmapped one cannot take the focus.
            runProgram({s_xdotool, "search", "--onlyvisible", "--name", name}, &out);
            window = out.substr(0, out.find('\n'));
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(window.empty()) << "no window named " << name;
        if (!window.empty()) {
            // A loaded machine may map the window a little later than it is found.
            int focused = -1;
            for (int i = 0; i < 50 && focused != 0; ++i) {
                focused = runProgram({s_xdotool, "windowfocus", "--sync", window});
                if (focused != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_EQ(focused, 0);
            for (auto const& step : steps) {
                std::vector<std::string> args{s_xdotool};
                args.insert(args.end(), step.begin(), step.end());
                EXPECT_EQ(runProgram(args), 0);
            }
        }
        shown.join();
    }

    // The height of the window that dialog shows, named `name`; the window
    // is then closed with Escape. -1 when no window appears.
    int shownHeight(std::function<void()> dialog, std::string const& name) {
        std::thread shown(dialog);
        std::string window;
        for (int i = 0; i < 300 && window.empty(); ++i) {
            std::string out;
            runProgram({s_xdotool, "search", "--onlyvisible", "--name", name}, &out);
            window = out.substr(0, out.find('\n'));
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        int height = -1;
        if (!window.empty()) {
            std::string geometry;
            runProgram({s_xdotool, "getwindowgeometry", "--shell", window}, &geometry);
            std::size_t const at = geometry.find("HEIGHT=");
            if (at != std::string::npos) height = std::atoi(geometry.c_str() + at + 7);
            for (int i = 0; i < 50 && runProgram({s_xdotool, "windowfocus", "--sync", window}) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            runProgram({s_xdotool, "key", "Escape"});
        }
        shown.join();
        return height;
    }

    static std::string title(std::string const& name) {
        return "-" + name + " 'a' \"b\" $(touch MARK) `touch MARK`";
    }

    static inline std::string s_xvfb, s_xdotool, s_zenity, s_skip;
    static inline Child s_server;
    qvtest::TempDir m_dir;
    char m_cwd[4096] = {};
};

std::vector<std::string> key(std::string const& k) { return {"key", k}; }

TEST_F(Zenity, InfoBoxClosesOnReturn) {
    std::string const t = title("qv-zenity-info");
    bool done = false;
    answer(
        [&] {
            os::infoBox(String(t.c_str()), String("-m 'q' \"x\" $(touch MARK) a\\b"));
            done = true;
        },
        "qv-zenity-info", {key("Return")});
    EXPECT_TRUE(done);
}

TEST_F(Zenity, YesNoCancelBox) {
    struct Case {
        char const* name;
        std::vector<std::vector<std::string>> keys;
        bool result;
        bool cancelled;
    } const cases[] = {
        {"qv-zenity-yes", {key("Return")}, true, false},
        {"qv-zenity-no", {key("Tab"), key("Return")}, false, false},
        {"qv-zenity-cancel", {key("Tab"), key("Tab"), key("Return")}, false, true},
        {"qv-zenity-escape", {key("Escape")}, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const t = title(c.name);
        bool result = !c.result;
        bool cancelled = !c.cancelled;
        answer(
            [&] {
                result = os::yesNoCancelBox(String(t.c_str()), String("-m $(touch MARK)"), true, &cancelled);
            },
            c.name, c.keys);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(cancelled, c.cancelled);
    }
}

TEST_F(Zenity, TwoButtonBoxesConfirmTheirDefault) {
    for (bool defaultButton : {true, false}) {
        SCOPED_TRACE(defaultButton);
        std::string const t = title("qv-zenity-two");
        bool result = !defaultButton;
        answer([&] { result = os::yesNoBox(String(t.c_str()), String("m"), defaultButton); }, "qv-zenity-two",
               {key("Return")});
        EXPECT_EQ(result, defaultButton) << "yesNoBox";
        result = !defaultButton;
        answer([&] { result = os::okCancelBox(String(t.c_str()), String("m"), defaultButton); },
               "qv-zenity-two", {key("Return")});
        EXPECT_EQ(result, defaultButton) << "okCancelBox";
    }
}

TEST_F(Zenity, FileDialogsConfirmTheDefaultPath) {
    std::string const file = m_dir / "-pick 'me' $(touch MARK).png";
    qvtest::writeFile(file, "x");
    std::string const t = title("qv-zenity-file");
    std::string chosen;
    answer(
        [&] {
            chosen = str(qv::fs::browseFile(String(t.c_str()), String(file.c_str()), String("Images"),
                                            qv::StringVector{String("png")}));
        },
        "qv-zenity-file", {key("Return")});
    EXPECT_EQ(chosen, file);
    answer([&] { chosen = str(qv::fs::browseDir(String(t.c_str()), String((m_dir.path() + "/").c_str()))); },
           "qv-zenity-file", {key("Return")});
    EXPECT_EQ(chosen, m_dir.path());
}

TEST_F(Zenity, InputBox) {
    std::string const given = "-d 'q' \"x\" $(touch MARK) a\\b_c";
    struct Case {
        char const* name;
        std::vector<std::vector<std::string>> keys;
        std::string result;
    } const cases[] = {
        {"qv-zenity-default", {key("Return")}, given},
        {"qv-zenity-typed",
         {key("ctrl+a"), {"type", "--delay", "20", "typed -x"}, key("Return")},
         "typed -x"},
        {"qv-zenity-emptied", {key("ctrl+a"), key("BackSpace"), key("Return")}, ""},
        {"qv-zenity-escape", {key("Escape")}, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const t = title(c.name);
        std::string result = "unset";
        answer(
            [&] {
                result = str(os::inputBox(String(t.c_str()), String("-m a\\b_c"), String(given.c_str())));
            },
            c.name, c.keys);
        EXPECT_EQ(result, c.result);
    }
}

// A message text reaches the label as given: under --no-markup zenity shows a
// backslash sequence as its characters, so a backslash and "n" add no line,
// while the same text without --no-markup would. The entry's label unescapes,
// and the text the layer doubled for it shows as given too. Each row's
// control (zenity run directly on the raw text) shows the row can see the
// difference.
TEST_F(Zenity, BackslashSequencesShowAsTheirCharacters) {
    std::string const lines = "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8";
    struct Case {
        char const* name;
        std::function<void(std::string const&, std::string const&)> box;
        char const* kind;
    } const cases[] = {
        {"qv-zenity-msg",
         [](std::string const& t, std::string const& m) {
             os::infoBox(String(t.c_str()), String(m.c_str()));
         },
         "--info"},
        {"qv-zenity-entry",
         [](std::string const& t, std::string const& m) {
             os::inputBox(String(t.c_str()), String(m.c_str()), String());
         },
         "--entry"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const t = title(c.name);
        int const oneLine = shownHeight([&] { c.box(t, "1"); }, c.name);
        int const sequences = shownHeight([&] { c.box(t, lines); }, c.name);
        int const unescaped = shownHeight(
            [&] {
                runProgram({s_zenity, c.kind, "--title=" + t, "--text=" + lines});
            },
            c.name);
        ASSERT_GT(oneLine, 0);
        EXPECT_EQ(sequences, oneLine) << "a backslash sequence became a line break";
        EXPECT_GT(unescaped, oneLine) << "the control shows no line breaks";
    }
}

} // namespace
