#include "qv/path.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/path_body.h"
#include "platform/path_test_support.h"

namespace {

using path_test::str;
using path_test::TempDir;
using qv::Path;
using qv::String;
using qv::StringVector;

std::vector<std::string> toStd(StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.emplace_back(s.buf());
    return out;
}

// What parsing a text without examining it gives.
struct ParseRow {
    char const* input;
    char const* normalized;
    std::vector<std::string> components;
    char const* stem; // file(false)
    char const* ext;  // ext(false)
    char const* dir;
    char const* file; // file(true)
    bool isUnc;
    char const* server;
    char const* share;
    bool isRoot;
    bool hasRoot;
    char const* root;
};

// Control bytes are shown escaped, so that every row keeps a one-line name.
std::ostream& operator<<(std::ostream& os, ParseRow const& r) {
    os << '"';
    for (char const* c = r.input; *c; ++c) {
        switch (*c) {
        case '\t': os << "\\t"; break;
        case '\n': os << "\\n"; break;
        case '\r': os << "\\r"; break;
        case '\v': os << "\\v"; break;
        default: os << *c;
        }
    }
    return os << '"';
}

class PathParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(PathParse, PartsOfTheText) {
    ParseRow const& r = GetParam();
    Path const p(r.input, false);
    EXPECT_STREQ(p.input().buf(), r.input);
    EXPECT_STREQ(p.normalized().buf(), r.normalized);
    EXPECT_EQ(toStd(p.components()), r.components);
    EXPECT_STREQ(p.file(false).buf(), r.stem);
    EXPECT_STREQ(p.ext(false).buf(), r.ext);
    EXPECT_STREQ(p.dir().buf(), r.dir);
    EXPECT_STREQ(p.file(true).buf(), r.file);
    EXPECT_EQ(str(p.ext(true)), *r.ext ? "." + std::string(r.ext) : std::string());
    EXPECT_EQ(str(p.toPosix()), r.normalized);
    EXPECT_EQ(p.isUnc(), r.isUnc);
    EXPECT_STREQ(p.server().buf(), r.server);
    EXPECT_STREQ(p.share().buf(), r.share);
    EXPECT_EQ(p.isRoot(), r.isRoot);
    EXPECT_EQ(p.hasRoot(), r.hasRoot);
    EXPECT_STREQ(p.root().buf(), r.root);
    // Not examined: nothing on disk is known.
    EXPECT_FALSE(p.statOK());
    EXPECT_FALSE(p.isDir());
    EXPECT_FALSE(p.exists());
    EXPECT_EQ(p.type(), qv::PathType::Unknown);
    EXPECT_TRUE(p.canonical().isEmpty());
    EXPECT_EQ(p.info().code, 0);
    EXPECT_TRUE(p.info().caller.isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, PathParse, ::testing::Values(
    //        input                  normalized           components                    stem       ext    dir              file(true)  unc    server  share  isRoot hasRoot root
    ParseRow{"",                    "",                  {},                            "",        "",    "",              "",         false, "",     "",    false, false, ""},
    ParseRow{"/",                   "/",                 {},                            "",        "",    "",              "",         false, "",     "",    true,  true,  "/"},
    ParseRow{"a.tar.gz",            "a.tar.gz",          {"a.tar.gz"},                  "a.tar",   "gz",  "",              "a.tar.gz", false, "",     "",    false, false, ""},
    ParseRow{".bashrc",             ".bashrc",           {".bashrc"},                   ".bashrc", "",    "",              ".bashrc",  false, "",     "",    false, false, ""},
    ParseRow{".hidden.txt",         ".hidden.txt",       {".hidden.txt"},               ".hidden.txt", "", "",             ".hidden.txt", false, "",  "",    false, false, ""},
    ParseRow{"n.",                  "n.",                {"n."},                        "n",       "",    "",              "n",        false, "",     "",    false, false, ""},
    ParseRow{"/usr/lib/x.so",       "/usr/lib/x.so",     {"usr", "lib", "x.so"},        "x",       "so",  "/usr/lib",      "x.so",     false, "",     "",    false, true,  "/"},
    ParseRow{"/a.txt",              "/a.txt",            {"a.txt"},                     "a",       "txt", "/",             "a.txt",    false, "",     "",    false, true,  "/"},
    ParseRow{" dir\\sub\\f.txt ",   "dir/sub/f.txt",     {"dir", "sub", "f.txt"},       "f",       "txt", "dir/sub",       "f.txt",    false, "",     "",    false, false, ""},
    ParseRow{"//srv/shr",           "/srv/shr",          {"srv", "shr"},                "",        "",    "//srv/shr",     "",         true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"//srv/shr/x.txt",     "/srv/shr/x.txt",    {"srv", "shr", "x.txt"},       "x",       "txt", "//srv/shr/",    "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"//srv/shr/d/x.txt",   "/srv/shr/d/x.txt",  {"srv", "shr", "d", "x.txt"},  "x",       "txt", "//srv/shr/d",   "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"\\\\srv\\shr\\x.txt", "/srv/shr/x.txt",    {"srv", "shr", "x.txt"},       "x",       "txt", "//srv/shr/",    "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    ParseRow{" //srv/shr ",         "/srv/shr",          {"srv", "shr"},                "",        "",    "//srv/shr",     "",         true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"//srv/shr/",          "/srv/shr/",         {"srv", "shr"},                "",        "",    "//srv/shr",     "",         true,  "srv",  "shr", false, true,  "/"},
    // A server without a share: no server or share, and the rules give "///".
    ParseRow{"//srv",               "/srv",              {"srv"},                       "srv",     "",    "///",           "srv",      true,  "",     "",    false, true,  "/"},
    ParseRow{"//",                  "/",                 {},                            "",        "",    "//",            "",         true,  "",     "",    true,  true,  "/"},
    ParseRow{"/\\x",                "/x",                {"x"},                         "x",       "",    "///",           "x",        true,  "",     "",    false, true,  "/"},
    ParseRow{"a/b/",                "a/b/",              {"a", "b"},                    "b",       "",    "a",             "b",        false, "",     "",    false, false, ""},
    ParseRow{"/usr/lib/",           "/usr/lib/",         {"usr", "lib"},                "lib",     "",    "/usr",          "lib",      false, "",     "",    false, true,  "/"},
    ParseRow{"/usr/lib",            "/usr/lib",          {"usr", "lib"},                "lib",     "",    "/usr",          "lib",      false, "",     "",    false, true,  "/"},
    ParseRow{"/tmp/x.d",            "/tmp/x.d",          {"tmp", "x.d"},                "x",       "d",   "/tmp",          "x.d",      false, "",     "",    false, true,  "/"},
    ParseRow{"  /x ",               "/x",                {"x"},                         "x",       "",    "/",             "x",        false, "",     "",    false, true,  "/"},
    ParseRow{"  ",                  "",                  {""},                          "",        "",    "",              "",         false, "",     "",    false, false, ""},
    ParseRow{"\\x",                 "/x",                {"x"},                         "x",       "",    "/",             "x",        false, "",     "",    false, true,  "/"},
    ParseRow{"a//b\\\\c.txt",       "a/b/c.txt",         {"a", "b", "c.txt"},           "c",       "txt", "a/b",           "c.txt",    false, "",     "",    false, false, ""},
    ParseRow{"x/../y.txt",          "x/../y.txt",        {"x", "..", "y.txt"},          "y",       "txt", "x/..",          "y.txt",    false, "",     "",    false, false, ""},
    ParseRow{"a b/c d.e f",         "a b/c d.e f",       {"a b", "c d.e f"},            "c d",     "e f", "a b",           "c d.e f",  false, "",     "",    false, false, ""},
    // Blanks inside stay in the components, but the directory text loses those at its two ends.
    ParseRow{"/ a /x.txt",          "/ a /x.txt",        {" a ", "x.txt"},              "x",       "txt", "/a",            "x.txt",    false, "",     "",    false, true,  "/"},
    ParseRow{"/ /b/c.txt",          "/ /b/c.txt",        {" ", "b", "c.txt"},           "c",       "txt", "//b",           "c.txt",    false, "",     "",    false, true,  "/"},
    ParseRow{"a\\ \\b.c",           "a/ /b.c",           {"a", " ", "b.c"},             "b",       "c",   "a/",            "b.c",      false, "",     "",    false, false, ""},
    ParseRow{"/ x.txt ",            "/ x.txt",           {" x.txt"},                    " x",      "txt", "/",             " x.txt",   false, "",     "",    false, true,  "/"},
    ParseRow{"//srv/shr/ d /x.txt", "/srv/shr/ d /x.txt", {"srv", "shr", " d ", "x.txt"}, "x",     "txt", "//srv/shr/d",   "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    // Mixed separators and blanks of every kind around a UNC path; '\v' is no blank.
    ParseRow{"\\/srv\\/shr//\\d\\x.txt", "/srv/shr/d/x.txt", {"srv", "shr", "d", "x.txt"}, "x",  "txt", "//srv/shr/d",   "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"\t//srv/shr/x.txt\r\n", "/srv/shr/x.txt",   {"srv", "shr", "x.txt"},       "x",       "txt", "//srv/shr/",    "x.txt",    true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"\\\\srv\\shr\\",      "/srv/shr/",         {"srv", "shr"},                "",        "",    "//srv/shr",     "",         true,  "srv",  "shr", false, true,  "/"},
    ParseRow{"//srv/shr/.hidden.txt", "/srv/shr/.hidden.txt", {"srv", "shr", ".hidden.txt"}, ".hidden.txt", "", "//srv/shr/", ".hidden.txt", true, "srv", "shr", false, true, "/"},
    ParseRow{"\v/x",                "\v/x",              {"\v", "x"},                   "x",       "",    "\v",            "x",        false, "",     "",    false, false, ""},
    ParseRow{" \\ ",                "/",                  {},                            "",        "",    "",              "",         false, "",     "",    true,  true,  "/"},
    // Dots: only the last one of the file name counts, a leading one makes no extension.
    ParseRow{"a/b.c/",              "a/b.c/",            {"a", "b.c"},                  "b",       "c",   "a",             "b.c",      false, "",     "",    false, false, ""},
    ParseRow{"a.b/c",               "a.b/c",             {"a.b", "c"},                  "c",       "",    "a.b",           "c",        false, "",     "",    false, false, ""},
    ParseRow{"a.b.",                "a.b.",              {"a.b."},                      "a.b",     "",    "",              "a.b",      false, "",     "",    false, false, ""},
    ParseRow{"/x/y.",               "/x/y.",             {"x", "y."},                   "y",       "",    "/x",            "y",        false, "",     "",    false, true,  "/"},
    ParseRow{"x/.y.z",              "x/.y.z",            {"x", ".y.z"},                 ".y.z",    "",    "x",             ".y.z",     false, "",     "",    false, false, ""},
    ParseRow{"a. b",                "a. b",              {"a. b"},                      "a",       " b",  "",              "a. b",     false, "",     "",    false, false, ""},
    ParseRow{".",                   ".",                 {"."},                         ".",       "",    "",              ".",        false, "",     "",    false, false, ""},
    ParseRow{"a/..",                "a/..",              {"a", ".."},                   "..",      "",    "a",             "..",       false, "",     "",    false, false, ""}));
// clang-format on

// ---- Values without a text ----

TEST(PathEmpty, DefaultAndEmptyExaminedAreEmpty) {
    for (Path const& p : {Path(), Path("", true), Path("", false)}) {
        EXPECT_TRUE(p.isEmpty());
        EXPECT_FALSE(p.exists());
        EXPECT_FALSE(p.isDir());
        EXPECT_FALSE(p.isFile());
        EXPECT_FALSE(p.statOK());
        EXPECT_EQ(p.type(), qv::PathType::Unknown);
        EXPECT_EQ(p.info().code, 0);
        EXPECT_TRUE(p.info().caller.isEmpty());
        EXPECT_TRUE(p.info().message.isEmpty());
        EXPECT_TRUE(p.isAbs()); // "" equals ""
        EXPECT_FALSE(p.isRel());
        EXPECT_TRUE(p.components().empty());
    }
}

TEST(PathEmpty, BlankTextIsNotEmptyButHasOneEmptyComponent) {
    Path const p("  ", false);
    EXPECT_FALSE(p.isEmpty());
    EXPECT_STREQ(p.input().buf(), "  ");
    EXPECT_STREQ(p.normalized().buf(), "");
    EXPECT_EQ(toStd(p.components()), std::vector<std::string>{""});
    EXPECT_TRUE(p.isAbs());
}

// ---- Queries on the parsed text ----

TEST(PathQueries, IsAbsComparesWithTheCanonicalForm) {
    // Not examined: canonical is empty, so only empty and blank texts are absolute.
    struct Row {
        char const* text;
        bool abs;
    };
    for (Row r : {Row{"", true}, Row{"  ", true}, Row{"/", false}, Row{"/usr/lib", false}, Row{"a", false}}) {
        Path const p(r.text, false);
        EXPECT_EQ(p.isAbs(), r.abs) << r.text;
        EXPECT_EQ(p.isRel(), !r.abs) << r.text;
    }
    EXPECT_TRUE(Path("/", true).isAbs());
    EXPECT_TRUE(Path("  /  ", true).isAbs());
}

TEST(PathQueries, HasExtFoldsCaseAndTakesTheDotIntoAccount) {
    struct Row {
        char const* path;
        char const* ext;
        bool has;
    };
    Row const rows[] = {
        {"a.TXT", "txt", true},
        {"a.TXT", ".txt", true},
        {"a.TXT", " .Txt ", true},
        {"a.TXT", "tx", false},
        {"a.TXT", ".", false},
        {"a.TXT", "", false},
        {"a", "", true},
        {"a", ".", false},
        {"n.", "", true},
        {"n.", ".", false},
        {".bashrc", "bashrc", false},
        {".bashrc", "", true},
        {"a.tar.gz", "tar.gz", false},
        {"a.tar.gz", "gz", true},
    };
    for (Row const& r : rows) EXPECT_EQ(Path(r.path, false).hasExt(r.ext), r.has) << r.path << " " << r.ext;
}

TEST(PathQueries, DottedForms) {
    EXPECT_STREQ(Path("n.", false).ext(true).buf(), "");
    EXPECT_STREQ(Path("a.tar.gz", false).ext(true).buf(), ".gz");
    EXPECT_STREQ(Path(".bashrc", false).ext(true).buf(), "");
    EXPECT_STREQ(Path("a.b", false).ext(false).buf(), "b");
}

TEST(PathQueries, PosixAndWin32Forms) {
    EXPECT_STREQ(Path("/a/b", false).toWin32().buf(), "\\a\\b");
    for (char const* t : {" a\\b ", "/a//b/", "\\\\srv\\shr", ""}) {
        Path const p(t, false);
        EXPECT_EQ(str(p.toPosix()), str(p.normalized())) << t;
    }
}

TEST(PathQueries, StripExtJoinsAndNormalizes) {
    struct Row {
        char const* path;
        char const* stripped;
    };
    for (Row r : {Row{"//srv/shr/d/x.txt", "/srv/shr/d/x"}, Row{"/usr/lib/x.so", "/usr/lib/x"},
                  Row{"a.tar.gz", "a.tar"}, Row{".bashrc", ".bashrc"}, Row{"/", ""}, Row{"/a.txt", "/a"},
                  Row{"//srv/shr", "/srv/shr"}}) {
        EXPECT_STREQ(Path(r.path, false).stripExt().buf(), r.stripped) << r.path;
    }
}

TEST(PathQueries, NotExaminedNeverADirectory) {
    struct Row {
        char const* text;
        bool isFile;
    };
    for (Row r : {Row{"a/b/", false}, Row{"a/b.txt", true}, Row{"/", false}, Row{"/usr/lib/", false},
                  Row{"//srv/shr", false}, Row{".bashrc", false}, Row{"n.", false}, Row{"  ", false}}) {
        Path const p(r.text, false);
        EXPECT_FALSE(p.isDir()) << r.text;
        EXPECT_EQ(p.isFile(), r.isFile) << r.text;
        EXPECT_FALSE(p.exists()) << r.text;
    }
}

// The members read the normalized text, the statics the trimmed raw text.
TEST(PathQueries, MembersAndStaticsDifferOnPurpose) {
    EXPECT_TRUE(Path("//", false).isRoot());
    EXPECT_FALSE(Path::isRoot("//"));
    EXPECT_TRUE(Path("\\x", false).hasRoot());
    EXPECT_FALSE(Path::hasRoot("\\x"));
    EXPECT_STREQ(Path("\\x", false).root().buf(), "/");
    EXPECT_STREQ(Path::root("\\x").buf(), "");
    EXPECT_FALSE(Path("/usr", false).isAbs());
    EXPECT_TRUE(Path::isAbs("/usr"));
}

// The body is shared by every copy, so the list handed out is a copy.
TEST(PathQueries, ChangingTheComponentsLeavesThePathAlone) {
    Path const p("/usr/lib/x.so", false);
    Path const copy = p;
    StringVector c = p.components();
    c.push_back("extra");
    c.clear();
    StringVector other{"q"};
    c.swap(other);
    std::vector<std::string> const expected{"usr", "lib", "x.so"};
    EXPECT_EQ(toStd(p.components()), expected);
    EXPECT_EQ(toStd(copy.components()), expected);
    EXPECT_EQ(toStd(Path(p).components()), expected);
}

TEST(PathQueries, CopiesReadTheSameValues) {
    Path p("/a/b.c", false);
    Path q = p;
    Path r("x", false);
    r = q;
    EXPECT_STREQ(r.normalized().buf(), "/a/b.c");
    p = Path("other", false);
    EXPECT_STREQ(q.file(true).buf(), "b.c");
    EXPECT_STREQ(p.file(true).buf(), "other");
}

TEST(PathConstants, PrefixTexts) {
    EXPECT_STREQ(qv::impl::s_uncPrefix.buf(), "\\\\");
    EXPECT_STREQ(qv::impl::s_fakeUncPrefix.buf(), "//");
    EXPECT_STREQ(qv::impl::s_uncwLocalPrefix.buf(), "\\\\?\\");
    EXPECT_STREQ(qv::impl::s_uncwRemotePrefix.buf(), "\\\\?\\UNC\\");
    EXPECT_STREQ(qv::impl::s_uncwDevicePrefix.buf(), "\\\\.\\");
}

// ---- Pointers never land in the flags ----

template <class A, class = void>
struct MemberFileTakes : std::false_type {};
template <class A>
struct MemberFileTakes<A, std::void_t<decltype(std::declval<Path const&>().file(std::declval<A>()))>>
    : std::true_type {};
template <class A, class = void>
struct MemberExtTakes : std::false_type {};
template <class A>
struct MemberExtTakes<A, std::void_t<decltype(std::declval<Path const&>().ext(std::declval<A>()))>>
    : std::true_type {};

static_assert(MemberFileTakes<bool>::value);
static_assert(!MemberFileTakes<char const*>::value);
static_assert(!MemberFileTakes<char const (&)[2]>::value);
static_assert(!MemberFileTakes<int*>::value);
static_assert(MemberExtTakes<bool>::value);
static_assert(!MemberExtTakes<char const*>::value);
static_assert(!MemberExtTakes<void*>::value);
static_assert(std::is_constructible_v<Path, String, bool>);
static_assert(std::is_constructible_v<Path, char const*, bool>);
static_assert(!std::is_constructible_v<Path, String, char const*>);
static_assert(!std::is_constructible_v<Path, String, char const (&)[2]>);
static_assert(!std::is_constructible_v<Path, String, std::nullptr_t>);
static_assert(!std::is_constructible_v<Path, String>);

// ---- Examined paths ----

class PathExamined : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        qv::os::clearCurrentError();
    }
    TempDir dir;
};

TEST_F(PathExamined, FileSizeTypeAndTimes) {
    ASSERT_TRUE(dir.write("f.txt", "hello"));
    std::string const f = dir.realAt("f.txt");
    struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}}; // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);

