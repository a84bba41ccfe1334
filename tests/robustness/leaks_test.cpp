// The failing paths of every module, run many times: afterwards the process
// holds as many descriptors as before and no more unreaped children than the
// one most recent child started without waiting. Its own program: it changes
// the environment (DISPLAY) and points the dialog and opener layers at a fake
// program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dialog_layer.h"
#include "platform/process_impl.h"
#include "qv/file.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/os.h"
#include "qv/path.h"
#include "support/fault.h"

namespace {

constexpr int kRounds = 100;

void spit(std::string const& path, std::string const& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class Leaks : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qv-leaks-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // Every failure below logs; a subscriber keeps the lines off the
        // console.
        qv::flushStartupMessages();
        qv::subscribeLog(this, [](void*, qv::LogType, char const*) {});
        for (char const* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            char const* old = std::getenv(v);
            m_saved.emplace_back(v, old ? std::string(old) : std::string("\x01"));
        }
        // The fake dialog and opener: answers, consumes nothing, exits 1.
        m_fake = m_dir + "/fake.sh";
        spit(m_fake, "#!/bin/sh\necho cancelled-by-fake\nexit 1\n");
        ASSERT_EQ(::chmod(m_fake.c_str(), 0755), 0);
        spit(m_dir + "/file", "a file in the way");
        spit(m_dir + "/not-a-zip.zip", std::string(100, 'x'));
        // An input that is no regular file, private to the test.
        ASSERT_EQ(::mkfifo((m_dir + "/pipe").c_str(), 0600), 0);
    }
    void TearDown() override {
        qv::impl::setDialogProgram("");
        qv::impl::setOpenerProgram("");
        for (auto const& kv : m_saved) {
            if (kv.second == "\x01") {
                ::unsetenv(kv.first.c_str());
            } else {
                ::setenv(kv.first.c_str(), kv.second.c_str(), 1);
            }
        }
        qv::unsubscribeLog(this);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // One round over the failing paths of every module.
    void failEverywhere(int round) {
        std::string const d = m_dir;
        std::string const inFile = d + "/file/below";
        // Data files.
        qv::File f;
        EXPECT_FALSE(f.open((d + "/missing.qv").c_str(), qv::File::Mode::Read, qv::File::Format::Binary));
        EXPECT_FALSE(f.open(inFile.c_str(), qv::File::Mode::Write, qv::File::Format::Text));
        EXPECT_FALSE(f.open(d.c_str(), qv::File::Mode::Read, qv::File::Format::Text));
        EXPECT_EQ(qv::fs::Fopen((d + "/missing").c_str(), "rb"), nullptr);
        // Archives.
        EXPECT_TRUE(qv::fs::readZip((d + "/missing.zip").c_str(), (d + "/o").c_str()).empty());
        EXPECT_TRUE(qv::fs::readZip((d + "/not-a-zip.zip").c_str(), (d + "/o").c_str()).empty());
        EXPECT_FALSE(qv::fs::writeZip((inFile + ".zip").c_str(), {(d + "/file").c_str()}));
        EXPECT_FALSE(
            qv::fs::writeZip((d + "/w.zip").c_str(), {(d + "/missing").c_str(), (d + "/pipe").c_str()}));
        // Directories and files.
        EXPECT_FALSE(qv::fs::mkDir((inFile + "/x").c_str()));
        EXPECT_FALSE(qv::fs::rmDir((d + "/file").c_str()));
        EXPECT_FALSE(qv::fs::rmDir(d.c_str()));
        EXPECT_TRUE(qv::fs::listFiles((d + "/missing").c_str(), {"txt"}).empty());
        EXPECT_TRUE(qv::fs::listDirs((d + "/missing").c_str()).empty());
        EXPECT_FALSE(qv::fs::copyFile((d + "/missing").c_str(), (d + "/copy").c_str()));
        EXPECT_FALSE(qv::fs::copyFile((d + "/file").c_str(), (inFile + "/copy").c_str()));
        EXPECT_FALSE(qv::fs::moveFile((d + "/missing").c_str(), (d + "/moved").c_str()));
        // Processes: a program that cannot start, children started without
        // waiting, and the opener.
        EXPECT_NE(qv::os::execV((d + "/missing").c_str(), {}, true, {}), 0);
        EXPECT_NE(qv::os::execV(d.c_str(), {}, false, {}), 0);
        EXPECT_EQ(qv::os::execV("/bin/true", {}, false, {}), 0);
        qv::String unused;
        EXPECT_TRUE(qv::os::openPath((d + "/file").c_str(), unused));
        EXPECT_TRUE(qv::os::dlOpen((d + "/file").c_str(), {}) == nullptr);
        // Dialogs: headless on even rounds, through the fake program on odd ones.
        if (round % 2) {
            ::setenv("DISPLAY", ":99", 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        ::unsetenv("WAYLAND_DISPLAY");
        qv::impl::setDialogProgram(m_fake.c_str());
        qv::impl::setOpenerProgram(m_fake.c_str());
        qv::os::infoBox("t", "m");
        qv::os::errorBox("t", "m");
        EXPECT_FALSE(qv::os::yesNoBox("t", "m", true));
        bool cancelled = false;
        EXPECT_FALSE(qv::os::questionBox("t", "m", qv::os::DialogType::YesNoCancel, true, &cancelled));
        EXPECT_TRUE(qv::os::inputBox("t", "m", "d").isEmpty());
        qv::math::RgbT<double> const colour{{0.25, 0.5, 0.75}};
        qv::math::RgbT<double> const chosen = qv::os::chooseColor("t", colour);
        EXPECT_TRUE(chosen[0] == colour[0] && chosen[1] == colour[1] && chosen[2] == colour[2]);
        EXPECT_TRUE(qv::fs::browseFile("t", d.c_str(), "Images", {"png"}).isEmpty());
        qv::StringVector const files = qv::fs::browseFiles("t", d.c_str(), "Images", {"png"});
        EXPECT_TRUE(files.size() == 1 && files[0].isEmpty()); // a cancel
        EXPECT_TRUE(qv::fs::saveFile("t", (d + "/out.png").c_str(), "Images", {"png"}).isEmpty());
        EXPECT_TRUE(qv::fs::browseDir("t", d.c_str()).isEmpty());
    }

    std::string m_dir;
    std::string m_fake;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(Leaks, FailingPathsLeaveNoDescriptorOrChildBehind) {
    // One round first, so that what is opened once for good (a log stream,
    // the loader's own files) is already open when counting starts.
    failEverywhere(1);
    int const fds = qvtest::countOpenFds();
    ASSERT_GT(fds, 0);
    for (int r = 0; r < kRounds; ++r) failEverywhere(r);
    EXPECT_EQ(qvtest::countOpenFds(), fds);
    // The most recent child started without waiting may linger until the
    // next start; the opener's children are reaped the same way.
    EXPECT_LE(qvtest::countZombieChildren(), 2);
    EXPECT_EQ(qv::os::execV("/bin/true", {}, true, {}), 0);
    for (int i = 0; i < 100 && qvtest::countZombieChildren() > 0; ++i) {
        ::usleep(10000);
        qv::os::execV("/bin/true", {}, true, {});
    }
    EXPECT_EQ(qvtest::countZombieChildren(), 0);
}

} // namespace
