// The well-known directories. Its own program: it changes the working
// directory and the environment (both restored after each case).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs_test_support.h"
#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace fs = qv::fs;
using qv::String;
using qvtest::g_lines;
using qvtest::isDirectory;
using qvtest::Line;
using qvtest::removeTree;
using qvtest::S;
using qvtest::str;
using qvtest::warning;

namespace {

// No pointer reaches a bool flag.
template <class A>
auto userDirTakes(A a) -> decltype(fs::zeltoUserDir(a), true) {
    return true;
}
template <class A>
auto helpPathTakes(A a) -> decltype(fs::zeltoNodeHelpPath(a), true) {
    return true;
}
// The String reference comes from std::declval inside an unevaluated decltype, so asking the
// question looks up and makes no directory.
template <class A>
auto getterTakes(A a) -> decltype(fs::getZeltoConfigDir(std::declval<String&>(), a), true) {
    return true;
}
// A C variadic overload ranks below a template that survives substitution. These three are
// therefore chosen just when the decltype above cannot be formed, that is, when a call to qv::fs
// with that argument type would not compile.
bool userDirTakes(...) { return false; }
bool helpPathTakes(...) { return false; }
bool getterTakes(...) { return false; }

// Pointers convert to bool implicitly, so with a plain bool parameter zeltoUserDir("yes") would
// compile and mean true. The false answers below show that such calls are refused at compile time.
TEST(FsDirsInterface, FlagsTakeNoPointer) {
    EXPECT_TRUE(userDirTakes(true));
    EXPECT_FALSE(userDirTakes("yes"));
    // The null has a pointer type on purpose: a bare nullptr would be deduced as std::nullptr_t,
    // which does not convert to bool implicitly in the first place.
    EXPECT_FALSE(userDirTakes(static_cast<int const*>(nullptr)));
    EXPECT_TRUE(helpPathTakes(false));
    EXPECT_FALSE(helpPathTakes("url"));
    EXPECT_TRUE(getterTakes(true));
    EXPECT_FALSE(getterTakes("create"));
}

// Gives "" for a path that does not resolve, so a caller that depends on the result must test for
// empty, as SetUp does. free accepts the null of that case.
std::string realPath(std::string const& p) {
    char* r = ::realpath(p.c_str(), nullptr);
    std::string out = r ? r : "";
    std::free(r);
    return out;
}

// The stream's destructor flushes and closes the file, so the bytes are visible to whatever the
// caller runs next.
void writeFile(std::string const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Keeps "unset" (nullopt) apart from "set but empty" (""), which setOrUnset needs to put the
// environment back as it was. The value is copied, since a later setenv or unsetenv may invalidate
// the pointer that getenv gave.
std::optional<std::string> getenvOpt(char const* name) {
    char const* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void setOrUnset(char const* name, std::optional<std::string> const& v) {
    if (v)
        ::setenv(name, v->c_str(), 1);
    else
        ::unsetenv(name);
}

// Puts a case into a new directory T that is also the working directory, with HOME at T/home and
// ZELTO_USER_DIR unset. The per-user tree thus lands inside T and not in the real home directory.
// Working directory and environment belong to the whole process, so cases must not run side by
// side in one process.
class FsDirs : public qvtest::LogCaptureTest {
protected:
    void SetUp() override {
        // Saved before the first ASSERT that could leave SetUp early, because GoogleTest calls
        // TearDown even after SetUp has failed.
        for (char const* n : kVars) m_saved.emplace_back(n, getenvOpt(n));
        char buf[PATH_MAX];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        m_cwd = buf;
        // mkdtemp writes the final name over the X characters, so it needs this writable string.
        std::string tmpl = "/tmp/qv-fs-dirs-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // Made canonical because the cases compare T as text with resolved paths; if /tmp were
        // itself a link, the unresolved name would not match.
        T = realPath(tmpl);
        ASSERT_FALSE(T.empty());
        ASSERT_EQ(::chdir(T.c_str()), 0);
        ASSERT_EQ(::mkdir((T + "/home").c_str(), 0777), 0);
        ::setenv("HOME", (T + "/home").c_str(), 1);
        ::unsetenv("ZELTO_USER_DIR");
        fresh();
    }
    // The process leaves T before T is removed. If it stayed, its working directory would be gone
    // and getcwd in the next SetUp would fail.
    void TearDown() override {
        for (auto const& [name, value] : m_saved) setOrUnset(name, value);
        (void)::chdir(m_cwd.c_str());
        removeTree(T);
    }

    // The variables that are put back after a case. A case that changes another one must add it
    // here, or the change reaches the cases after it. TMPDIR is saved, but SetUp leaves it as
    // inherited.
    static constexpr char const* kVars[] = {"HOME", "TMPDIR", "ZELTO_USER_DIR"};
    std::vector<std::pair<char const*, std::optional<std::string>>> m_saved;
    std::string m_cwd;
    std::string T;
};

// ---- the executable

std::vector<std::string> runHelper(std::string const& exe, char const* arg = "") {
    // Returns the program's standard output, one element per line without the newline. A failed
    // popen, a nonzero exit and death by a signal all give an empty list, so the callers' check
    // for seven lines covers these as well.
    std::vector<std::string> lines;
    // The shell sees the path in single quotes, so blanks in it are harmless, but it must not
    // contain a single quote. The argument is passed unquoted.
    FILE* p = ::popen(("'" + exe + "' " + arg).c_str(), "r");
    if (!p) return lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string l = buf;
        if (!l.empty() && l.back() == '\n') l.pop_back();
        lines.push_back(l);
    }
    int const status = ::pclose(p);
    // pclose gives a wait status, not an exit code. Output from a run that ended badly is dropped,
    // so that no case compares half of it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lines.clear();
    return lines;
}

// The helper's path comes from the build as a macro. The cases read its seven lines by index: 0 is
// the executable's path, 1 to 3 are a number, a caller name and a message from the error record, 4
// is the executable's directory, and 5 and 6 are the two directories that depend on a bundle.
std::string const kHelper = QV_TEST_FS_DIRS_HELPER;

void copyHelper(std::string const& to) {
    {
        // The inner block closes the copy before it is run: Linux refuses to execute a file that
        // is still open for writing (ETXTBSY).
        std::ifstream in(kHelper, std::ios::binary);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    // A file made by ofstream has no execute bit. A failed ASSERT here returns from copyHelper
    // alone, and the calling case goes on.
    ASSERT_EQ(::chmod(to.c_str(), 0755), 0);
}

TEST_F(FsDirs, ExePathIsTheCanonicalPathOfTheRunningProgram) {
    // The expectation is resolved too, so a link on the way to the build directory does not
    // matter.
    std::string const self = realPath(kHelper);
    std::vector<std::string> const out = runHelper(kHelper);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], self);
    std::string const dir = self.substr(0, self.rfind('/'));
    EXPECT_EQ(out[4], dir);
    // Not a bundle: both are the executable's directory.
    EXPECT_EQ(out[5], dir);
    EXPECT_EQ(out[6], dir);
}

TEST_F(FsDirs, ExePathThroughALinkIsTheTarget) {
    ASSERT_EQ(::mkdir((T + "/real").c_str(), 0777), 0);
    copyHelper(T + "/real/helper");
    ASSERT_EQ(::symlink("real", (T + "/via").c_str()), 0);
    std::vector<std::string> const out = runHelper(T + "/via/helper");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], T + "/real/helper");
    EXPECT_EQ(out[1], "0");
    EXPECT_EQ(out[2], "Path");
    EXPECT_EQ(out[4], T + "/real");
}

