/*
 * Loads a probe library through os::dlOpen, os::dlSym and os::dlClose and checks each outcome
 * against what the C library's own loader calls return. The fixture copies the library into a
 * temporary directory for every test, so a bare name can only be found there through a search
 * entry. Besides the handle, most tests check the error record the call leaves, and several also
 * check that PATH did not change. A sentinel record is planted beforehand, which tells a call that
 * writes no record from one that writes an empty success.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/os_test_support.h"
#include "qv/current_error.h"
#include "qv/os.h"

namespace os = qv::os;
using qvtest::expectRecord;
using qvtest::expectSentinel;
using qvtest::setSentinel;
using qvtest::str;
using qvtest::strings;

namespace {

std::string realPath(std::string const& p) {
    char buf[PATH_MAX];
    // realpath fails on a path that does not exist, and the result is then empty.
    return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// The loader's own text for loading name, as the record keeps it (trimmed).
std::string loaderTextFor(std::string const& name) {
    ::dlerror();
    // dlerror hands out a pending text once and then forgets it. The call before this one drops
    // any older error, so the text read below belongs to this attempt alone.
    void* h = ::dlopen(name.c_str(), RTLD_LAZY);
    if (h != nullptr) {
        ::dlclose(h);
        return "";
    }
    char const* t = ::dlerror();
    return qvtest::str(qv::String(t).trim(true, true));
}

// A copy of the probe library under a name no loader search finds.
class DynLib : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        std::string const src = QV_TEST_PROBE_LIB;
        // The process id keeps parallel runs apart, and the suffix is taken from the last dot, so
        // a source ending in "probe.so" gives ".so". The source path must contain a dot, since
        // substr throws on npos.
        m_name = "libqv-dl-probe-" + std::to_string(::getpid()) + src.substr(src.rfind('.'));
        ASSERT_TRUE(qvtest::writeFile(m_dir.file(m_name), qvtest::readFile(src)));
        ASSERT_TRUE(qvtest::writeFile(m_dir.file("notes.txt"), "x"));
        char const* path = std::getenv("PATH");
        // An unset PATH and an empty one both give an empty m_path, so this flag is what lets
        // TearDown restore the right one of the two.
        m_hadPath = path != nullptr;
        m_path = path ? path : "";
        setSentinel();
    }
    void TearDown() override {
        if (m_hadPath)
            ::setenv("PATH", m_path.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    void expectPathUnchanged() {
        char const* now = std::getenv("PATH");
        ASSERT_EQ(now != nullptr, m_hadPath);
        if (now) {
            EXPECT_EQ(std::string(now), m_path);
        }
    }
    // The file the probe symbol of handle comes from.
    static std::string symbolFile(void* handle) {
        // Resolving the symbol and asking dladdr for its file shows which copy was really loaded,
        // which the handle alone cannot tell. Callers compare with realPath on both sides, because
        // the temporary directory may be reached through a symbolic link.
        void* sym = os::dlSym(qv::String("qv_probe_answer"), handle);
        if (sym == nullptr) return "";
        Dl_info info{};
        return ::dladdr(sym, &info) != 0 && info.dli_fname ? realPath(info.dli_fname) : "";
    }

    qvtest::TempDir m_dir;
    std::string m_name;
    std::string m_path;
    bool m_hadPath = false;
};

TEST_F(DynLib, LoadsByBareNameThroughSearchEntries) {
    std::string const expected = realPath(m_dir.file(m_name));
    struct Row {
        char const* what;
        std::string entry;
    };
    // The last row names a plain file: the directory that holds it is searched, and the entry does
    // not count as missing.
    Row const rows[] = {
        {"directory", m_dir.path()},
        {"directory with a slash", m_dir.path() + "/"},
        {"file in the directory", m_dir.file("notes.txt")},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        setSentinel();
        // A stale errno is planted so that a success which merely copied errno would record ENOENT
        // instead of 0.
        errno = ENOENT;
        void* h = os::dlOpen(qv::String(m_name.c_str()), strings({r.entry}));
        ASSERT_NE(h, nullptr);
        expectRecord(0, "dlOpen", "");
        expectPathUnchanged();
        EXPECT_EQ(symbolFile(h), expected);
        // Without this close the library would still be loaded when the next row runs, and that
        // row would prove less about its own entry.
        EXPECT_TRUE(os::dlClose(h));
        expectRecord(0, "dlClose", "");
    }
}

TEST_F(DynLib, WithoutTheSearchEntryTheBareNameIsNotFound) {
    EXPECT_EQ(os::dlOpen(qv::String(m_name.c_str()), qv::StringVector()), nullptr);
    // The expected text comes from the loader itself, so the test does not depend on the wording
    // of one C library.
    expectRecord(0, "dlOpen", loaderTextFor(m_name));
}

TEST_F(DynLib, MissingEntriesAreNamedAfterTheLoaderText) {
    std::string const a = m_dir.file("missing-a"), b = m_dir.file("missing b");
    // A success: the message opens with the list.
    void* h = os::dlOpen(qv::String(m_name.c_str()), strings({a, m_dir.path(), b}));
    ASSERT_NE(h, nullptr);
    // Only the two missing entries are listed, in the order given and joined by a bare comma; the
    // existing directory between them is left out.
    expectRecord(0, "dlOpen", "dlOpen search dirs not found: " + a + "," + b);
    os::dlClose(h);
    // A failure: the loader text, then the list.
    std::string const none = "libqv-no-such-probe.so";
    EXPECT_EQ(os::dlOpen(qv::String(none.c_str()), strings({a})), nullptr);
    expectRecord(0, "dlOpen", loaderTextFor(none) + " dlOpen search dirs not found: " + a);
    expectPathUnchanged();
}

TEST_F(DynLib, AFileThatWillNotLoadExplainsTheFailure) {
    // The loader text of the broken candidate names it; the bare name's
    // fallback search would only say "not found".
    std::string const broken = "libqv-broken-probe.so";
    ASSERT_TRUE(qvtest::writeFile(m_dir.file(broken), "not a library"));
    EXPECT_EQ(os::dlOpen(qv::String(broken.c_str()), strings({m_dir.path()})), nullptr);
    // The loader text holds the full path of the candidate with its directory resolved, so the
    // expected path has to be built from realPath too.
    std::string const candidate = realPath(m_dir.path()) + "/" + broken;
    expectRecord(0, "dlOpen", loaderTextFor(candidate));
    EXPECT_NE(str(os::currentErrorMessage()).find(candidate), std::string::npos);
}

TEST_F(DynLib, ANameWithASlashIsLoadedAsGiven) {
    std::string const full = m_dir.file(m_name);
    void* h = os::dlOpen(qv::String(full.c_str()), strings({m_dir.file("missing")}));
    ASSERT_NE(h, nullptr);
    // The name needs no search here, yet the missing entry is still reported.
    expectRecord(0, "dlOpen", "dlOpen search dirs not found: " + m_dir.file("missing"));
    EXPECT_EQ(symbolFile(h), realPath(full));
    os::dlClose(h);
}

TEST_F(DynLib, PathIsNeverTouched) {
    for (char const* value : {"", "/qv/a;/qv/b", "/usr/bin"}) {
        SCOPED_TRACE(value);
        ::setenv("PATH", value, 1);
        void* h = os::dlOpen(qv::String(m_name.c_str()), strings({m_dir.path(), m_dir.file("missing")}));
        ASSERT_NE(h, nullptr);
        char const* now = std::getenv("PATH");
        ASSERT_NE(now, nullptr); // "" stays set
        EXPECT_STREQ(now, value);
        os::dlClose(h);
    }
}

TEST_F(DynLib, EmptyNameGivesTheMainProgram) {
    void* h = os::dlOpen(qv::String(), strings({m_dir.file("missing")}));
    // The loader returns the same handle for the main program each time, so the two pointers can
    // be compared directly.
    EXPECT_EQ(h, ::dlopen(nullptr, RTLD_LAZY | RTLD_GLOBAL));
    expectSentinel();
    expectPathUnchanged();
}

TEST_F(DynLib, SuccessfulSystemLoadRecordsZero) {
    // The loader probes its search path first; those misses leave errno set.
    void* h = os::dlOpen(qv::String("libz.so.1"), qv::StringVector());
    if (h == nullptr) GTEST_SKIP() << "no libz.so.1 here";
    expectRecord(0, "dlOpen", "");
    void* sym = os::dlSym(qv::String("zlibVersion"), h);
    EXPECT_NE(sym, nullptr);
    EXPECT_EQ(sym, ::dlsym(h, "zlibVersion"));
    expectRecord(0, "dlSym", "");
    os::dlClose(h);
}

TEST_F(DynLib, SymbolLookups) {
    void* h = os::dlOpen(qv::String(m_name.c_str()), strings({m_dir.path()}));
    ASSERT_NE(h, nullptr);
    // A null handle searches every loaded image (the probe is global).
    void* sym = os::dlSym(qv::String("qv_probe_answer"), nullptr);
    ASSERT_NE(sym, nullptr);
    // Equal addresses show that the search over all images found the symbol of this very copy.
    EXPECT_EQ(sym, ::dlsym(h, "qv_probe_answer"));
    EXPECT_EQ(reinterpret_cast<int (*)()>(sym)(), 42);
    expectRecord(0, "dlSym", "");

    // A missing symbol: null, code 0 and the loader's text alone.
    EXPECT_EQ(os::dlSym(qv::String("qv_probe_missing"), h), nullptr);
    ::dlerror();
    ::dlsym(h, "qv_probe_missing");
    // Read right after the direct dlsym and copied below, because a later loader call may replace
    // the text.
    char const* text = ::dlerror();
    expectRecord(0, "dlSym", text ? str(qv::String(text).trim(true, true)) : "");

    // A pending loader error from elsewhere is not this lookup's.
    EXPECT_EQ(::dlopen("/nonexistent/qv-no-such.so", RTLD_NOW), nullptr);
    EXPECT_NE(os::dlSym(qv::String("qv_probe_answer"), h), nullptr);
    expectRecord(0, "dlSym", "");
    EXPECT_TRUE(os::dlClose(h));
}

TEST_F(DynLib, CloseOfNoLibrary) {
    EXPECT_TRUE(os::dlClose(nullptr));
    expectSentinel();
    // With glibc RTLD_DEFAULT is itself a null pointer; elsewhere it can be a distinct value, and
    // there too it names no library to close.
    EXPECT_TRUE(os::dlClose(RTLD_DEFAULT));
    expectSentinel();
}

} // namespace
