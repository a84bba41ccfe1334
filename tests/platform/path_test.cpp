#include "qv/path.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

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

std::ostream& operator<<(std::ostream& os, ParseRow const& r) { return os << '"' << r.input << '"'; }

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
    ParseRow{"a b/c d.e f",         "a b/c d.e f",       {"a b", "c d.e f"},            "c d",     "e f", "a b",           "c d.e f",  false, "",     "",    false, false, ""}));
// clang-format on

} // namespace