// The bundle directories are the executable's directory with text appended, left unresolved. From
// T/App.app/Contents/MacOS, "/.." is Contents and "/../../.." is T, the directory that holds
// App.app.
TEST_F(FsDirs, BundleDirectoriesAreTextBesideTheExecutable) {
    std::string const macos = T + "/App.app/Contents/MacOS";
    ASSERT_EQ(::system(("mkdir -p '" + macos + "'").c_str()), 0);
    copyHelper(macos + "/helper");

    std::vector<std::string> out = runHelper(macos + "/helper");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], macos + "/helper");
    EXPECT_EQ(out[4], macos);
    EXPECT_EQ(out[5], macos + "/../../..");
    EXPECT_EQ(out[6], macos + "/.."); // no Resources: "Contents"

    // Making Resources between two runs of the same copy changes the last line from "/.." to
    // "/../Resources", so that choice depends on what is on disk. The other bundle directory stays
    // as it was.
    ASSERT_EQ(::mkdir((T + "/App.app/Contents/Resources").c_str(), 0777), 0);
    out = runHelper(macos + "/helper");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[5], macos + "/../../..");
    EXPECT_EQ(out[6], macos + "/../Resources");

    // The directory must end in "/MacOS" exactly.
    std::string const lower = T + "/Lower.app/Contents/macos";
    ASSERT_EQ(::system(("mkdir -p '" + lower + "'").c_str()), 0);
    copyHelper(lower + "/helper");
    out = runHelper(lower + "/helper");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[5], lower);
    EXPECT_EQ(out[6], lower);
}

