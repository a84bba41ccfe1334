#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/path_test_support.h"
#include "qv/path.h"

namespace {

using path_test::str;
using path_test::TempDir;
using qv::Path;
using qv::String;
using qv::StringVector;

struct TextRow {
    char const* in;
    char const* out;
};

TEST(PathNormalize, TrimsTurnsBackslashesAndCollapsesRuns) {
    TextRow const rows[] = {
        {"  a\\b//c/ ", "a/b/c/"},
        {"\\\\srv\\shr", "/srv/shr"},
        {"", ""},
        {"   ", ""},
        {"\t a \n", "a"},
        {"a", "a"},
        {"///", "/"},
        {"\\/\\", "/"},
        {"/a/", "/a/"},
        {"a/./b/../c", "a/./b/../c"}, // no handling of "." or ".."
        {"a / b", "a / b"},
        {"x\\\\\\y", "x/y"},
        {"//a//b//", "/a/b/"},
        // Blanks of every kind at the ends go, blanks inside stay; '\v' and '\f' are no blanks.
        {"\r\n\t \\\\srv\\ \\x \t", "/srv/ /x"},
        {"\v a \v", "\v a \v"},
        {"\f/a", "\f/a"},
        {"/ / /", "/ / /"},
        {" \\ ", "/"},
        {"\\", "/"},
        {"a\\/\\/b", "a/b"},
    };
    for (TextRow const& r : rows) EXPECT_STREQ(Path::normalize(r.in).buf(), r.out) << '"' << r.in << '"';
}

struct JoinRow {
    StringVector parts;
    char const* joined;
};

TEST(PathJoin, PartsJoinedWithSingleSeparators) {
    JoinRow const rows[] = {
        {{}, ""},
        {{"a", "b"}, "a/b"},
        {{"/usr/", "/lib/"}, "/usr/lib"},
        {{"a/"}, "a/"},
        {{"a", ""}, "a"},
        {{"", "b"}, "b"},
        {{"/", "x"}, "/x"},
        {{"a", "/"}, "a/"},
        {{" a ", " b\\c "}, "a/b/c"},
        {{"//srv/shr", "x"}, "/srv/shr/x"},
        {{"x", "../y"}, "x/../y"},
        // Nothing is confined: an absolute later part is appended as text.
        {{"/base", "/etc/passwd"}, "/base/etc/passwd"},
        {{"/base", "../../etc"}, "/base/../../etc"},
        {{"a", "  "}, "a"},
        {{"  ", "b"}, "b"},
        {{"a", "//"}, "a/"},
        {{"a/", "b/"}, "a/b"},
        {{"x", "y/"}, "x/y"},
        {{"", "", "x/"}, "x/"},
        {{"a\\", "\\b"}, "a/b"},
        {{"a", "b", "c"}, "a/b/c"},
        {{"/"}, "/"},
        {{"//"}, "/"},
        {{"a\\"}, "a/"},
        // Separators of both kinds and blanks at the joint.
        {{"a /", "/ b"}, "a / b"},
        {{"a\\ ", "b"}, "a/b"},
        {{"\\\\", "x"}, "/x"},
        {{"a", "\\\\b\\\\"}, "a/b"},
        {{"a", "\\/\\"}, "a/"},
        {{"a", " / "}, "a/"},
        {{"/", "/"}, "/"},
        {{"\t/\n", "x"}, "/x"},
        {{"  ", "  ", "c"}, "c"},
        {{"\v", "b"}, "\v/b"},
        {{"\\\\srv\\shr\\", "\\d\\", "x.txt"}, "/srv/shr/d/x.txt"},
    };
    for (JoinRow const& r : rows) {
        std::string shown;
        for (String const& p : r.parts) shown += "[" + str(p) + "]";
        EXPECT_STREQ(Path::join(r.parts).buf(), r.joined) << shown;
    }
}

TEST(PathJoin, VariadicForms) {
    char buf[] = "b";
    char const* const none = nullptr;
    EXPECT_STREQ(Path::join(String("a"), String("b")).buf(), "a/b");
    EXPECT_STREQ(Path::join(String("a"), static_cast<char*>(buf)).buf(), "a/b");
    EXPECT_STREQ(Path::join(String("a"), "b").buf(), "a/b");
    EXPECT_STREQ(Path::join("a", String("b")).buf(), "a/b");
    EXPECT_STREQ(Path::join(String("a/"), none).buf(), "a/");
    EXPECT_STREQ(Path::join(none, String("b")).buf(), "b");
    EXPECT_STREQ(Path::join(String("a"), "b", "c").buf(), "a/b/c");
    EXPECT_STREQ(Path::join().buf(), "");
}

// A StringVector argument always takes the list form, const or not.
TEST(PathJoin, ListArgumentIsTheList) {
    StringVector parts{"a", "b"};
    StringVector const cparts{"c", "d"};
    EXPECT_STREQ(Path::join(parts).buf(), "a/b");
    EXPECT_STREQ(Path::join(cparts).buf(), "c/d");
    EXPECT_STREQ(Path::join(StringVector{"e", "f"}).buf(), "e/f");
    EXPECT_EQ(parts.size(), 2u);
}

struct ChangeExtRow {
    char const* path;
    char const* ext;
    char const* changed;
};

TEST(PathChangeExt, ReplacesTheExtension) {
    ChangeExtRow const rows[] = {
        {"a/b.txt", "bak", "a/b.bak"},
        {"a/b.txt", ".bak", "a/b.bak"},
        {"b", "txt", "b.txt"},
        {"a.tar.gz", "zip", "a.tar.zip"},
        {"/x/.bashrc", "old", "/x/.bashrc.old"},
        {"", "txt", ".txt"},
        {"", "", "."},
        {"a/b.txt", "", "a/b."},
        {"//srv/shr/x.txt", "bak", "/srv/shr/x.bak"},
        {" a\\b.txt ", "md", "a/b.md"},
        {"a/b/", "txt", "a/b.txt"},
        {"/a.txt", "c", "/a.c"},
        {"\\\\srv\\shr\\x.txt", "bak", "/srv/shr/x.bak"},
        {"/x/", "txt", "/x.txt"},
        {"n.", "txt", "n.txt"},
        {"a.b.", "c", "a.b.c"},
        {".bashrc", "", ".bashrc."},
        {"a/ /b.txt", "md", "a/b.md"},
        // A server without a share: the server is the file name.
        {"//srv", "bak", "/srv.bak"},
    };
    for (ChangeExtRow const& r : rows)
        EXPECT_STREQ(Path::changeExt(r.path, r.ext).buf(), r.changed) << r.path << " " << r.ext;
}

// Without a file part there is nothing to rename: the path comes back as given
// instead of turning into a hidden file (".txt", "/srv/shr/.bak").
TEST(PathChangeExt, PathWithoutFilePartIsReturnedAsGiven) {
    ChangeExtRow const rows[] = {
        {"/", "txt", "/"},
        {"//srv/shr", "bak", "//srv/shr"},
        {"\\\\srv\\shr\\", "bak", "\\\\srv\\shr\\"},
        {"  ", "txt", "  "},
        {" / ", "bak", " / "},
        {"\t", "txt", "\t"},
        {"//", "x", "//"},
        {"\\", "x", "\\"},
    };
    for (ChangeExtRow const& r : rows)
        EXPECT_STREQ(Path::changeExt(r.path, r.ext).buf(), r.changed) << r.path << " " << r.ext;
}

TEST(PathQuote, QuotesOnlyAtTheEnds) {
    struct Row {
        char const* in;
        bool on;
        char const* out;
    };
    Row const rows[] = {
        {"a b", true, "'a b'"},     {"'a'", true, "'a'"},
        {"a'", true, "'a'"},        {"", true, "'"},
        {"x", false, "x"},          {"'", true, "'"},
        {"a;b", true, "'a;b'"},     {"it's", true, "'it's'"}, // nothing inside is escaped
        {"\"a\"", true, "'\"a\"'"},
    };
    for (Row const& r : rows) EXPECT_STREQ(Path::quote(r.in, r.on).buf(), r.out) << r.in;
}

TEST(PathQuote, UnquoteStripsBothQuoteCharactersButNoBlanks) {
    TextRow const rows[] = {
        {"\"'a'\"", "a"}, {"'", ""}, {" 'a' ", " 'a' "}, {"'a", "a"}, {"a\"", "a"},
        {"'a'b'", "a'b"}, {"", ""},  {"\"\"", ""},       {"a", "a"},
    };
    for (TextRow const& r : rows) EXPECT_STREQ(Path::unquote(r.in).buf(), r.out) << r.in;
}

struct PredicateRow {
    char const* text;
    bool isUnc;
    bool isRoot;
    bool hasRoot;
    char const* root;
    bool isRel;
};

// The statics read the trimmed raw text; nothing is normalized first.
TEST(PathPredicates, OnTheTrimmedText) {
    // clang-format off
    PredicateRow const rows[] = {
        //  text       unc    isRoot hasRoot root  isRel
        {"//x",        true,  false, true,  "/", false},
        {"\\\\x",      true,  false, false, "",  true},
        {"/\\x",       true,  false, true,  "/", false},
        {" //x",       true,  false, true,  "/", false},
        {"/x",         false, false, true,  "/", false},
        {"",           false, false, false, "",  false},
        {"  ",         false, false, false, "",  false},
        {" / ",        false, true,  true,  "/", false},
        {"/",          false, true,  true,  "/", false},
        {"//",         true,  false, true,  "/", false},
        {"\\",         false, false, false, "",  true},
        {"\\x",        false, false, false, "",  true},
        {"a/b",        false, false, false, "",  true},
        {"\t/a\n",     false, false, true,  "/", false},
    };
    // clang-format on
    for (PredicateRow const& r : rows) {
        EXPECT_EQ(Path::isUnc(r.text), r.isUnc) << '"' << r.text << '"';
        EXPECT_EQ(Path::isRoot(r.text), r.isRoot) << '"' << r.text << '"';
        EXPECT_EQ(Path::hasRoot(r.text), r.hasRoot) << '"' << r.text << '"';
        EXPECT_STREQ(Path::root(r.text).buf(), r.root) << '"' << r.text << '"';
        EXPECT_EQ(Path::isRel(r.text), r.isRel) << '"' << r.text << '"';
        EXPECT_EQ(Path::isAbs(r.text), !r.isRel) << '"' << r.text << '"';
    }
}

TEST(PathParts, StaticsOnTextsNotExamined) {
    EXPECT_STREQ(Path::dir("/usr/lib/x.so", false).buf(), "/usr/lib");
    EXPECT_STREQ(Path::dir("//srv/shr/x.txt", false).buf(), "//srv/shr/");
    EXPECT_STREQ(Path::file("/usr/lib/x.so", false, false).buf(), "x");
    EXPECT_STREQ(Path::file("/usr/lib/x.so", false, true).buf(), "x.so");
    EXPECT_STREQ(Path::ext("a.tar.gz", true).buf(), ".gz");
    EXPECT_STREQ(Path::ext("a.tar.gz", false).buf(), "gz");
    EXPECT_STREQ(Path::stripExt("/usr/lib/x.so").buf(), "/usr/lib/x");
    EXPECT_TRUE(Path::isFile("a/b.txt", false));
    EXPECT_FALSE(Path::isFile("a/b", false));
    for (char const* t : {"", "/", "/tmp", "/tmp/", "a/", "//srv/shr", ".", ".."})
        EXPECT_FALSE(Path::isDir(t, false)) << t;
}

class PathOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
};

