// Dialogs without a display, and through a fake dialog program that records
// its arguments and gives canned answers; localized lookup.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "log_test_support.h"
#include "platform/dialog_layer.h"
#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/os.h"

namespace os = qv::os;
namespace fs = qv::fs;
using qv::String;
using qv::StringVector;
using Rgb = qv::math::RgbT<double>;
using Args = std::vector<std::string>;

namespace {

std::string str(String const& s) { return std::string(s.buf(), s.len()); }

// Keeps an empty list apart from a list holding one empty string; browseFiles returns both, for
// different outcomes.
std::vector<std::string> strs(StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.push_back(str(s));
    return out;
}

// Atomic because a signal handler changes it while the test code reads it.
std::atomic<int> g_sigchld{0};
extern "C" void onSigchld(int) { g_sigchld.fetch_add(1); }

void countChildren() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSigchld;
    // Without SA_RESTART, a SIGCHLD could make a blocking read or wait elsewhere in the process
    // fail with EINTR.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGCHLD, &sa, nullptr);
}

// No child of this process is left, running or unreaped.
void expectNoChildLeft() {
    errno = 0;
    // With WNOHANG, waitpid returns 0 while a child still runs and its pid if it ended unreaped.
    // Only when there is no child at all does it return -1 with ECHILD.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Compares the bytes, so a NaN matches itself and 0.0 differs from -0.0, both unlike ==.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameColour(Rgb const& got, Rgb const& want) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sameBits(got[i], want[i])) << "component " << i << ": " << got[i] << " vs " << want[i];
}

double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

// Texts that a shell or an option parser would misread.
char const* const kTitle = "-t \"q\" 'a' $(touch MARK); `touch MARK`";
// Besides shell syntax it holds a line break, backslashes and an underscore, which the input box
// has to escape while the other boxes pass them unchanged.
char const* const kMessage = "-m\n\"q\" $(touch MARK) a\\b\\\\c; x_y";

// A program at `path` that records its arguments NUL-separated in dir/argv,
// prints dir/answer and exits with the code in dir/code.
void writeFakeProgram(std::string const& path, std::string const& dir) {
    // NUL cannot occur inside an argument, so it separates them even when they contain line breaks
    // or spaces. The redirection creates argv before anything is answered, so the file shows that
    // the program ran, whatever its exit code. The answer and the code are read at each run, so a
    // test can change them without rewriting the script. cat passes the answer on byte for byte,
    // with no newline added. The directory stands in single quotes in the script, so its path must
    // not contain one.
    qvtest::writeFile(path, "#!/bin/sh\n"
                            "d='" +
                                dir +
                                "'\n"
                                "printf '%s\\0' \"$@\" > \"$d/argv\"\n"
                                "cat \"$d/answer\"\n"
                                "exit \"$(cat \"$d/code\")\"\n");
    ::chmod(path.c_str(), 0755);
}

// ---- Without a display ----

struct HeadlessCase {
    char const* display;        // null: unset
    char const* waylandDisplay; // null: unset
};