TEST_F(FsDirs, ExePathOfARemovedExecutableNamesNoFile) {
    ASSERT_EQ(::mkdir((T + "/gone").c_str(), 0777), 0);
    // A copy is used because the helper removes the file it runs from, and kHelper must survive
    // for the other cases.
    copyHelper(T + "/gone/helper");
    std::vector<std::string> const out = runHelper(T + "/gone/helper", "delete-self");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], ""); // "... (deleted)" does not resolve
    // The number stays 0 although no path was found; the failure shows in the caller and the
    // message instead.
    EXPECT_EQ(out[1], "0");
    EXPECT_EQ(out[2], "qv::Path::exePath()");
    EXPECT_EQ(out[3], "Returning non-existent path");
    EXPECT_EQ(out[4], "");
}

// ---- working, home and temporary directories

TEST_F(FsDirs, CurrentDirIsCanonical) {
    ASSERT_EQ(::mkdir((T + "/w").c_str(), 0777), 0);
    // The working directory is entered through the link lw, and both forms must answer with the
    // real directory w.
    ASSERT_EQ(::symlink("w", (T + "/lw").c_str()), 0);
    ASSERT_EQ(::chdir((T + "/lw").c_str()), 0);
    String out;
    EXPECT_TRUE(fs::getCurrentDir(out));
    EXPECT_EQ(str(out), T + "/w");
    EXPECT_EQ(str(fs::currentDir()), T + "/w");
}

TEST_F(FsDirs, HomeDir) {
    ASSERT_EQ(::symlink("home", (T + "/lhome").c_str()), 0);
    writeFile(T + "/file", "x");
    // A row holds the value of HOME, the expected directory and the expected log lines. When HOME
    // is unset or names no directory, the answer is the working directory T with a warning, and
    // the call still returns true. The system's error text ends the warning just for the missing
    // path; in the other two rows nothing follows the colon.
    struct Case {
        std::optional<std::string> home;
        std::string want;
        std::vector<Line> lines;
    } const cases[] = {
        {T + "/home", T + "/home", {}},
        {T + "/lhome/", T + "/home", {}},
        {std::nullopt, T, {warning("Failed to find home dir: ")}},
        {T + "/file", T, {warning("Failed to find home dir: ")}},
        {T + "/missing", T, {warning(std::string("Failed to find home dir: ") + std::strerror(ENOENT))}},
    };
    for (Case const& c : cases) {
        setOrUnset("HOME", c.home);
        fresh();
        String out;
        EXPECT_TRUE(fs::getHomeDir(out)) << c.home.value_or("<unset>");
        EXPECT_EQ(str(out), c.want) << c.home.value_or("<unset>");
        EXPECT_EQ(g_lines, c.lines) << c.home.value_or("<unset>");
        // Clears the lines of the first call before the by-value form runs; its log output is not
        // compared.
        fresh();
        EXPECT_EQ(str(fs::homeDir()), c.want);
    }
}