TEST_F(PathOnDisk, StaticsThatExamine) {
    ASSERT_TRUE(dir.mkdir("d.x"));
    ASSERT_TRUE(dir.write("d.x/f.txt", "12"));
    std::string const d = dir.at("d.x");
    EXPECT_EQ(str(Path::dir(d.c_str(), true)), d);
    EXPECT_EQ(str(Path::dir(d.c_str(), false)), dir.path());
    EXPECT_STREQ(Path::file(d.c_str(), true, true).buf(), "");
    EXPECT_STREQ(Path::file(d.c_str(), false, true).buf(), "d.x");
    EXPECT_TRUE(Path::isDir(d.c_str(), true));
    EXPECT_FALSE(Path::isFile(d.c_str(), true));
    EXPECT_TRUE(Path::isFile((d + "/f.txt").c_str(), true));
    EXPECT_FALSE(Path::isDir((d + "/f.txt").c_str(), true));
    EXPECT_TRUE(Path::exists(d.c_str()));
    EXPECT_TRUE(Path::exists((d + "/f.txt").c_str()));
    EXPECT_FALSE(Path::exists((d + "/nothere").c_str()));
    EXPECT_FALSE(Path::exists(""));
    EXPECT_FALSE(Path::isFile((d + "/nothere.txt").c_str(), true));
}

