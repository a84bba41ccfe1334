// The command-line parser: forms and values, trimming, the pointer array,
// "/" arguments, redefinitions, the help text and the log lines of report().
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "qv/args.h"
#include "qv/log.h"
#include "qv/sys_time.h"

using qv::LogType;

namespace {

using Lines = std::vector<std::pair<LogType, std::string>>;

// One list for the whole program, since collect() is a plain function and knows nothing of the
// fixture. Lines stay in the order they were logged, so a comparison with g_lines checks order and
// level as well as text.
Lines g_lines;

// The pair holds a std::string, so the text is copied and an entry stays readable after the call
// has returned.
void collect(void*, LogType level, char const* text) { g_lines.emplace_back(level, text); }

// Copies into standard strings, so that EXPECT_EQ compares contents rather than addresses and a
// failure prints both lists.
std::vector<std::string> list(qv::StringVector const& v) {
    std::vector<std::string> out;
    for (qv::String const& s : v) out.emplace_back(s.buf());
    return out;
}

std::string text(qv::String const& s) { return s.buf(); }

// Every case starts with a clear repeat filter and collects the log lines it
// causes through a subscriber (past the flush nothing is printed then).
class ArgsTest : public ::testing::Test {
protected:
    // Subscribing comes last: whatever the flush or logNewLine() may log cannot reach g_lines, and
    // a case starts from an empty list.
    void SetUp() override {
        qv::flushStartupMessages();
        qv::logNewLine();
        g_lines.clear();
        qv::subscribeLog(this, collect);
    }
    // Uses the same key as SetUp(). GoogleTest builds a new fixture for each test and destroys it
    // afterwards, so the key must be withdrawn while the object still exists.
    void TearDown() override { qv::unsubscribeLog(this); }
};

// The help blocks of the built-in definitions.
std::string const kVersionBlock = "\n    version\n"
                                  "\n        -v [ --version ]"
                                  "\n        /v [  /version ]"
                                  "\n\n        NOTES: Print application version to the console.\n";
// The extra "/?" form belongs to the long name "help": the redefinition cases below keep it for
// "-x/--help" and lose it for "-h/--assist".
std::string const kHelpBlock = "\n    help\n"
                               "\n        -h [ --help ]"
                               "\n        /h [  /help ]"
                               "\n        /?"
                               "\n\n        NOTES: Print this help text.\n";
// A definition with a value text shows it as ":<path>" after each form; version and help have none
// and show the bare forms.
std::string const kInputBlock = "\n    input\n"
                                "\n        -i:<path> [ --input:<path> ]"
                                "\n        /i:<path> [  /input:<path> ]"
                                "\n\n        NOTES: Input file path.\n";
std::string const kOutputBlock = "\n    output\n"
                                 "\n        -o:<path> [ --output:<path> ]"
                                 "\n        /o:<path> [  /output:<path> ]"
                                 "\n\n        NOTES: Output file path.\n";

// help() from its USAGE section on, after the title line.
std::string body(qv::Args const& a, char const* usageTail = "", char const* example = "") {
    // Fixed title arguments make the first line known in advance, so it can be checked once here
    // and cut off, leaving callers to compare the sections alone.
    std::string const all = text(a.help("app", "app", "1", usageTail, example, "n"));
    std::string const title = "app 1 - n\n";
    EXPECT_EQ(all.substr(0, title.size()), title);
    return all.substr(title.size());
}

// The three expectations are independent views of the same arguments. have() can be true with no
// values ("/Input" asked as "-i"), and false while a path is still found ("file.txt" asked as
// "i").
struct FormCase {
    char const* what;
    std::vector<char const*> args;
    bool addName; // add("n", "name", "text", "A name.") first
    char const* name;
    bool have;
    // An expected "d" means the lookup found nothing and fell back to the default; an expected ""
    // means an empty path was the answer.
    char const* value; // value(name, "d")
    std::vector<std::string> values;
};

TEST_F(ArgsTest, FormsAndValues) {
    // For the names "i" and "input" the chosen path comes first in values(), followed by the value
    // of each matching argument: "-i:a", "-i:b" gives "b", then "a", "b". A dashed name such as
    // "--input" skips that leading path, so "/i:x" gives just "x". Other names keep their
    // non-empty values in argument order, and value() takes the last: "-n:a", "-n:b", "-n:" gives
    // "b".
    FormCase const cases[] = {
        {"dash short, upper case", {"p", "-I:x"}, false, "input", true, "x", {"x", "x"}},
        {"dash long, upper case", {"p", "--INPUT:x"}, false, "i", true, "x", {"x", "x"}},
        {"dashed names are no shortcut", {"p", "/i:x"}, false, "--input", true, "x", {"x"}},
        {"slash long, mixed case, no value", {"p", "/Input"}, false, "-i", true, "d", {}},
        {"option without value is its own path", {"p", "-i"}, false, "input", true, "-i", {"-i"}},
        {"later input wins, values keep all",
         {"p", "-i:a", "-i:b"},
         false,
         "input",
         true,
         "b",
         {"b", "a", "b"}},
        {"first plain argument is the input", {"p", "file.txt"}, false, "i", false, "file.txt", {"file.txt"}},
        {"no input: empty path, default unused", {"p"}, false, "input", false, "", {""}},
        {"no output: empty path, default unused", {"p"}, false, "output", false, "", {""}},
        {"shortcut is case-sensitive", {"p"}, false, "Output", false, "d", {}},
        {"shortcut name in other case walks", {"p", "-o:a.png"}, false, "O", true, "a.png", {"a.png"}},
        {"last non-empty value", {"p", "-n:a", "-n:b", "-n:"}, true, "name", true, "b", {"a", "b"}},
        {"every form, values trimmed",
         {"p", "-N:a", "--NAME:b", "/n:c", "/Name: d "},
         true,
         "name",
         true,
         "d",
         {"a", "b", "c", "d"}},
        {"empty value only", {"p", "-n:"}, true, "-n", true, "d", {}},
        {"value after the first colon", {"p", "--name:a:b"}, true, "n", true, "a:b", {"a:b"}},
        {"added option absent", {"p", "-x"}, true, "name", false, "d", {}},
        {"undefined name", {"p", "-n:a"}, false, "name", false, "d", {}},
        {"prefix is no form", {"p", "-na:x", "--nam:x"}, true, "name", false, "d", {}},
        {"program name is tested", {"-n:zero"}, true, "name", true, "zero", {"zero"}},
    };
    for (FormCase const& c : cases) {
        SCOPED_TRACE(c.what);
        qv::StringVector v;
        for (char const* s : c.args) v.push_back(s);
        qv::Args a(v);
        // Adding after construction is enough, because the lookups below consult the definitions
        // when they are called.
        if (c.addName) a.add("n", "name", "text", "A name.");
        EXPECT_EQ(a.have(c.name), c.have);
        EXPECT_EQ(text(a.value(c.name, "d")), c.value);
        EXPECT_EQ(list(a.values(c.name)), c.values);
    }
}

// The rows use built-in definitions alone. Both paths are asked for with the default "d", so the
// empty strings in the table also prove that the default is not used for them.
struct FlagCase {
    char const* what;
    std::vector<char const*> args;
    bool version;
    bool help;
    char const* input;
    char const* output;
    // Arguments are listed whole, with their value, and in order. Element 0 never appears,
    // although it can set the flags.
    std::vector<std::string> unknown;
};

TEST_F(ArgsTest, BuiltInOptionsAndUnknownArguments) {
    // A plain argument counts as input only directly after the program name: "prog file.txt"
    // yields "file.txt", but "prog -x file" yields an empty path. "/?" in that place is both the
    // help request and the input.
    FlagCase const cases[] = {
        {"plain input", {"prog", "file.txt"}, false, false, "file.txt", "", {}},
        {"paths", {"prog", "-i:in.png", "--OUTPUT:out.png"}, false, false, "in.png", "out.png", {}},
        {"slash form without value is its own path", {"prog", "/Input"}, false, false, "/Input", "", {}},
        {"/? asks for help and is the input", {"prog", "/?"}, false, true, "/?", "", {}},
        {"help forms", {"prog", "-h", "--help", "/h", "/help", "-H"}, false, true, "", "", {}},
        {"version forms", {"prog", "--VERSION", "/V"}, true, false, "", "", {}},
        {"trimmed first", {"prog", " -h "}, false, true, "", "", {}},
        {"element 0 sets flags", {"--version"}, true, false, "", "", {}},
        {"unknown, whole with value", {"prog", "-x", "--y:1"}, false, false, "", "", {"-x", "--y:1"}},
        {"element 0 is never unknown", {"-x", "-y"}, false, false, "", "", {"-y"}},
        {"dash argument is no input", {"prog", "-x", "file"}, false, false, "", "", {"-x"}},
        {"empty head is unknown", {"prog", "-:v"}, false, false, "", "", {"-:v"}},
    };
    for (FlagCase const& c : cases) {
        SCOPED_TRACE(c.what);
        qv::StringVector v;
        for (char const* s : c.args) v.push_back(s);
        qv::Args const a(v);
        EXPECT_EQ(a.versionReqested(), c.version);
        EXPECT_EQ(a.helpRequested(), c.help);
        EXPECT_EQ(text(a.value("input", "d")), c.input);
        EXPECT_EQ(text(a.value("output", "d")), c.output);
        EXPECT_EQ(list(a.unknown()), c.unknown);
        // ok() must agree with unknown(): it is true exactly when that list is empty.
        EXPECT_EQ(a.ok(), c.unknown.empty());
    }
}

TEST_F(ArgsTest, PathsAreExaminedOnDisk) {
    // mkdtemp() writes the generated name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char dir[] = "/tmp/qv_args_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::string const in = std::string(dir) + "/in.png";
    // Opening for writing creates the file; an empty one is enough for isFile().
    std::FILE* f = std::fopen(in.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // The input is given as a plain argument and the output as an option, so both ways to a path
    // are covered. The relative output name must not exist in the working directory.
    qv::Args const a(qv::StringVector{"prog", in.c_str(), "-o:missing.png"});
    qv::Path const ip = a.iPath();
    qv::Path const op = a.oPath();
    EXPECT_EQ(text(ip.input()), in);
    // Checked before the clean-up below, as the file has to be on disk whenever the path object
    // looks at it.
    EXPECT_TRUE(ip.isFile());
    EXPECT_EQ(text(op.input()), "missing.png");
    EXPECT_FALSE(op.exists());

    ::unlink(in.c_str());
    ::rmdir(dir);
}

TEST_F(ArgsTest, TrimsTheCallersVectorInPlace) {
    // Covers leading and trailing blanks, a tab and a newline.
    qv::StringVector v{" prog ", "\t-h \n", " in.png"};
    qv::Args const a(v);
    EXPECT_EQ(list(v), (std::vector<std::string>{"prog", "-h", "in.png"}));
    EXPECT_TRUE(a.helpRequested());
    EXPECT_EQ(text(a.rawArguments()), "prog -h in.png");
    ASSERT_EQ(a.argc(), 3);
    // EXPECT_EQ on char pointers compares addresses: argv() must point at the very strings held in
    // the caller's vector, not at equal copies.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.argv()[i], v[static_cast<std::size_t>(i)].buf()) << i;

    // sArgs() is the same vector, not a copy.
    a.sArgs().push_back("extra");
    // The push went through a const Args and still shows up in v, which grows from three elements
    // to four.
    EXPECT_EQ(v.size(), 4u);
}

TEST_F(ArgsTest, CopiesTheTextsOfArgv) {
    char prog[] = "prog";
    // The surrounding spaces make trimming visible: the parser's copy loses them while this buffer
    // must keep them.
    char opt[] = " -i:a.png ";
    char* argv[] = {prog, opt, nullptr};
    qv::Args const a(2, argv);
    EXPECT_STREQ(opt, " -i:a.png ");
    ASSERT_EQ(a.argc(), 2);
    EXPECT_STREQ(a.argv()[1], "-i:a.png");
    // An address comparison, unlike the text comparison before it: the parser must hold its own
    // storage.
    EXPECT_NE(a.argv()[1], opt);
    EXPECT_EQ(text(a.value("input", "")), "a.png");
}

TEST_F(ArgsTest, PointerArrayEndsInNull) {
    char prog[] = "prog";
    char opt[] = "-v";
    char* argv[] = {prog, opt, nullptr};
    qv::Args const fromVector(qv::StringVector{"prog", "-v"});
    qv::Args const fromArgv(2, argv);
    // The outer braces matter: with parentheses this line would declare a function instead of an
    // object.
    qv::Args const emptyVector{qv::StringVector()};
    // The count decides, not the array: two texts are present, yet none may be taken over.
    qv::Args const emptyArgv(0, argv);
    // The table stores references, so the four objects above have to be declared first and outlive
    // it.
    struct {
        char const* what;
        qv::Args const& a;
        int argc;
    } const cases[] = {
        {"vector", fromVector, 2},
        {"argv", fromArgv, 2},
        {"empty vector", emptyVector, 0},
        {"empty argv", emptyArgv, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.a.argc(), c.argc);
        // ASSERT rather than EXPECT, because the next line indexes the array and must not run on a
        // null pointer.
        ASSERT_NE(c.a.argv(), nullptr);
        // Index argc is one past the last argument, where main()'s own argv also has its null, so
        // code that walks to the null stops even when there are no arguments.
        EXPECT_EQ(c.a.argv()[c.argc], nullptr);
    }
}

struct SlashCase {
    char const* what;
    std::vector<char const*> args;
    std::vector<std::string> unknown;
    char const* input;
    char const* output;
    bool help;
};

TEST_F(ArgsTest, SlashArgumentsThatAreNoFormArePlain) {
    // A slash argument is an option only if its part before the colon is a defined form.
    // "/o:out.png" and "/HELP" are, while "/tmp/a:b" stays one whole path and is not cut at its
    // colon. Unlike "-x", an unmatched slash argument is not unknown.
    SlashCase const cases[] = {
        {"absolute path", {"prog", "/home/u/in.png"}, {}, "/home/u/in.png", "", false},
        {"path with a colon", {"prog", "/tmp/a:b"}, {}, "/tmp/a:b", "", false},
        {"path later on", {"prog", "-x", "/home/u/in.png"}, {"-x"}, "", "", false},
        {"paths beside options", {"prog", "/a/b", "/o:out.png", "/HELP"}, {}, "/a/b", "out.png", true},
        {"slash help", {"prog", "/?"}, {}, "/?", "", true},
        {"lone slash", {"prog", "/"}, {}, "/", "", false},
    };
    for (SlashCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() runs once for the whole table, so each row has to reset the filter and the list
        // itself.
        qv::logNewLine();
        g_lines.clear();
        qv::StringVector v;
        for (char const* s : c.args) v.push_back(s);
        qv::Args const a(v);
        EXPECT_EQ(list(a.unknown()), c.unknown);
        EXPECT_EQ(text(a.value("input", "d")), c.input);
        EXPECT_EQ(text(a.value("output", "d")), c.output);
        EXPECT_EQ(a.helpRequested(), c.help);
        // No row uses an input option, so have() stays false even where a plain path answers
        // value().
        EXPECT_FALSE(a.have("input"));
        a.report();
        // report() is silent unless something is unknown; here only the row with "-x" logs.
        EXPECT_EQ(g_lines.empty(), c.unknown.empty());
    }
}

TEST_F(ArgsTest, SlashFormsOfBuiltInsInAnyCaseAreOptions) {
    qv::Args const a(qv::StringVector{"prog", "/V", "/Version", "/HELP", "/o:out.png", "/I:in.png"});
    EXPECT_TRUE(a.versionReqested());
    EXPECT_TRUE(a.helpRequested());
    EXPECT_EQ(text(a.value("output", "")), "out.png");
    // The input option is found in last place; the "must directly follow the program name" rule is
    // for plain arguments.
    EXPECT_EQ(text(a.value("input", "")), "in.png");
    EXPECT_TRUE(a.have("version"));
    EXPECT_TRUE(a.ok());
}

TEST_F(ArgsTest, SlashFormOfAnAddedOptionBecomesAnOption) {
    qv::Args a(qv::StringVector{"prog", "/n:x", "-n:y"});
    // Both arguments use a name not defined yet, but only the dashed one is reported.
    EXPECT_EQ(list(a.unknown()), (std::vector<std::string>{"-n:y"}));
    // Before the definition "/n:x" is plain, so it is the input path.
    EXPECT_EQ(text(a.value("input", "")), "/n:x");
    a.add("n", "name", "text", "A name.");
    // unknown() and ok() follow the definitions at the time of the call, so "-n:y" is accepted now
    // without parsing again.
    EXPECT_TRUE(a.ok());
    EXPECT_EQ(list(a.values("name")), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(text(a.value("input", "")), "/n:x"); // construction read the built-ins only
}

// Each row adds one definition to a fresh set of built-ins and gives the single warning, the usage
// list and the option blocks that must result.
struct RedefineCase {
    char const* what;
    char const* shortName;
    char const* longName;
    std::string warning;
    char const* usage;
    std::string blocks; // the OPTIONS blocks of the four definitions
};

TEST_F(ArgsTest, RedefinitionWarnsAndReplacesInPlace) {
    // Definitions are searched from the first, testing the long name before the short one, and
    // only the first match is replaced. Adding "i"/"output" therefore stops at input, through its
    // short name, and leaves the old output in place. Adding "o"/"input" also hits input, this
    // time by long name, and the usage list then shows "-o" twice.
    RedefineCase const cases[] = {
        {"short name of version", "v", "verbose", "Redefining arg with short form: 'v'", "[-v|-h|-i|-o]",
         "\n    verbose\n\n        -v [ --verbose ]\n        /v [  /verbose ]\n\n        NOTES: New.\n" +
             kHelpBlock + kInputBlock + kOutputBlock},
        {"long name of help", "x", "help", "Redefining arg with long form: 'help'", "[-v|-x|-i|-o]",
         kVersionBlock +
             "\n    help\n\n        -x [ --help ]\n        /x [  /help ]\n        /?\n\n        NOTES: "
             "New.\n" +
             kInputBlock + kOutputBlock},
        {"short name of help: no /? any more", "h", "assist", "Redefining arg with short form: 'h'",
         "[-v|-h|-i|-o]",
         kVersionBlock +
             "\n    assist\n\n        -h [ --assist ]\n        /h [  /assist ]\n\n        NOTES: New.\n" +
             kInputBlock + kOutputBlock},
        {"first definition matching either way", "i", "output", "Redefining arg with short form: 'i'",
         "[-v|-h|-i|-o]",
         kVersionBlock + kHelpBlock +
             "\n    output\n\n        -i [ --output ]\n        /i [  /output ]\n\n        NOTES: New.\n" +
             kOutputBlock},
        {"long name tested before short name", "o", "input", "Redefining arg with long form: 'input'",
         "[-v|-h|-o|-o]",
         kVersionBlock + kHelpBlock +
             "\n    input\n\n        -o [ --input ]\n        /o [  /input ]\n\n        NOTES: New.\n" +
             kOutputBlock},
    };
    for (RedefineCase const& c : cases) {
        SCOPED_TRACE(c.what);
        qv::logNewLine();
        g_lines.clear();
        qv::Args a(qv::StringVector{"prog"});
        a.add(c.shortName, c.longName, "", "New.");
        // Compares the whole list: exactly one warning, even where two definitions share a name
        // with the new one.
        EXPECT_EQ(g_lines, (Lines{{LogType::Warning, c.warning}}));
        EXPECT_EQ(text(a.usage()), c.usage);
        EXPECT_EQ(body(a),
                  "\nUSAGE\n\n    app " + std::string(c.usage) + "\n\nOPTIONS\n" + c.blocks + "\n\n");
    }
}

struct DefinitionCase {
    char const* what;
    std::vector<std::pair<char const*, char const*>> defs; // add(short, long, "text", "D.") in order
    std::vector<char const*> args;
    std::vector<std::string> unknown;
    char const* name;
    // Arguments without a value add nothing: "-N" is accepted in the first row but leaves no
    // entry.
    std::vector<std::string> values;
};

// Which arguments are options follows the definitions as they stand, after
// any number of additions and redefinitions.
TEST_F(ArgsTest, OptionsFollowTheCurrentDefinitions) {
    // Case folding is for ASCII letters, so the UTF-8 capital and small forms of an accented
    // letter differ. Arguments split at the first colon, so "-a:b" has the head "-a" and cannot
    // match a name "a:b". In the last row "k"/"name" replaces "n"/"name", yet "/n:x" still works
    // because "n" is also the long name of "m"; "-n:y" does not, as a long name needs two dashes
    // or a slash.
    DefinitionCase const cases[] = {
        {"added names fold ASCII case",
         {{"n", "Name"}},
         {"p", "--nAmE:x", "/NAME:y", "-N"},
         {},
         "name",
         {"x", "y"}},
        {"other bytes compare exactly",
         {{"\xC3\x89", "\xC3\x9C"}},
         {"p", "-\xC3\x89:a", "-\xC3\xA9:b", "/\xC3\xBC:c"},
         {"-\xC3\xA9:b"},
         "\xC3\x89",
         {"a"}},
        {"a colon in a name never matches",
         {{"a:b", "x"}},
         {"p", "-a:b", "/a:b", "--x:1"},
         {"-a:b"},
         "x",
         {"1"}},
        {"redefinition drops the old forms",
         {{"n", "name"}, {"n", "other"}},
         {"p", "--name:x", "/name:y", "--other:z"},
         {"--name:x"},
         "n",
         {"z"}},
        {"the same definition twice keeps its forms",
         {{"n", "name"}, {"n", "name"}},
         {"p", "/N:x"},
         {},
         "n",
         {"x"}},
        {"a form two definitions share outlives one of them",
         {{"n", "name"}, {"m", "n"}, {"k", "name"}},
         {"p", "/n:x", "-n:y", "-k:z"},
         {"-n:y"},
         "m",
         {"x"}},
    };
    for (DefinitionCase const& c : cases) {
        SCOPED_TRACE(c.what);
        qv::StringVector v;
        for (char const* s : c.args) v.push_back(s);
        qv::Args a(v);
        // Order matters: a later entry may replace an earlier one instead of being appended.
        for (auto const& d : c.defs) a.add(d.first, d.second, "text", "D.");
        EXPECT_EQ(list(a.unknown()), c.unknown);
        EXPECT_EQ(a.ok(), c.unknown.empty());
        EXPECT_EQ(list(a.values(c.name)), c.values);
    }
}

TEST_F(ArgsTest, RedefinedBuiltInsKeepTheirConstructionFlags) {
    qv::Args a(qv::StringVector{"prog", "--version", "-h", "/?"});
    EXPECT_TRUE(a.have("version"));
    EXPECT_TRUE(a.have("help"));
    EXPECT_TRUE(a.ok());

    // Matches version by its short name and takes its place, so "--version" is no longer a form of
    // any definition.
    a.add("v", "verbose", "", "Talk more.");
    a.add("h", "assist", "", "Assist.");
    EXPECT_EQ(g_lines, (Lines{{LogType::Warning, "Redefining arg with short form: 'v'"},
                              {LogType::Warning, "Redefining arg with short form: 'h'"}}));
    // The flags stay as construction found them.
    EXPECT_TRUE(a.versionReqested());
    EXPECT_TRUE(a.helpRequested());
    // The definitions answer for the new names only; "/?" is plain again.
    EXPECT_FALSE(a.have("version"));
    // "-h" is still on the command line but now belongs to "assist", which is why the next check
    // succeeds.
    EXPECT_FALSE(a.have("help"));
    EXPECT_TRUE(a.have("assist"));
    // "-h" is covered by the new definition and "/?" is plain, which leaves "--version" as the
    // sole unknown argument.
    EXPECT_EQ(list(a.unknown()), (std::vector<std::string>{"--version"}));
}

TEST_F(ArgsTest, AddedOptionsAppendInOrder) {
    qv::Args a(qv::StringVector{"prog"});
    a.add("n", "Name", "text", "A name.");
    a.add("q", "quiet", "", "Say less.");
    // Neither name clashes with a built-in, so nothing is warned about.
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(text(a.usage()), "[-v|-h|-i|-o|-n|-q]");
    // The heading keeps the long name as it was given, "Name", while the forms show it in lower
    // case, "--name".
    std::string const added = "\n    Name\n"
                              "\n        -n:<text> [ --name:<text> ]"
                              "\n        /n:<text> [  /name:<text> ]"
                              "\n\n        NOTES: A name.\n"
                              "\n    quiet\n"
                              "\n        -q [ --quiet ]"
                              "\n        /q [  /quiet ]"
                              "\n\n        NOTES: Say less.\n";
    EXPECT_EQ(body(a), "\nUSAGE\n\n    app [-v|-h|-i|-o|-n|-q]\n\nOPTIONS\n" + kVersionBlock + kHelpBlock +
                           kInputBlock + kOutputBlock + added + "\n\n");
}

TEST_F(ArgsTest, HelpTextOfTheBuiltIns) {
    qv::Args const a(qv::StringVector{"prog"});
    std::string const options =
        "\nOPTIONS\n" + kVersionBlock + kHelpBlock + kInputBlock + kOutputBlock + "\n\n";
    // Empty usage and example texts drop out entirely: no gap in the usage line and no EXAMPLE
    // section.
    EXPECT_EQ(text(a.help("Tool", "tool", "1.2", "", "", "(c) Someone")),
              "Tool 1.2 - (c) Someone\n\nUSAGE\n\n    tool [-v|-h|-i|-o]\n" + options);
    // The usage text goes between the program name and the option list, and the example gets the
    // program name put in front.
    EXPECT_EQ(text(a.help("Tool", "tool", "1.2", "<file>", "-i:a.png", "(c) Someone")),
              "Tool 1.2 - (c) Someone\n"
              "\nUSAGE\n\n    tool <file> [-v|-h|-i|-o]\n"
              "\nEXAMPLE\n\n    tool -i:a.png\n" +
                  options);
}

TEST_F(ArgsTest, HelpTitleLine) {
    qv::Args const a(qv::StringVector{"prog"});
    std::string const year = std::to_string(qv::sys::Time::year());
    struct {
        char const* app;
        char const* version;
        char const* notice;
        std::string title;
    } const cases[] = {
        {"Tool", "1.2", "Notice.", "Tool 1.2 - Notice.\n"},
        {"Tool", "1.2", "", "Tool 1.2 - Copyright (c) " + year + "\n"},
        {"", "", "", "  - Copyright (c) " + year + "\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        std::string const all = text(a.help(c.app, "tool", c.version, "", "", c.notice));
        // The 7 is the length of "\nUSAGE\n", so the check also proves that nothing stands between
        // the title and that section.
        EXPECT_EQ(all.substr(0, c.title.size() + 7), c.title + "\nUSAGE\n");
        // The full stop ends the last note, "Output file path."; one newline closes its block and
        // two more close the help text.
        EXPECT_EQ(all.substr(all.size() - 4), ".\n\n\n");
    }
}

TEST_F(ArgsTest, ReportLogsUnknownArguments) {
    struct {
        std::vector<char const*> args;
        // Two lines in fixed order, Info with everything received and then Error with the unknown
        // ones, joined by ", ". One unknown argument gives "argument", several give "arguments".
        // The last two rows expect silence: valid or plain arguments, and a dashed element 0.
        Lines lines;
    } const cases[] = {
        {{"prog", "-x", "--y:1"},
         {{LogType::Info, "Received arguments: prog -x --y:1"},
          {LogType::Error, "Unknown arguments: -x, --y:1"}}},
        {{"prog", "in.png", "-x"},
         {{LogType::Info, "Received arguments: prog in.png -x"}, {LogType::Error, "Unknown argument: -x"}}},
        {{"prog", "-i:a", "/home/u/b", "-h"}, {}},
        {{"-x"}, {}},
    };
    for (auto const& c : cases) {
        qv::logNewLine();
        g_lines.clear();
        qv::StringVector v;
        for (char const* s : c.args) v.push_back(s);
        qv::Args const a(v);
        a.report();
        EXPECT_EQ(g_lines, c.lines) << c.args.size();
    }
}

TEST_F(ArgsTest, CopiesShareOneBody) {
    qv::Args const a(qv::StringVector{"prog", "-n:x"});
    // The copy refers to the same definitions and arguments, so the add() through b is seen by a,
    // even though a is const.
    qv::Args b = a;
    b.add("n", "name", "text", "A name.");
    EXPECT_EQ(text(a.usage()), "[-v|-h|-i|-o|-n]");
    EXPECT_EQ(text(a.value("name", "")), "x");
    // "-n:x" was unknown until the definition arrived through the copy.
    EXPECT_TRUE(a.ok());
}

TEST_F(ArgsTest, PercentSignsAreText) {
    // If any of these texts were used as a format string, the conversions would read arguments
    // that were never passed.
    qv::Args a(qv::StringVector{"prog", "-%s%n:%d", "-%X:%s%s"});
    a.report();
    EXPECT_EQ(g_lines, (Lines{{LogType::Info, "Received arguments: prog -%s%n:%d -%X:%s%s"},
                              {LogType::Error, "Unknown arguments: -%s%n:%d, -%X:%s%s"}}));

    qv::logNewLine();
    g_lines.clear();
    a.add("%x", "%s%n", "%d", "50% %s off");
    // The first add() appends silently; this repeat finds it by long name and logs the one warning
    // expected below.
    a.add("%x", "%s%n", "%d", "50% %s off");
    EXPECT_EQ(g_lines, (Lines{{LogType::Warning, "Redefining arg with long form: '%s%n'"}}));
    // Comes from "-%X:%s%s", which matches the short name "%x" regardless of case. "-%s%n:%d" does
    // not count, since a long name after a single dash is no form.
    EXPECT_EQ(text(a.value("%s%n", "d")), "%s%s");
    EXPECT_EQ(text(a.usage()), "[-v|-h|-i|-o|-%x]");
    std::string const all = text(a.help("100%s", "%n", "%d", "%s", "%n%n", "%s%%"));
    std::string const head =
        "100%s %d - %s%%\n\nUSAGE\n\n    %n %s [-v|-h|-i|-o|-%x]\n\nEXAMPLE\n\n    %n %n%n\n";
    EXPECT_EQ(all.substr(0, head.size()), head);
    std::string const block = "\n    %s%n\n"
                              "\n        -%x:<%d> [ --%s%n:<%d> ]"
                              "\n        /%x:<%d> [  /%s%n:<%d> ]"
                              "\n\n        NOTES: 50% %s off\n\n\n";
    // The added definition follows the built-ins, so its block must end the text, together with
    // the two closing newlines of help().
    EXPECT_EQ(all.substr(all.size() - block.size()), block);
}

} // namespace