// Null and "" are different states: one removes the variable, the other leaves it set but empty.
void setOrUnset(char const* name, char const* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

TEST(DialogsHeadless, EveryDialogAnswersCancelledWithoutAChildOutputOrRecord) {
    countChildren();
    qvtest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A working program is set, so only the missing display keeps it from running.
    writeFakeProgram(dir / "fake", dir.path());
    // If the program did run, "Yes" with exit code 0 would be taken as consent and turn results
    // true.
    qvtest::writeFile(dir / "answer", "Yes\n");
    qvtest::writeFile(dir / "code", "0");
    qv::impl::setDialogProgram(String((dir / "fake").c_str()));

    // The four combinations of unset and empty; an empty variable has to count as no display, just
    // like a missing one.
    HeadlessCase const cases[] = {{nullptr, nullptr}, {"", nullptr}, {nullptr, ""}, {"", ""}};
    for (HeadlessCase const& c : cases) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                     " WAYLAND_DISPLAY=" + (c.waylandDisplay ? c.waylandDisplay : "(unset)"));
        setOrUnset("DISPLAY", c.display);
        setOrUnset("WAYLAND_DISPLAY", c.waylandDisplay);
        // A recognizable record, so that a dialog that set or cleared the current error would show
        // in the checks after the calls.
        os::setCurrentError(77, String("sentinel"), String("kept"));
        int const childrenBefore = g_sigchld.load();
        qv::logNewLine();

        bool results[9];
        // Each flag starts at the opposite of what a wrong call would leave. The three-button
        // calls must turn the first two from false to true; the two-button calls must not touch
        // the last two, which start as true.
        bool cancelled[4] = {false, false, true, true};
        String input;
        // Values outside 0 to 1 and a NaN, so that a cancelled chooseColor which converted or
        // clamped its input would return different bits.
        Rgb const colour{{1.2, -0.5, kNaN}};
        Rgb chosen{};
        String file, saved, folder;
        StringVector files;
        {
            qvtest::StdoutCapture capture;
            os::beep();
            os::infoBox(kTitle, kMessage);
            os::warningBox(kTitle, kMessage);
            os::errorBox(kTitle, kMessage);
            results[0] = os::okCancelBox(kTitle, kMessage, true);
            results[1] = os::yesNoBox(kTitle, kMessage, true);
            results[2] = os::yesNoCancelBox(kTitle, kMessage, true, &cancelled[0]);
            // The cancelled pointer is optional; null must be accepted.
            results[3] = os::yesNoCancelBox(kTitle, kMessage, true, nullptr);
            results[4] = os::questionBox(kTitle, kMessage, os::DialogType::YesNoCancel, true, &cancelled[1]);
            results[5] = os::questionBox(kTitle, kMessage, os::DialogType::YesNo, true, &cancelled[2]);
            results[6] = os::questionBox(kTitle, kMessage, os::DialogType::OkCancel, true, &cancelled[3]);
            // 3 is none of the dialog types, and the answer is false as well.
            results[7] = os::questionBox(kTitle, kMessage, static_cast<os::DialogType>(3), true, nullptr);
            results[8] = os::questionBox(kTitle, kMessage, os::DialogType::YesNoCancel, true, nullptr);
            input = os::inputBox(kTitle, kMessage, String("default"));
            chosen = os::chooseColor(kTitle, colour);
            file = fs::browseFile(kTitle, String("/tmp"), String("Images"), StringVector{String("png")});
            files = fs::browseFiles(kTitle, String("/tmp"), String("Images"), StringVector{String("png")});
            saved = fs::saveFile(kTitle, String("/tmp/x"), String("Images"), StringVector{String("png")});
            folder = fs::browseDir(kTitle, String("/tmp"));
            EXPECT_EQ(capture.text(), "") << "standard output during the calls";
        }
        // Each call passed true as its default button, so false cannot come from the default.
        for (bool r : results) EXPECT_FALSE(r);
        EXPECT_TRUE(cancelled[0]);
        EXPECT_TRUE(cancelled[1]);
        EXPECT_TRUE(cancelled[2]) << "the two-button boxes leave it alone";
        EXPECT_TRUE(cancelled[3]);
        EXPECT_EQ(str(input), "");
        expectSameColour(chosen, colour);
        EXPECT_EQ(str(file), "");
        // A cancelled browseFiles returns one empty string, not an empty list.
        EXPECT_EQ(strs(files), (std::vector<std::string>{""}));
        EXPECT_EQ(str(saved), "");
        EXPECT_EQ(str(folder), "");

        // The signal count also notices a child that was started and already reaped, which a
        // waitpid at the end would no longer find.
        EXPECT_EQ(g_sigchld.load(), childrenBefore) << "a child was started";
        EXPECT_FALSE(qvtest::exists(dir / "argv"));
        os::ErrorInfo const e = os::currentError();
        EXPECT_EQ(e.code, 77);
        EXPECT_EQ(str(e.caller), "sentinel");
        EXPECT_EQ(str(e.message), "kept");
    }
    // Anything logged would be printed by the flush.
    {
        qvtest::StdoutCapture capture;
        qv::flushStartupMessages();
        EXPECT_EQ(capture.text(), "") << "standard output at the log flush";
    }
    // An empty name removes the program again, so a later test that sets none gets the lookup in
    // PATH.
    qv::impl::setDialogProgram(String());
    expectNoChildLeft();
}

// ---- Through the fake program ----

class FakeDialog : public ::testing::Test {
protected:
    // DISPLAY only has to be non-empty for the dialogs to go ahead; the fake program never
    // connects to it. WAYLAND_DISPLAY is removed so that DISPLAY alone decides. The program starts
    // with an empty answer and exit code 0, which a test can replace through answer.
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        writeFakeProgram(m_dir / "fake", m_dir.path());
        qv::impl::setDialogProgram(String((m_dir / "fake").c_str()));
        ::setenv("DISPLAY", ":qv-no-such-display", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        answer("", 0);
    }
    void TearDown() override {
        qv::impl::setDialogProgram(String());
        ::unsetenv("DISPLAY");
        expectNoChildLeft();
        EXPECT_FALSE(qvtest::exists(m_dir / "MARK")) << "a caller text was executed";
    }

    // Call this before each dialog whose arguments are checked. It also deletes argv; otherwise
    // args and ran would report the run before when the next dialog starts nothing.
    void answer(std::string const& out, int code) {
        qvtest::writeFile(m_dir / "answer", out);
        qvtest::writeFile(m_dir / "code", std::to_string(code));
        std::remove((m_dir / "argv").c_str());
    }