TEST_F(PathOnDisk, CanonicalResolves) {
    ASSERT_TRUE(dir.mkdir("a"));
    ASSERT_TRUE(dir.write("a/f", "x"));
    EXPECT_EQ(str(Path::canonical(("  " + dir.at("a//f") + " ").c_str())), dir.realAt("a/f"));
    EXPECT_EQ(str(Path::canonical(dir.at("a/../a/./f").c_str())), dir.realAt("a/f"));
    EXPECT_TRUE(Path::canonical(dir.at("a/missing").c_str()).isEmpty());
    EXPECT_TRUE(Path::canonical("").isEmpty());
    // A file in the way of a directory.
    EXPECT_TRUE(Path::canonical(dir.at("a/f/g").c_str()).isEmpty());
    EXPECT_EQ(qv::os::currentErrorCode(), ENOTDIR);
}

// A blank text is not empty: it is normalized to "" and realpath refuses it.
TEST(PathCanonical, BlankTextIsRecorded) {
    path_test::setSentinel();
    EXPECT_TRUE(Path::canonical("  ").isEmpty());
    EXPECT_EQ(qv::os::currentErrorCode(), ENOENT);
    EXPECT_STREQ(qv::os::currentErrorCaller().buf(), "canonical");
}

// ---- Pointers never land in the flags ----

