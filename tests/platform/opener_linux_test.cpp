#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os_test_support.h"
#include "platform/process_impl.h"
#include "qv/os.h"
#include "qv/path.h"

namespace os = qv::os;
using qvtest::str;

namespace {

// Saves a variable and puts it back.
class SavedVar {
public:
    explicit SavedVar(char const* name) : m_name(name) {
        char const* v = std::getenv(name);
        m_had = v != nullptr;
        m_value = v ? v : "";
    }
    ~SavedVar() {
        if (m_had)
            ::setenv(m_name, m_value.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    SavedVar(SavedVar const&) = delete;
    SavedVar& operator=(SavedVar const&) = delete;

private:
    char const* m_name;
    std::string m_value;
    bool m_had;
};

void setOrUnset(char const* name, char const* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

// A fake opener that writes its argument count and arguments, each ended by
// a NUL, to $QV_OPENER_OUT/args.
class Opener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        std::string const script = m_dir.file("fake-open");
        ASSERT_TRUE(qvtest::writeFile(
            script, "#!/bin/sh\n"
                    "out=\"$QV_OPENER_OUT/args\"\n"
                    "{ printf '%s\\000' \"$#\"; for a in \"$@\"; do printf '%s\\000' \"$a\"; "
                    "done; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n"));
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        qv::impl::setOpenerProgram(qv::String(script.c_str()));
        ::setenv("QV_OPENER_OUT", m_dir.path().c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        qv::impl::setOpenerProgram(qv::String());
        ::unsetenv("QV_OPENER_OUT");
        EXPECT_TRUE(qvtest::eventually([] {
            qv::impl::reapTrackedChildren();
            return qvtest::childrenOfThisProcess().empty();
        }));
    }
    // Opens text and checks what every call promises: true, the second
    // argument untouched, no log line, the record as it was.
    void open(std::string const& text) {
        qvtest::setSentinel();
        m_log.clear();
        qv::String unused("keep me");
        EXPECT_TRUE(os::openPath(qv::String(text.c_str()), unused));
        EXPECT_EQ(str(unused), "keep me");
        EXPECT_TRUE(m_log.lines().empty());
        qvtest::expectSentinel();
    }
    // The arguments the fake opener got, after waiting for it.
    std::vector<std::string> received() {
        std::string const file = m_dir.file("args");
        EXPECT_TRUE(qvtest::eventually([&] { return ::access(file.c_str(), F_OK) == 0; }));
        std::string const bytes = qvtest::readFile(file);
        ::unlink(file.c_str());
        return qvtest::splitNul(bytes);
    }

    SavedVar m_display{"DISPLAY"};
    SavedVar m_wayland{"WAYLAND_DISPLAY"};
    qvtest::TempDir m_dir;
    qvtest::LogLines m_log;
};

TEST_F(Opener, OneArgumentByteForByteWithoutAShell) {
    std::string const pwned = m_dir.file("pwned");
    struct Row {
        std::string text;
        std::string arrives;
    };
    Row const rows[] = {
        {"http://host\\a\\b?q='x y'&r=\"$(touch " + pwned + ")\"",
         "http://host/a/b?q='x y'&r=\"$(touch " + pwned + ")\""},
        {"file:///C:\\dir\\f.txt", "file:///C:/dir/f.txt"},
        {"/a//b\\c d", "/a/b/c d"},
        {"-rf it's \"q\" $(touch " + pwned + ") `x`;|&.txt",
         str(qv::Path::normalize(qv::String(("-rf it's \"q\" $(touch " + pwned + ") `x`;|&.txt").c_str())))},
        {"--help", "--help"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.text);
        open(r.text);
        std::vector<std::string> const got = received();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], "1");
        EXPECT_EQ(got[1], r.arrives);
    }
    EXPECT_NE(::access(pwned.c_str(), F_OK), 0);
}

TEST_F(Opener, NeedsADisplay) {
    struct Row {
        char const* display;
        char const* wayland;
        bool runs;
    };
    Row const rows[] = {
        {nullptr, nullptr, false},    {"", "", false},  {"", nullptr, false},
        {nullptr, "wayland-0", true}, {":1", "", true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(r.display ? r.display : "(unset)") + " / " +
                     (r.wayland ? r.wayland : "(unset)"));
        setOrUnset("DISPLAY", r.display);
        setOrUnset("WAYLAND_DISPLAY", r.wayland);
        open("/some/file");
        if (r.runs) {
            std::vector<std::string> const got = received();
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[1], "/some/file");
        } else {
            // The start is synchronous: no child now means none was started.
            EXPECT_TRUE(qvtest::childrenOfThisProcess().empty());
        }
        EXPECT_TRUE(qvtest::eventually([] {
            qv::impl::reapTrackedChildren();
            return qvtest::childrenOfThisProcess().empty();
        }));
    }
}

TEST_F(Opener, AMissingOpenerIsIgnored) {
    qv::impl::setOpenerProgram(qv::String(m_dir.file("no-such-opener").c_str()));
    open("/some/file");
    EXPECT_TRUE(qvtest::childrenOfThisProcess().empty());
}

} // namespace