    // The arguments of the last run (without the program's name); none when
    // the program did not run.
    Args args() const {
        Args out;
        std::string const all = qvtest::readFile(m_dir / "argv");
        std::size_t start = 0;
        // Relies on a NUL after every argument, the last included, as the script writes them.
        // "--a", NUL, "--b", NUL is cut at 0 to 3 and 4 to 7, and the walk ends at 8, the size.
        // Two NULs in a row give an empty argument, so none is lost.
        while (start < all.size()) {
            std::size_t const end = all.find('\0', start);
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    bool ran() const { return qvtest::exists(m_dir / "argv"); }

    qvtest::TempDir m_dir;
};

// Option and text form one argument joined by "=", so a title that starts with "-" remains a value
// and is not parsed as another option.
std::string const kTitleArg = std::string("--title=") + kTitle;
// Byte for byte: --no-markup shows the text as passed.
std::string const kTextArg = std::string("--text=") + kMessage;

struct BoxCase {
    char const* name;
    std::function<bool()> call;
    std::string out;
    int code;
    Args expected;
    bool result;
};

TEST_F(FakeDialog, MessageBoxesPassEachTextAsOneArgument) {
    // Turns a box without a result into a call that returns true, so it fits the table. For those
    // rows only the arguments say anything.
    auto const none = [](std::function<void()> f) {
        return [f] {
            f();
            return true;
        };
    };
    // Exit code 0 is the only yes. 1 (the other button), 5 (a timeout) and 255 (an error) all give
    // false, even where the default button is yes. "--default-cancel" is added only when the
    // default is false, and it comes before the title. The arguments are compared as a whole, so
    // their order counts too.
    BoxCase const cases[] = {
        {"info",
         none([] { os::infoBox(kTitle, kMessage); }),
         "",
         0,
         {"--info", "--no-markup", kTitleArg, kTextArg},
         true},
        {"warning",
         none([] { os::warningBox(kTitle, kMessage); }),
         "",
         1,
         {"--warning", "--no-markup", kTitleArg, kTextArg},
         true},
        {"error",
         none([] { os::errorBox(kTitle, kMessage); }),
         "",
         0,
         {"--error", "--no-markup", kTitleArg, kTextArg},
         true},
        {"okcancel ok",
         [] { return os::okCancelBox(kTitle, kMessage, true); },
         "",
         0,
         {"--question", "--no-markup", "--ok-label=OK", "--cancel-label=Cancel", kTitleArg, kTextArg},
         true},
        {"okcancel cancel, default cancel",
         [] { return os::okCancelBox(kTitle, kMessage, false); },
         "",
         1,
         {"--question", "--no-markup", "--ok-label=OK", "--cancel-label=Cancel", "--default-cancel",
          kTitleArg, kTextArg},
         false},
        {"yesno yes",
         [] { return os::yesNoBox(kTitle, kMessage, true); },
         "",
         0,
         {"--question", "--no-markup", kTitleArg, kTextArg},
         true},
        {"yesno no, default no",
         [] { return os::yesNoBox(kTitle, kMessage, false); },
         "",
         1,
         {"--question", "--no-markup", "--default-cancel", kTitleArg, kTextArg},
         false},
        {"yesno timeout",
         [] { return os::yesNoBox(kTitle, kMessage, true); },
         "",
         5,
         {"--question", "--no-markup", kTitleArg, kTextArg},
         false},
        {"yesno error exit",
         [] { return os::yesNoBox(kTitle, kMessage, true); },
         "",
         255,
         {"--question", "--no-markup", kTitleArg, kTextArg},
         false},
    };
    for (BoxCase const& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.out, c.code);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(args(), c.expected);
    }
}

TEST_F(FakeDialog, EmptyTextsStayEmptyArguments) {
    // Both options are still passed with nothing after the "=". The file dialogs differ here: an
    // empty path drops its "--filename" altogether.
    os::infoBox(String(), String());
    EXPECT_EQ(args(), (Args{"--info", "--no-markup", "--title=", "--text="}));
}

struct YesNoCancelCase {
    char const* out;
    int code;
    bool result;
    bool cancelled;
};

TEST_F(FakeDialog, YesNoCancelIsDecidedByTheButtonPrinted) {
    // All three buttons are extra buttons, so the program reports the choice by printing the label
    // and not by its exit code.
    Args const expected{"--question",        "--switch",
                        "--no-markup",       "--extra-button=Yes",
                        "--extra-button=No", "--extra-button=Cancel",
                        kTitleArg,           kTextArg};
    // The printed label decides: "Yes" gives true although the exit code is 1, and exit code 0
    // with no label is a cancel. One trailing newline is removed and the rest must match exactly,
    // so "No\n\n" leaves "No\n", which is no label, and "yes" fails on its case. Anything
    // unmatched counts as cancelled.
    YesNoCancelCase const cases[] = {
        {"Yes\n", 1, true, false}, {"No\n", 1, false, false}, {"Cancel\n", 1, false, true},
        {"", 1, false, true}, // Escape or a closed window
        {"", 0, false, true},      {"Yes", 1, true, false},   {"No\n\n", 1, false, true},
        {"yes\n", 1, false, true}, {"", 255, false, true},
    };
    for (YesNoCancelCase const& c : cases) {
        SCOPED_TRACE(std::string("stdout \"") + c.out + "\" exit " + std::to_string(c.code));
        for (bool defaultButton : {true, false}) {
            answer(c.out, c.code);
            // Starts as the opposite of the expected value, so the check passes only if the box
            // writes the flag in both outcomes.
            bool cancelled = !c.cancelled;
            EXPECT_EQ(os::yesNoCancelBox(kTitle, kMessage, defaultButton, &cancelled), c.result);
            EXPECT_EQ(cancelled, c.cancelled);
            EXPECT_EQ(args(), expected) << "the default button adds nothing";

            answer(c.out, c.code);
            cancelled = !c.cancelled;
            // The general question box must decide exactly as the direct call does.
            EXPECT_EQ(
                os::questionBox(kTitle, kMessage, os::DialogType::YesNoCancel, defaultButton, &cancelled),
                c.result);
            EXPECT_EQ(cancelled, c.cancelled);

            answer(c.out, c.code);
            EXPECT_EQ(os::yesNoCancelBox(kTitle, kMessage, defaultButton, nullptr), c.result);
        }
    }
}

// The program always answers with exit code 0, so a box that is shown returns true and a type
// outside the known ones returns false. That is why the result is compared with the same column as
// whether the program ran.
TEST_F(FakeDialog, QuestionBoxShowsTheBoxOfItsType) {
    struct Case {
        os::DialogType type;
        bool ran;
        Args first;
    } const cases[] = {
        {os::DialogType::OkCancel,
         true,
         {"--question", "--no-markup", "--ok-label=OK", "--cancel-label=Cancel"}},
        {os::DialogType::YesNo, true, {"--question", "--no-markup", kTitleArg, kTextArg}},
        {static_cast<os::DialogType>(3), false, {}},
        {static_cast<os::DialogType>(-1), false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        answer("", 0);
        bool cancelled = true;
        EXPECT_EQ(os::questionBox(kTitle, kMessage, c.type, true, &cancelled), c.ran);
        EXPECT_TRUE(cancelled) << "only the three-button box stores it";
        EXPECT_EQ(ran(), c.ran);
        Args const got = args();
        // Compares only the leading arguments, enough to tell the boxes apart. The smaller of the
        // two sizes keeps the end iterator inside the list when fewer arguments arrived; the
        // shorter piece then fails the comparison.
        EXPECT_EQ(Args(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), c.first.size()))),
                  c.first);
    }
}