#define QV_CALLABLE(name, call)       \
    template <class A, class = void>  \
    struct name : std::false_type {}; \
    template <class A>                \
    struct name<A, std::void_t<decltype(call)>> : std::true_type {};

QV_CALLABLE(DirTakes, Path::dir(String(), std::declval<A>()))
QV_CALLABLE(FileStatTakes, Path::file(String(), std::declval<A>(), true))
QV_CALLABLE(FileExtTakes, Path::file(String(), true, std::declval<A>()))
QV_CALLABLE(ExtTakes, Path::ext(String(), std::declval<A>()))
QV_CALLABLE(IsDirTakes, Path::isDir(String(), std::declval<A>()))
QV_CALLABLE(IsFileTakes, Path::isFile(String(), std::declval<A>()))
QV_CALLABLE(QuoteTakes, Path::quote(String(), std::declval<A>()))
#undef QV_CALLABLE

template <template <class, class> class Takes>
constexpr bool boolOnly() {
    return Takes<bool, void>::value && !Takes<char const*, void>::value && !Takes<char*, void>::value &&
           !Takes<char const(&)[2], void>::value && !Takes<int const*, void>::value;
}

static_assert(boolOnly<DirTakes>());
static_assert(boolOnly<FileStatTakes>());
static_assert(boolOnly<FileExtTakes>());
static_assert(boolOnly<ExtTakes>());
static_assert(boolOnly<IsDirTakes>());
static_assert(boolOnly<IsFileTakes>());
static_assert(boolOnly<QuoteTakes>());

} // namespace