    Path const p(f.c_str(), true);
    EXPECT_TRUE(p.statOK());
    EXPECT_EQ(p.type(), qv::PathType::File);
    EXPECT_EQ(p.size(), 5);
    EXPECT_EQ(p.atime(), 1000000000);
    EXPECT_EQ(p.mtime(), 1200000000);
    EXPECT_EQ(p.ctime(), static_cast<std::int64_t>(st.st_ctim.tv_sec));
    EXPECT_TRUE(p.isFile());
    EXPECT_FALSE(p.isDir());
    EXPECT_TRUE(p.exists());
    EXPECT_TRUE(p.dirExists());
    EXPECT_EQ(str(p.canonical()), f);
    EXPECT_TRUE(p.isAbs());
    EXPECT_EQ(str(p.dir()), dir.real());
    EXPECT_STREQ(p.file(true).buf(), "f.txt");
}

TEST_F(PathExamined, ExaminedDirectoryIsItsOwnDir) {
    ASSERT_TRUE(dir.mkdir("sub.d"));
    std::string const d = dir.realAt("sub.d");
    std::string windows = " " + d + "\\\\ ";
    for (char& c : windows)
        if (c == '/') c = '\\';
    for (std::string const& text : {d, d + "/", windows}) {
        Path const p(text.c_str(), true);
        EXPECT_EQ(p.type(), qv::PathType::Directory) << text;
        EXPECT_TRUE(p.isDir());
        EXPECT_FALSE(p.isFile());
        EXPECT_TRUE(p.exists());
        EXPECT_EQ(p.size(), 0);
        EXPECT_STREQ(p.file(true).buf(), "");
        EXPECT_STREQ(p.ext(false).buf(), "");
        EXPECT_EQ(str(p.dir()), d);
        EXPECT_EQ(str(p.canonical()), d);
        EXPECT_TRUE(p.dirExists());
    }
    // The trailing "/" stays in the normalized text but not in the canonical one.
    EXPECT_TRUE(Path(d.c_str(), true).isAbs());
    EXPECT_FALSE(Path((d + "/").c_str(), true).isAbs());

    // The same text not examined: the last component is the file name.
    Path const q(d.c_str(), false);
    EXPECT_STREQ(q.file(false).buf(), "sub");
    EXPECT_STREQ(q.ext(false).buf(), "d");
    EXPECT_EQ(str(q.dir()), dir.real());
    EXPECT_FALSE(q.isDir());
}

TEST_F(PathExamined, RootExaminedHasNoDirectoryPart) {
    Path const p("/", true);
    EXPECT_EQ(p.type(), qv::PathType::Directory);
    EXPECT_TRUE(p.isDir());
    EXPECT_STREQ(p.dir().buf(), "");
    EXPECT_TRUE(p.components().empty());
}

TEST_F(PathExamined, MissingPathHoldsTheStatError) {
    std::string const missing = dir.at("nothere/x.txt");
    Path const p(missing.c_str(), true);
    EXPECT_FALSE(p.statOK());
    EXPECT_EQ(p.type(), qv::PathType::Unknown);
    EXPECT_EQ(p.size(), 0);
    EXPECT_EQ(p.mtime(), 0);
    EXPECT_EQ(p.ctime(), 0);
    EXPECT_EQ(p.atime(), 0);
    EXPECT_TRUE(p.canonical().isEmpty());
    EXPECT_FALSE(p.exists());
    EXPECT_FALSE(p.isFile());
    EXPECT_FALSE(p.isDir());
    EXPECT_FALSE(p.isAbs());
    EXPECT_EQ(p.info().code, ENOENT);
    EXPECT_STREQ(p.info().caller.buf(), "Path");
    EXPECT_STREQ(p.info().message.buf(), std::strerror(ENOENT));
    qv::os::ErrorInfo const e = qv::os::currentError();
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_STREQ(e.caller.buf(), "Path");
    // The parse is still done: the missing directory part is known as text.
    EXPECT_EQ(str(p.dir()), dir.at("nothere"));
    EXPECT_STREQ(p.file(true).buf(), "x.txt");
}

TEST_F(PathExamined, DirExistsOnBothSides) {
    EXPECT_FALSE(Path(dir.at("nothere/x.txt").c_str(), false).dirExists());
    EXPECT_TRUE(Path(dir.at("x.txt").c_str(), false).dirExists());
    ASSERT_TRUE(dir.write("file", "x"));
    // A file in the way is no directory.
    EXPECT_FALSE(Path(dir.at("file/x.txt").c_str(), false).dirExists());
}

TEST_F(PathExamined, LinkToADirectoryAndAFileThroughIt) {
    ASSERT_TRUE(dir.mkdir("target"));
    ASSERT_TRUE(dir.write("target/in.txt", "abc"));
    ASSERT_EQ(::symlink(dir.realAt("target").c_str(), dir.at("link").c_str()), 0);

    Path const l(dir.realAt("link").c_str(), true);
    EXPECT_EQ(l.type(), qv::PathType::Directory);
    EXPECT_EQ(str(l.canonical()), dir.realAt("target"));
    EXPECT_FALSE(l.isAbs());

    Path const f(dir.realAt("link/in.txt").c_str(), true);
    EXPECT_EQ(f.type(), qv::PathType::File);
    EXPECT_EQ(f.size(), 3);
    EXPECT_EQ(str(f.canonical()), dir.realAt("target/in.txt"));
    EXPECT_FALSE(f.isAbs());
    EXPECT_TRUE(f.isRel());
}

// Only the 0x4000 bit of the mode counts: a socket or a block device is a
// directory, a character device or a pipe a file.
TEST_F(PathExamined, SocketIsADirectory) {
    std::string const path = dir.realAt("s");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int const bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    ASSERT_EQ(bound, 0);
    Path const p(path.c_str(), true);
    EXPECT_EQ(p.type(), qv::PathType::Directory);
    EXPECT_TRUE(p.isDir());
    EXPECT_EQ(p.size(), 0);
}

TEST_F(PathExamined, BlockDeviceIsADirectory) {
    std::string const path = dir.realAt("blk");
    if (::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) GTEST_SKIP() << "mknod refused";
    EXPECT_EQ(Path(path.c_str(), true).type(), qv::PathType::Directory);
}

TEST_F(PathExamined, PipeAndCharacterDeviceAreFiles) {
    std::string const fifo = dir.realAt("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Path const p(fifo.c_str(), true);
    EXPECT_EQ(p.type(), qv::PathType::File);
    EXPECT_TRUE(p.isFile());
    EXPECT_EQ(p.size(), 0);
    // Only examined, never opened.
    Path const null("/dev/null", true);
    EXPECT_EQ(null.type(), qv::PathType::File);
    EXPECT_TRUE(null.isFile());
}

// ---- The current-error record ----

class PathRecord : public PathExamined {};

TEST_F(PathRecord, NothingExaminedLeavesTheRecordAlone) {
    path_test::setSentinel();
    Path const a;
    Path const b("", true);
    Path const c("/usr/lib/x.so", false);
    EXPECT_TRUE(Path::canonical("").isEmpty());
    EXPECT_TRUE(path_test::isSentinel(qv::os::currentError()));
}

TEST_F(PathRecord, SuccessfulExaminationRecordsSuccess) {
    ASSERT_TRUE(dir.write("f", "x"));
    path_test::setSentinel();
    Path const p(dir.at("f").c_str(), true);
    for (qv::os::ErrorInfo const& e : {p.info(), qv::os::currentError()}) {
        EXPECT_EQ(e.code, 0);
        EXPECT_STREQ(e.caller.buf(), "Path");
        EXPECT_STREQ(e.message.buf(), "");
    }
}

// glibc's realpath leaves errno at EINVAL after most successes; the record
// still says success.
TEST_F(PathRecord, SuccessfulCanonicalRecordsSuccess) {
    ASSERT_TRUE(dir.write("f", "x"));
    path_test::setSentinel();
    EXPECT_EQ(str(Path::canonical(dir.at("f").c_str())), dir.realAt("f"));
    qv::os::ErrorInfo const e = qv::os::currentError();
    EXPECT_EQ(e.code, 0);
    EXPECT_STREQ(e.caller.buf(), "canonical");
    EXPECT_STREQ(e.message.buf(), "");
}

TEST_F(PathRecord, FailedCanonicalRecordsTheError) {
    path_test::setSentinel();
    EXPECT_TRUE(Path::canonical(dir.at("missing").c_str()).isEmpty());
    qv::os::ErrorInfo const e = qv::os::currentError();
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_STREQ(e.caller.buf(), "canonical");
    EXPECT_STREQ(e.message.buf(), std::strerror(ENOENT));
}

// A blank text normalizes to "", which canonical skips: only the stat is recorded.
TEST_F(PathRecord, BlankTextRecordsOnlyTheStat) {
    path_test::setSentinel();
    Path const p("  ", true);
    EXPECT_EQ(p.info().code, ENOENT);
    EXPECT_STREQ(p.info().caller.buf(), "Path");
    EXPECT_FALSE(p.statOK());
    EXPECT_TRUE(p.isAbs());
}

} // namespace