struct InputCase {
    char const* out;
    int code;
    bool ok;
    char const* text;
};

TEST_F(FakeDialog, InputBoxAnswers) {
    // Exactly one trailing newline is removed: "two\n\n" becomes "two\n", and text without a
    // newline is kept whole. The exit code decides before the text does, so "typed" with code 1 is
    // dropped.
    InputCase const cases[] = {
        {"typed\n", 0, true, "typed"},
        {"\n", 0, true, ""}, // confirmed empty
        {"", 1, false, ""},
        {"typed\n", 1, false, ""}, // cancelled
        {"two\n\n", 0, true, "two\n"},
        {"no newline", 0, true, "no newline"},
        {"-x $(y) \"q\"\n", 0, true, "-x $(y) \"q\""},
    };
    for (InputCase const& c : cases) {
        SCOPED_TRACE(std::string("stdout \"") + c.out + "\" exit " + std::to_string(c.code));
        answer(c.out, c.code);
        // The inner function reports through ok whether the user confirmed. os::inputBox returns
        // only the text, so a confirmed empty entry and a cancel both come back as "" and callers
        // cannot tell them apart.
        qv::impl::DialogAnswer const a = qv::impl::tinyfd_inputBox("t", "m", "d");
        EXPECT_EQ(a.ok, c.ok);
        EXPECT_EQ(str(a.text), c.text);
        answer(c.out, c.code);
        EXPECT_EQ(str(os::inputBox(String("t"), String("m"), String("d"))), c.text);
    }
}