TEST_F(FsDirs, TempDir) {
    ASSERT_EQ(::mkdir((T + "/tmp").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("tmp", (T + "/ltmp").c_str()), 0);
    writeFile(T + "/file", "x");
    // Without a usable TMPDIR: "/var/tmp/" when it is a directory, else "/tmp".
    std::string const fallback = isDirectory(realPath("/var/tmp")) ? realPath("/var/tmp") : realPath("/tmp");
    // Links and a trailing slash are resolved away, and an empty TMPDIR counts like an unset one.
    // Unlike the home directory, the fallback is silent, which the check for empty g_lines in the
    // loop confirms.
    struct Case {
        std::optional<std::string> tmpdir;
        std::string want;
    } const cases[] = {
        {T + "/tmp", T + "/tmp"}, {T + "/ltmp/", T + "/tmp"}, {std::nullopt, fallback},
        {T + "/file", fallback},  {T + "/missing", fallback}, {std::string(), fallback},
    };
    for (Case const& c : cases) {
        setOrUnset("TMPDIR", c.tmpdir);
        fresh();
        String out;
        EXPECT_TRUE(fs::getTempDir(out)) << c.tmpdir.value_or("<unset>");
        EXPECT_EQ(str(out), c.want) << c.tmpdir.value_or("<unset>");
        EXPECT_EQ(str(fs::tempDir()), c.want);
        EXPECT_TRUE(g_lines.empty());
    }
}

// ---- the per-user tree

TEST_F(FsDirs, UserDirFromTheVariableIsUsedAsWritten) {
    // Both directories must exist beforehand: a value that names no directory is passed over for
    // the one in the home directory, as the next case shows.
    ASSERT_EQ(::mkdir((T + "/zu").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((T + "/rel").c_str(), 0777), 0);
    // The trailing slash, the doubled slash and the relative form all come back unchanged. The
    // relative ones are found because the working directory is T.
    for (std::string const& v : {T + "/zu/", T + "//zu", std::string("rel"), std::string("./rel/")}) {
        ::setenv("ZELTO_USER_DIR", v.c_str(), 1);
        String out;
        EXPECT_TRUE(fs::getZeltoUserDir(out, true)) << v;
        EXPECT_EQ(str(out), v);
        EXPECT_EQ(str(fs::zeltoUserDir(false)), v);
    }
    // Although creation was asked for, nothing is made: neither the fallback in the home directory
    // nor a "zelto" level below the directory named by the variable.
    EXPECT_FALSE(isDirectory(T + "/home/zelto"));
    EXPECT_FALSE(isDirectory(T + "/zu/zelto"));
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsDirs, UserDirFallsBackToZeltoInTheHomeDirectory) {
    writeFile(T + "/file", "x");
    std::string const zelto = T + "/home/zelto";
    // Four values that give no usable directory: unset, missing, a file, and empty.
    for (std::optional<std::string> const& v :
         {std::optional<std::string>(), std::optional<std::string>(T + "/missing"),
          std::optional<std::string>(T + "/file"), std::optional<std::string>("")}) {
        // The previous round ended by creating zelto, so it is removed here to make the first half
        // of this round start without it. In the first round rmdir finds nothing, which does no
        // harm.
        setOrUnset("ZELTO_USER_DIR", v);
        ::rmdir(zelto.c_str());
        fresh();
        String out;
        EXPECT_FALSE(fs::getZeltoUserDir(out, false));
        // The output is filled in even though the call fails, so a caller can name the path that
        // was tried.
        EXPECT_EQ(str(out), zelto);
        EXPECT_EQ(g_lines, std::vector<Line>{warning("Failed to find zelto user dir: " + zelto + " (" +
                                                     std::strerror(ENOENT) + ").")});
        EXPECT_FALSE(isDirectory(zelto));
        // The by-value form has no way to return false, so its failure shows as T rather than as
        // the zelto path.
        EXPECT_EQ(str(fs::zeltoUserDir(false)), T); // the working directory

        fresh();
        EXPECT_TRUE(fs::getZeltoUserDir(out, true));
        EXPECT_EQ(str(out), zelto);
        EXPECT_TRUE(isDirectory(zelto));
        EXPECT_TRUE(g_lines.empty());
    }
}

TEST_F(FsDirs, UserDirThatCannotBeMadeIsReportedWithTheRecordAsItStands) {
    writeFile(T + "/home/zelto", "in the way");
    String out;
    EXPECT_FALSE(fs::getZeltoUserDir(out, true));
    // mkDir gives up silently on an existing file; its examination left an
    // empty message.
    EXPECT_EQ(g_lines,
              std::vector<Line>{warning("Failed to create zelto user dir: " + T + "/home/zelto ().")});
}

TEST_F(FsDirs, SubdirectoriesAreMadeWithTheUserDirectory) {
    String out;
    // Not even home/zelto exists yet, so this first call makes two levels; the next two add one
    // each. The by-value forms further down pass false and find what was made here.
    EXPECT_TRUE(fs::getZeltoConfigDir(out, true));
    EXPECT_EQ(str(out), T + "/home/zelto/config");
    EXPECT_TRUE(isDirectory(T + "/home/zelto/config"));
    EXPECT_TRUE(fs::getZeltoOutputDir(out, true));
    EXPECT_EQ(str(out), T + "/home/zelto/output");
    EXPECT_TRUE(fs::getZeltoPreviewDir(out, true));
    EXPECT_EQ(str(out), T + "/home/zelto/preview");
    EXPECT_EQ(str(fs::zeltoConfigDir(false)), T + "/home/zelto/config");
    EXPECT_EQ(str(fs::zeltoOutputDir(false)), T + "/home/zelto/output");
    EXPECT_EQ(str(fs::zeltoPreviewDir(false)), T + "/home/zelto/preview");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(FsDirs, MissingSubdirectoriesAreReportedAtTheirLevels) {
    std::string const z = T + "/home/zelto";
    ASSERT_EQ(::mkdir(z.c_str(), 0777), 0);
    std::string const enoent = std::strerror(ENOENT);
    // Couples a getter with its by-value twin, the directory's name and the level at which its
    // failure is logged. The level differs: config reports a Warning, output and preview an Error.
    struct Case {
        bool (*get)(String&, bool);
        String (*twin)(bool);
        std::string name;
        qv::LogType level;
    } const cases[] = {
        {fs::getZeltoConfigDir, fs::zeltoConfigDir, "config", qv::LogType::Warning},
        {fs::getZeltoOutputDir, fs::zeltoOutputDir, "output", qv::LogType::Error},
        {fs::getZeltoPreviewDir, fs::zeltoPreviewDir, "preview", qv::LogType::Error},
    };
    for (Case const& c : cases) {
        fresh();
        String out;
        EXPECT_FALSE(c.get(out, false));
        EXPECT_EQ(str(out), z + "/" + c.name);
        std::vector<Line> const missing = {
            {c.level, "Failed to find zelto " + c.name + " dir: " + z + "/" + c.name + " (" + enoent + ")."}};
        EXPECT_EQ(g_lines, missing);
        fresh();
        EXPECT_EQ(str(c.twin(false)), T);

        // A file in the way: mkDir refuses silently, the record holds no error.
        writeFile(z + "/" + c.name, "x");
        fresh();
        EXPECT_FALSE(c.get(out, true));
        std::vector<Line> const blocked = {
            {c.level, "Failed to create zelto " + c.name + " dir: " + z + "/" + c.name + " ()."}};
        EXPECT_EQ(g_lines, blocked);
    }
    // The user directory's own failure stops before the subdirectory.
    removeTree(z);
    fresh();
    String out;
    // The one logged line is the user directory's Warning; the Error that output would report for
    // itself does not appear.
    EXPECT_FALSE(fs::getZeltoOutputDir(out, false));
    EXPECT_EQ(g_lines,
              std::vector<Line>{warning("Failed to find zelto user dir: " + z + " (" + enoent + ").")});
}

TEST_F(FsDirs, NodeHelpPath) {
    // The case writes no nodehelp.html, and the path is returned all the same.
    EXPECT_EQ(str(fs::zeltoNodeHelpPath(false)), T + "/home/zelto/nodehelp.html");
    EXPECT_TRUE(isDirectory(T + "/home/zelto")); // made on the way
    EXPECT_EQ(str(fs::zeltoNodeHelpPath(true)), "file://" + T + "/home/zelto/nodehelp.html");

    // A relative per-user directory: the plain form keeps it, the URL is absolute.
    ASSERT_EQ(::mkdir((T + "/rel").c_str(), 0777), 0);
    ::setenv("ZELTO_USER_DIR", "rel", 1);
    EXPECT_EQ(str(fs::zeltoNodeHelpPath(false)), "rel/nodehelp.html");
    EXPECT_EQ(str(fs::zeltoNodeHelpPath(true)), "file://" + T + "/rel/nodehelp.html");
    EXPECT_TRUE(g_lines.empty());
}

// ---- resolvePath

class Resolve : public FsDirs {
protected:
    void SetUp() override {
        // Must come first, since T is empty until the base class has made the directory.
        FsDirs::SetUp();
        // mkdir makes a single level, so "/a" has to stand before "/a/tex".
        for (char const* d : {"/tex", "/a", "/b", "/a/tex"}) ASSERT_EQ(::mkdir((T + d).c_str(), 0777), 0);
    }
    void put(std::string const& rel) { writeFile(T + "/" + rel, rel); }
    // The empty string means that nothing was found.
    std::string resolve(std::string const& path, qv::StringVector const& dirs, qv::StringVector const& exts) {
        return str(fs::resolvePath(S(path), dirs, exts));
    }
};

TEST_F(Resolve, WildcardTriesTheOwnDirectoryThenEachSearchDirectoryPerExtension) {
    // For "tex/wood.*" the candidates run tex/wood.png, a/wood.png, tex/wood.jpg, a/wood.jpg, and
    // then the same round with b in place of a. The search directory is the outer loop, the
    // extension the next, and the path's own directory goes before the search directory. The rows
    // below pin down one step of this order at a time.
    qv::StringVector const dirs = {S(T + "/a"), S(T + "/b")};
    // Written once without and once with the dot; both spellings work.
    qv::StringVector const exts = {"png", ".jpg"};
    struct Case {
        std::vector<std::string> files;
        std::string want;
    } const cases[] = {
        {{"tex/wood.png", "a/wood.png"}, T + "/tex/wood.png"},
        {{"a/wood.png", "tex/wood.jpg"}, T + "/a/wood.png"},   // png before jpg
        {{"tex/wood.jpg", "b/wood.png"}, T + "/tex/wood.jpg"}, // directory a first
        {{"b/wood.png", "a/wood.jpg"}, T + "/a/wood.jpg"},
        {{"b/wood.jpg"}, T + "/b/wood.jpg"},
        {{"a/other.png"}, ""},
    };
    for (Case const& c : cases) {
        for (std::string const& f : c.files) put(f);
        EXPECT_EQ(resolve("tex/wood.*", dirs, exts), c.want) << c.want;
        // A leftover file could win in the next row.
        for (std::string const& f : c.files) ::unlink((T + "/" + f).c_str());
    }
}

TEST_F(Resolve, WildcardNeedsDirectoriesAndExtensions) {
    put("tex/wood.png");
    put("a/wood.png");
    // tex/wood.png exists, yet it is not found: the path's own directory is tried as part of the
    // round for a search directory, so an empty list means no attempt. An empty extension list
    // acts the same way.
    EXPECT_EQ(resolve("tex/wood.*", {}, {"png"}), "");
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a")}, {}), "");
    // "*" is no usable extension and is passed over; in the next line "png" after it still counts.
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a")}, {"*"}), "");
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a")}, {"*", "png"}), T + "/tex/wood.png");
    // The search directory is missing, but it still causes a round in which the path's own
    // directory matches.
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a/missing")}, {"png"}), T + "/tex/wood.png");
    EXPECT_EQ(resolve(T + "/b/wood.*", {S(T + "/a")}, {"png"}), T + "/a/wood.png");
    // An empty extension looks for "wood." with the dot kept, so this fails until the file of that
    // name is put there below.
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a")}, {""}), "");
    put("a/wood.");
    EXPECT_EQ(resolve("tex/wood.*", {S(T + "/a")}, {""}), T + "/a/wood.");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(Resolve, PlainPathIsItselfOrItsNameInTheSearchDirectories) {
    qv::StringVector const dirs = {S(T + "/a"), S(T + "/b")};
    // For a plain path the order is the path itself, then for each search directory the bare name
    // and after it the whole relative path: a/wood.png, a/tex/wood.png, b/wood.png. A name without
    // an extension is looked up with a dot added, so "wood" misses a/wood but finds "a/wood.".
    struct Case {
        std::string path;
        std::vector<std::string> files;
        std::string want;
    } const cases[] = {
        {"tex/wood.png", {"tex/wood.png", "a/wood.png"}, T + "/tex/wood.png"},
        {T + "/tex/wood.png", {"tex/wood.png"}, T + "/tex/wood.png"},
        {"tex/wood.png", {"a/wood.png", "a/tex/wood.png"}, T + "/a/wood.png"},
        {"tex/wood.png", {"a/tex/wood.png", "b/wood.png"}, T + "/a/tex/wood.png"}, // under a before b
        {"tex/wood.png", {"b/wood.png"}, T + "/b/wood.png"},
        // Missing absolute paths are "relative" too: their text is not canonical.
        {T + "/none/wood.png", {"a/wood.png"}, T + "/a/wood.png"},
        {"wood", {"a/wood"}, ""},
        {"wood", {"a/wood."}, T + "/a/wood."},
        {"tex/wood.png", {"a/wood.jpg"}, ""},
    };
    for (Case const& c : cases) {
        for (std::string const& f : c.files) put(f);
        // The "jpg" filter is passed to show that it plays no part for a path without a wildcard:
        // the row that has just a/wood.jpg finds nothing.
        EXPECT_EQ(resolve(c.path, dirs, {"jpg"}), c.want) << c.path << " " << c.want;
        for (std::string const& f : c.files) ::unlink((T + "/" + f).c_str());
    }
}

TEST_F(Resolve, AMissingSearchDirectoryIsReplacedByItsParent) {
    put("a/x.png");
    // T/a/missing does not exist, so T/a is searched. Just one level is given up: the parent of
    // missing/deeper is missing too, and the next line finds nothing.
    EXPECT_EQ(resolve("x.png", {S(T + "/a/missing")}, {}), T + "/a/x.png");
    EXPECT_EQ(resolve("x.png", {S(T + "/a/missing/deeper")}, {}), "");
    // ".." is not confined.
    put("b/y.png");
    // From the working directory T this path would lead outside T, so the match has to come from
    // T/a, with ".." resolved in the result.
    EXPECT_EQ(resolve("../b/y.png", {S(T + "/a")}, {}), T + "/b/y.png");
    EXPECT_TRUE(g_lines.empty());
}

} // namespace