TEST_F(FakeDialog, InputBoxArguments) {
    // In the first row the message part a\b becomes a\\b and x_y becomes x__y, whereas the default
    // text keeps its single backslash and underscore. Quotes, dashes and the line break pass
    // unchanged in both.
    struct Case {
        char const* message;
        char const* defaultText;
        Args expected;
    } const cases[] = {
        // The entry's label reads "_" as a mnemonic marker and unescapes
        // backslashes, so both are doubled; the entry text is taken as it is.
        {kMessage,
         "-d 'x' $(touch MARK) a\\b_c",
         {"--entry", kTitleArg, "--text=-m\n\"q\" $(touch MARK) a\\\\b\\\\\\\\c; x__y",
          "--entry-text=-d 'x' $(touch MARK) a\\b_c"}},
        {"", "", {"--entry", kTitleArg, "--text=", "--entry-text="}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        answer("\n", 0);
        os::inputBox(kTitle, String(c.message), String(c.defaultText));
        EXPECT_EQ(args(), c.expected);
    }
}

struct ColourBytesCase {
    Rgb colour;
    char const* arg;
};

TEST_F(FakeDialog, ColourOpensOnTheRoundedLowBytes) {
    // Each component is multiplied by 255, rounded, and cut to its low 8 bits. 0.5 gives 127.5 and
    // so 128; 1.2 gives 306, minus 256 is 50; -0.2 gives -51, which wraps to 205. 3000000001
    // leaves 1, which needs an integer wider than 32 bits. NaN, the infinities and values too
    // large for 64 bits give 0. 1e17 does fit, but it is a multiple of 2^17, so its low byte is 0.
    ColourBytesCase const cases[] = {
        {{{1, 0, 0}}, "--color=rgb(255,0,0)"},
        {{{0.5, 0.25, 0.75}}, "--color=rgb(128,64,191)"}, // halves round away from zero
        {{{1.2, -0.2, 2}}, "--color=rgb(50,205,254)"},    // wraps, no clamping
        {{{1e6, 3000000001.0 / 255.0, -3000000001.0 / 255.0}}, "--color=rgb(192,1,255)"}, // beyond 32 bits
        {{{kNaN, kInf, -kInf}}, "--color=rgb(0,0,0)"},
        {{{1e300, -1e300, 1e17 / 255}}, "--color=rgb(0,0,0)"}, // 2^63 and more
        {{{0.00196078431372549, 0.001960784313725, -0.00196078431372549}}, "--color=rgb(1,0,255)"},
    };
    for (ColourBytesCase const& c : cases) {
        SCOPED_TRACE(c.arg);
        answer("", 1);
        Rgb const back = os::chooseColor(kTitle, c.colour);
        // The rounded bytes only go to the program. A cancel returns the caller's doubles, so 1.2
        // comes back as 1.2 and not as 50/255.
        expectSameColour(back, c.colour); // cancelled: the input itself
        EXPECT_EQ(args(), (Args{"--color-selection", kTitleArg, c.arg}));
    }
}

struct ColourAnswerCase {
    char const* out;
    int code;
    bool ok;
    Rgb result;
};

// The factor from a byte to a component. Expected values multiply by it, since dividing by 255
// does not give the same bits for every byte and the comparison is bit by bit.
double const kStep = 0.00392156862745098;

TEST_F(FakeDialog, ColourAnswers) {
    // 1.5 and the NaN would not survive a fallback that clamped the colour or sent it through
    // bytes.
    Rgb const given{{0.3, 1.5, kNaN}};
    // Bytes are scaled by kStep unless none of them is above 1: "rgb(1,0,1)" gives 1.0, 0.0, 1.0,
    // but in "rgb(2,0,1)" the last 1 becomes a single step. Out-of-range numbers are clamped
    // first, 300 to 255 and -5 to 0. The form is strict: three numbers for rgb, four for rgba with
    // the fourth ignored, and nothing after the bracket but a newline. Everything else, like a
    // non-zero exit code, returns the given colour.
    ColourAnswerCase const cases[] = {
        {"rgb(255,0,0)\n", 0, true, {{1.0, 0.0, 0.0}}},
        {"rgb(1,0,1)\n", 0, true, {{1.0, 0.0, 1.0}}}, // bytes 0 and 1 are taken as they are
        {"rgb(1,1,1)\n", 0, true, {{1.0, 1.0, 1.0}}},
        {"rgb(0,0,0)\n", 0, true, {{0.0, 0.0, 0.0}}},
        {"rgb(2,0,1)\n", 0, true, {{2 * kStep, 0.0, kStep}}},
        // 33 x the constant differs from 33 / 255 in the last bit.
        {"rgb(33,37,128)\n", 0, true, {{33 * kStep, 37 * kStep, 128 * kStep}}},
        {"rgba(10,20,30,0.5)\n", 0, true, {{10 * kStep, 20 * kStep, 30 * kStep}}},
        {"rgba(10,20,30,1)", 0, true, {{10 * kStep, 20 * kStep, 30 * kStep}}},
        {"rgb(300,-5,99999999999999999999)\n", 0, true, {{1.0, 0.0, 1.0}}}, // clamped: (255, 0, 255)
        {"rgb(255,0,0)\n", 1, false, given},
        {"", 0, false, given},
        {"#ff0000\n", 0, false, given},
        {"rgb(1,2)\n", 0, false, given},
        {"rgb(1,2,3) x\n", 0, false, given},
        {"rgb(1,2,3,4)\n", 0, false, given},
        {"rgba(1,2,3)\n", 0, false, given},
        {"rgb(a,2,3)\n", 0, false, given},
    };
    for (ColourAnswerCase const& c : cases) {
        SCOPED_TRACE(std::string("stdout \"") + c.out + "\" exit " + std::to_string(c.code));
        answer(c.out, c.code);
        expectSameColour(os::chooseColor(kTitle, given), c.result);
    }
    // Confirms that the row with 33 can tell multiplying from dividing; if both gave the same
    // bits, that row would prove nothing about the method.
    EXPECT_FALSE(sameBits(33 * kStep, 33 / 255.0));
}

struct FileCase {
    char const* name;
    // Returns a list even for the dialogs that choose one path, so that a single table covers them
    // all.
    std::function<std::vector<std::string>()> call;
    char const* out;
    int code;
    Args expected;
    std::vector<std::string> result;
};

std::vector<std::string> one(String const& s) { return {str(s)}; }

StringVector list(std::vector<char const*> const& items) {
    StringVector v;
    for (char const* s : items) v.push_back(String(s));
    return v;
}

// For a single choice the answer loses one newline and is cut at the first "|", so "a|b" gives
// "a". For several, "|" separates the names and empty pieces are dropped: "|a||b|" gives a and b,
// and "|" alone gives an empty list. A cancel, or an answer with nothing printed, gives one empty
// string instead. Callers of browseFiles therefore have to handle both an empty list and an empty
// name.
TEST_F(FakeDialog, FileDialogs) {
    std::string const title = kTitleArg;
    auto const browse = [](char const* path, char const* description, std::vector<char const*> filters) {
        // Captures by value because the closure runs later from the table, after the parameters of
        // this lambda are gone.
        return [=] { return one(fs::browseFile(kTitle, String(path), String(description), list(filters))); };
    };
    auto const browseMany = [](std::vector<char const*> filters) {
        return [=] { return strs(fs::browseFiles(kTitle, String("/d"), String("Images"), list(filters))); };
    };
    // A filter option reads "description (list) | patterns". "png" and ".gif" become *.png and
    // *.gif, while "*.png" stays as it is. An empty filter gives the pattern "*." but is left out
    // of the list in brackets. A "|" in the description turns into "/", because that character
    // separates the name from the patterns. Without filters the whole option is dropped, even if
    // there is a description, and an empty path drops "--filename".
    FileCase const cases[] = {
        {"open with filters",
         browse("/d/x.png", "Images", {"png", "jpg"}),
         "/a/b.png\n",
         0,
         {"--file-selection", title, "--filename=/d/x.png", "--file-filter=Images (png, jpg) | *.png *.jpg"},
         {"/a/b.png"}},
        {"patterns",
         browse("/d", "Images", {"*.png", "tif", ".gif", ""}),
         "x\n",
         0,
         {"--file-selection", title, "--filename=/d",
          "--file-filter=Images (*.png, tif, .gif) | *.png *.tif *.gif *."},
         {"x"}},
        {"no filter",
         browse("/d", "Images", {}),
         "x\n",
         0,
         {"--file-selection", title, "--filename=/d"},
         {"x"}},
        {"no default path",
         browse("", "Images", {"png"}),
         "x\n",
         0,
         {"--file-selection", title, "--file-filter=Images (png) | *.png"},
         {"x"}},
        {"'|' in the description",
         browse("/d", "a|b", {"png"}),
         "x\n",
         0,
         {"--file-selection", title, "--filename=/d", "--file-filter=a/b (png) | *.png"},
         {"x"}},
        {"a leading '-' and quotes",
         browse("-p 'q' $(touch MARK)", "-d \"q\"", {"-x"}),
         "x\n",
         0,
         {"--file-selection", title, "--filename=-p 'q' $(touch MARK)", "--file-filter=-d \"q\" (-x) | *.-x"},
         {"x"}},
        {"a name with '|' is cut",
         browse("/d", "Images", {}),
         "a|b\n",
         0,
         {"--file-selection", title, "--filename=/d"},
         {"a"}},
        {"'|' alone",
         browse("/d", "Images", {}),
         "|\n",
         0,
         {"--file-selection", title, "--filename=/d"},
         {""}},
        {"one newline removed",
         browse("/d", "Images", {}),
         "/x\n\n",
         0,
         {"--file-selection", title, "--filename=/d"},
         {"/x\n"}},
        {"open cancelled",
         browse("/d", "Images", {}),
         "/x\n",
         1,
         {"--file-selection", title, "--filename=/d"},
         {""}},
        {"several",
         browseMany({"png"}),
         "/a|/b c\n",
         0,
         {"--file-selection", title, "--filename=/d", "--multiple", "--separator=|",
          "--file-filter=Images (png) | *.png"},
         {"/a", "/b c"}},
        {"several, empty pieces dropped",
         browseMany({}),
         "|a||b|\n",
         0,
         {"--file-selection", title, "--filename=/d", "--multiple", "--separator=|"},
         {"a", "b"}},
        {"several, '|' alone",
         browseMany({}),
         "|\n",
         0,
         {"--file-selection", title, "--filename=/d", "--multiple", "--separator=|"},
         {}},
        {"several cancelled",
         browseMany({}),
         "",
         1,
         {"--file-selection", title, "--filename=/d", "--multiple", "--separator=|"},
         {""}},
        {"several, nothing printed",
         browseMany({}),
         "",
         0,
         {"--file-selection", title, "--filename=/d", "--multiple", "--separator=|"},
         {""}},
        {"save",
         [] { return one(fs::saveFile(kTitle, String("/d/new.png"), String("Images"), list({"png"}))); },
         "/d/new.png\n",
         0,
         {"--file-selection", title, "--filename=/d/new.png", "--save", "--confirm-overwrite",
          "--file-filter=Images (png) | *.png"},
         {"/d/new.png"}},
        {"save cancelled",
         [] { return one(fs::saveFile(kTitle, String(""), String(""), list({}))); },
         "",
         1,
         {"--file-selection", title, "--save", "--confirm-overwrite"},
         {""}},
        {"folder",
         [] { return one(fs::browseDir(kTitle, String("/home"))); },
         "/home/u\n",
         0,
         {"--file-selection", title, "--filename=/home", "--directory"},
         {"/home/u"}},
        {"folder cancelled",
         [] { return one(fs::browseDir(kTitle, String(""))); },
         "/x\n",
         5,
         {"--file-selection", title, "--directory"},
         {""}},
    };
    for (FileCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the call, which reads the answer, and so before args, which reads
        // what the call recorded.
        answer(c.out, c.code);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(args(), c.expected);
    }
}

TEST_F(FakeDialog, BeepStartsNoProcess) {
    qvtest::StdoutCapture capture;
    os::beep();
    std::string const out = capture.text();
    EXPECT_EQ(out, "");
    // SetUp has removed argv, so the file could only come from the beep.
    EXPECT_FALSE(ran());
}

// A program that cannot start, or dies, is a cancel.
TEST_F(FakeDialog, UnusableProgramsCancel) {
    qvtest::writeFile(m_dir / "killed", "#!/bin/sh\nkill -9 $$\n");
    ::chmod((m_dir / "killed").c_str(), 0755);
    ::mkdir((m_dir / "dir").c_str(), 0755);
    // Three ways to fail: there is no such file; the path exists with its execute bits set but is
    // a directory; and the program starts but is killed by a signal, so it has no exit code to
    // read.
    std::string const programs[] = {m_dir / "missing", m_dir / "dir", m_dir / "killed"};
    for (std::string const& p : programs) {
        SCOPED_TRACE(p);
        qv::impl::setDialogProgram(String(p.c_str()));
        // Starts as false, so the box itself has to report the cancel.
        bool cancelled = false;
        EXPECT_FALSE(os::yesNoCancelBox(kTitle, kMessage, true, &cancelled));
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(os::okCancelBox(kTitle, kMessage, true));
        EXPECT_EQ(str(os::inputBox(kTitle, kMessage, String("d"))), "");
        Rgb const given{{0.1, 0.2, 0.3}};
        expectSameColour(os::chooseColor(kTitle, given), given);
        EXPECT_EQ(strs(fs::browseFiles(kTitle, String(), String(), StringVector())),
                  (std::vector<std::string>{""}));
        // The default button passed is 1, yet the answer must be 0: a failure never counts as the
        // default choice.
        EXPECT_EQ(qv::impl::tinyfd_messageBox("t", "m", "ok", "info", 1), 0);
        // Checked after each program, since a failed start can also leave a child that has to be
        // reaped.
        expectNoChildLeft();
    }
}

TEST_F(FakeDialog, ErrnoAndTheRecordAreKept) {
    // A failed start comes first and a normal run second, because both paths go through system
    // calls that can change errno.
    qv::impl::setDialogProgram(String((m_dir / "missing").c_str()));
    os::setCurrentError(5, String("sentinel"), String("kept"));
    // 1234 is no error number on Linux, so finding it afterwards means errno was kept and not set
    // again by chance.
    errno = 1234;
    os::infoBox(String("t"), String("m"));
    EXPECT_EQ(errno, 1234);
    qv::impl::setDialogProgram(String((m_dir / "fake").c_str()));
    errno = 1234;
    // Uses the empty answer and exit code 0 from SetUp, which is a yes.
    EXPECT_TRUE(os::yesNoBox(String("t"), String("m"), true));
    EXPECT_EQ(errno, 1234);
    EXPECT_EQ(os::currentErrorCode(), 5);
    EXPECT_EQ(str(os::currentErrorCaller()), "sentinel");
}

// The program found in PATH when no hook is set. In a child process, since
// the lookup is made once per process.
TEST(DialogsLookup, FirstExecutableZenityInAbsolutePathEntries) {
    qvtest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ::mkdir((dir / "rel").c_str(), 0755);
    ::mkdir((dir / "empty").c_str(), 0755);
    ::mkdir((dir / "bin").c_str(), 0755);
    ::mkdir((dir / "bin2").c_str(), 0755);
    ::mkdir((dir / "bin/zenity").c_str(), 0755); // a directory is no program
    // The decoy under rel records into the directory "wrong", the proper program under bin2 into
    // the top one. Where argv appears tells which of them ran.
    writeFakeProgram(dir / "rel/zenity", dir / "wrong");
    writeFakeProgram(dir / "bin2/zenity", dir.path());
    ::mkdir((dir / "wrong").c_str(), 0755);
    qvtest::writeFile(dir / "answer", "");
    qvtest::writeFile(dir / "code", "0");
    qvtest::writeFile(dir / "wrong/answer", "");
    qvtest::writeFile(dir / "wrong/code", "0");
    // The changes to the working directory, PATH and DISPLAY stay in the child and cannot affect
    // later tests.
    qvtest::inChildProcess([&] {
        // Makes "rel" lead to the decoy; from another directory that entry would find nothing and
        // the check would pass without meaning.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        // Walked in order: "rel" is relative, the empty entry stands for the working directory,
        // "empty" holds nothing, and in "bin" the name is a directory, so "bin2" has to be the
        // match. The system directories come last because the script needs cat; a zenity installed
        // there is not reached.
        std::string const path =
            "rel::" + (dir / "empty") + ":" + (dir / "bin") + ":" + (dir / "bin2") + ":/usr/bin:/bin";
        ::setenv("PATH", path.c_str(), 1);
        ::setenv("DISPLAY", ":qv-no-such-display", 1);
        EXPECT_TRUE(os::yesNoBox(String("t"), String("m"), true));
        EXPECT_TRUE(qvtest::exists(dir / "argv"));
        EXPECT_FALSE(qvtest::exists(dir / "wrong/argv")) << "a relative PATH entry was used";
    });
    expectNoChildLeft();
}

// ---- Localized lookup ----

struct LocalizedCase {
    std::vector<std::pair<char const*, char const*>> items;
    char const* language;
    char const* expected;
};

TEST(LocalizedItem, PicksTheLanguageThenTheUsersThenEnglish) {
    // The language asked for is looked up first as an exact key, so "EN" does not serve "en". If
    // it is missing, the "en" text is used: "fr" with only en and de gives "Hello". With no match
    // at all the result is empty. An empty language is a key like the others, so an item stored
    // under "" wins over "en".
    LocalizedCase const cases[] = {
        {{{"en", "Hello"}, {"de", "Hallo"}, {"fr", "Bonjour"}}, "de", "Hallo"},
        {{{"en", "Hello"}, {"de", "Hallo"}}, "fr", "Hello"},
        {{{"en", "Hello"}}, "es", "Hello"},
        {{{"en", "Hello"}}, "", "Hello"},
        {{{"de", "Hallo"}}, "fr", ""},
        {{}, "en", ""},
        {{{"", "empty key"}, {"en", "Hello"}}, "", "empty key"},
        {{{"EN", "upper"}}, "en", ""}, // keys are exact
    };
    for (LocalizedCase const& c : cases) {
        SCOPED_TRACE(c.language);
        qv::ds::HashMap<String, String> map;
        for (auto const& kv : c.items) map[String(kv.first)] = String(kv.second);
        // operator[] on the mutable map adds missing keys, as the loop above uses it to. The
        // lookup gets a const view, and the size taken here shows that asking for an absent
        // language stores nothing.
        qv::ds::HashMap<String, String> const& items = map;
        std::uint64_t const size = items.size();
        EXPECT_EQ(str(os::localizedItem(items, String(c.language))), c.expected);
        EXPECT_EQ(items.size(), size) << "the lookup added a key";
    }
}

// A text pointer never reaches the bool of a box.
template <class T, class = void>
struct TakesTextAsDefault : std::false_type {};
// Chosen only if yesNoBox accepts a T as its third argument. A string literal converts to bool
// silently, so yesNoBox(title, message, "No") would otherwise mean a default of yes.
template <class T>
struct TakesTextAsDefault<T, std::void_t<decltype(os::yesNoBox(String(), String(), std::declval<T>()))>>
    : std::true_type {};
// Checked at compile time, so a violation stops the build instead of failing a test. The bool
// check next to it guards against a trait that is false for everything, which would make this one
// pass for no reason.
static_assert(!TakesTextAsDefault<char const*>::value, "a text is no default button");
static_assert(TakesTextAsDefault<bool>::value, "a bool is");

// Three doubles of 8 bytes, with no padding or extra member. Trivially copyable means a copy keeps
// the bytes, which the bitwise colour comparisons depend on.
static_assert(sizeof(Rgb) == 24 && std::is_trivially_copyable_v<Rgb>, "three plain doubles");

} // namespace
