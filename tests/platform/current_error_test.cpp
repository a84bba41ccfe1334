/*
 * Exercises the current-error record (code, caller, message) through its two writers:
 * setCurrentError, which is given the values, and captureCurrentError, which builds them from
 * errno and the pending dlerror text. The fixture clears all of that before each test, so a test
 * starts with nothing pending. failDlopen supplies loader failures, and loaderText repeats that
 * failure to get the text to compare with. Other library calls can change errno, so the tests set
 * it directly before the capture. One more check runs in a static destructor and reports through
 * the exit status.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "qv/current_error.h"
#include "qv/log.h"

namespace os = qv::os;

namespace {

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

// Leaves a dynamic-loader error pending.
void failDlopen() { ASSERT_EQ(::dlopen("/nonexistent/qv-no-such-lib.so", RTLD_NOW), nullptr); }

// Destroyed after everything built on first use during the tests: the
// record and the log must still work in other statics' destructors.
struct ExitProbe {
    // Statics are destroyed in reverse order of construction. g_exitProbe is built before main, so
    // objects first built inside the tests are gone when this runs.
    ~ExitProbe() {
        os::setCurrentError(9, qv::String("atExit", 0), qv::String(" late ", 0));
        os::ErrorInfo const e = os::currentError();
        // gtest has already given its result by now, so only the exit status can report a
        // mismatch. _Exit skips the remaining destructors; calling exit again during static
        // destruction is undefined.
        if (e.code != 9 || str(e.caller) != "atExit" || str(e.message) != "late") std::_Exit(3);
        qv::logMessage(static_cast<qv::LogType>(4), qv::String("at exit", 0));
    }
} g_exitProbe;

// The loader's own text for the failure of failDlopen, trimmed as the record
// trims its message.
std::string loaderText() {
    failDlopen();
    // Reading dlerror also clears it, so the helper leaves no loader error behind. It returns null
    // when nothing is pending, hence the fallback to an empty string.
    char const* d = ::dlerror();
    std::string t = d ? d : "";
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
    return t;
}

class CurrentError : public ::testing::Test {
protected:
    void SetUp() override { os::clearCurrentError(); }
};

// Only the message is trimmed, and only at its ends: " \t msg \r\n" is stored as "msg", while
// "inner  space" keeps both blanks and the caller " spaced caller " is stored unchanged. A message
// of blanks alone becomes empty. The code takes the full range of long long, negative values
// included.
TEST_F(CurrentError, SetStoresTrimmedMessage) {
    struct SetCase {
        long long code;
        char const* caller;
        char const* message;
        char const* stored;
    };
    SetCase const cases[] = {
        {5, "caller", " \t msg \r\n", "msg"},
        {-7, "negative", "x", "x"},
        {LLONG_MIN, "lowest", "inner  space", "inner  space"},
        {0, " spaced caller ", "   ", ""},
        {1, "vt", "\vx\v", "\vx\v"}, // \v is not white space here
        {2, "", "", ""},
    };
    for (SetCase const& c : cases) {
        os::setCurrentError(c.code, qv::String(c.caller, 0), qv::String(c.message, 0));
        EXPECT_EQ(os::currentErrorCode(), c.code) << c.caller;
        EXPECT_EQ(str(os::currentErrorCaller()), c.caller);
        EXPECT_EQ(str(os::currentErrorMessage()), c.stored) << c.caller;
        // The combined record must agree with the three single readers checked above.
        os::ErrorInfo const e = os::currentError();
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(str(e.caller), c.caller);
        EXPECT_EQ(str(e.message), c.stored);
    }
}

TEST_F(CurrentError, CaptureCombinesErrnoAndLoaderError) {
    // Copied into a string because a later strerror call may overwrite the buffer it returns.
    std::string const enoent = std::strerror(ENOENT);
    struct CaptureCase {
        char const* name;
        int errnoValue;
        bool loaderError;
    };
    CaptureCase const cases[] = {
        {"nothing pending", 0, false},
        {"errno only", ENOENT, false},
        {"loader only", 0, true},
        {"both", ENOENT, true},
    };
    for (CaptureCase const& c : cases) {
        // The failing dlopen comes before the assignment because it may change errno itself; the
        // value of the case has to be the last thing set before the capture.
        if (c.loaderError) failDlopen();
        errno = c.errnoValue;
        os::captureCurrentError(qv::String("cap", 0));
        os::ErrorInfo const e = os::currentError();
        EXPECT_EQ(e.code, c.errnoValue) << c.name;
        EXPECT_EQ(str(e.caller), "cap");
        std::string const m = str(e.message);
        if (!c.loaderError) {
            // With errno 0 and no loader error the message is empty, not the text strerror has for
            // 0.
            EXPECT_EQ(m, c.errnoValue ? enoent : "") << c.name;
            continue;
        }
        EXPECT_NE(m.find("qv-no-such-lib.so"), std::string::npos) << m;
        std::string const loader = loaderText();
        // When both are pending, the errno text comes first and the loader text follows in
        // brackets, as "No such file or directory [...]". A loader error alone is stored without
        // brackets, and the code stays 0.
        EXPECT_EQ(m, c.errnoValue ? enoent + " [" + loader + "]" : loader) << c.name;
        // The capture consumed the loader error.
        errno = 0;
        os::captureCurrentError(qv::String("again", 0));
        EXPECT_EQ(str(os::currentErrorMessage()), "") << c.name;
    }
}

TEST_F(CurrentError, CaptureOfUnknownCodeKeepsTheSystemText) {
    // 99999 and -5 name no error, yet strerror still makes a text for them, which the record must
    // hold unchanged. EDOM is the known code among them.
    for (int code : {99999, -5, EDOM}) {
        std::string const expected = std::strerror(code);
        errno = code;
        os::captureCurrentError(qv::String("odd", 0));
        EXPECT_EQ(os::currentErrorCode(), code);
        EXPECT_EQ(str(os::currentErrorMessage()), expected) << code;
        EXPECT_FALSE(expected.empty());
    }
}

TEST_F(CurrentError, ClearResetsRecordErrnoAndLoaderError) {
    os::setCurrentError(3, qv::String("x", 0), qv::String("y", 0));
    failDlopen();
    errno = EACCES;
    os::clearCurrentError();
    // Checked first, before another call can touch errno.
    EXPECT_EQ(errno, 0);
    os::ErrorInfo const e = os::currentError();
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.caller.isEmpty());
    EXPECT_TRUE(e.message.isEmpty());
    // With errno at 0, a loader error that survived the clear would be the only possible source of
    // a message here.
    os::captureCurrentError(qv::String("after", 0));
    EXPECT_TRUE(os::currentErrorMessage().isEmpty());
}

TEST_F(CurrentError, CaptureAfterSuccessfulCallRecordsNoError) {
    struct OutcomeCase {
        bool succeeded;
        int errnoValue;
        long long code;
        std::string message;
    };
    OutcomeCase const cases[] = {
        {true, EINVAL, 0, ""}, // glibc's successful realpath leaves EINVAL behind
        {true, 0, 0, ""},
        {false, EACCES, EACCES, std::strerror(EACCES)},
    };
    // The second argument of the capture tells whether the call succeeded. When true, errno is
    // ignored: EINVAL with success gives code 0 and an empty message, though the caller is still
    // recorded. When false, EACCES is recorded with its text.
    for (OutcomeCase const& c : cases) {
        errno = c.errnoValue;
        os::captureCurrentError(qv::String("canonical", 0), c.succeeded);
        EXPECT_EQ(os::currentErrorCode(), c.code);
        EXPECT_EQ(str(os::currentErrorCaller()), "canonical");
        EXPECT_EQ(str(os::currentErrorMessage()), c.message);
    }
    // A loader error left by someone else is not blamed on a successful call.
    failDlopen();
    os::captureCurrentError(qv::String("ok", 0), true);
    EXPECT_TRUE(os::currentErrorMessage().isEmpty());
    errno = 0;
    // This capture does look at the loader, so an empty message shows that the successful one
    // before it discarded the pending error.
    os::captureCurrentError(qv::String("next", 0));
    EXPECT_TRUE(os::currentErrorMessage().isEmpty());
}

// The success flag is a bool: a text or a result pointer handed there by
// mistake must not compile as "succeeded".
template <class A, class = void>
struct CapturesWith : std::false_type {};
// Chosen only if the call compiles with an A as second argument. A pointer converts to bool
// implicitly, so a plain bool parameter alone would accept it.
template <class A>
struct CapturesWith<A, std::void_t<decltype(os::captureCurrentError(qv::String(), std::declval<A>()))>>
    : std::true_type {};

TEST_F(CurrentError, SuccessFlagTakesNoPointer) {
    EXPECT_FALSE(CapturesWith<char const*>::value);
    EXPECT_FALSE(CapturesWith<char*>::value);
    EXPECT_TRUE(CapturesWith<bool>::value);
}

// Each record identifies its writer: thread 2 stores code 3, caller "t3" and either "m3" or the
// strerror text of 3. A reader may get the record of any thread, so the check starts from the code
// it read and not from its own number. Code 3 with caller "t5" would be a mix of two writes and is
// counted.
TEST_F(CurrentError, ReadersNeverSeeMixedRecords) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    std::vector<int> bad(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // Each thread counts in its own element, and the vector is not resized while they run, so
        // the references stay valid and need no lock. The counts are read after the joins.
        threads.emplace_back([t, &mine = bad[static_cast<std::size_t>(t)]] {
            qv::String const caller(("t" + std::to_string(t + 1)).c_str(), 0);
            qv::String const message((" m" + std::to_string(t + 1) + "\n").c_str(), 0);
            for (int i = 0; i < kRounds; ++i) {
                if (i % 2) {
                    os::setCurrentError(t + 1, caller, message);
                } else {
                    // errno is separate for each thread, so the captures compete only for the
                    // record.
                    errno = t + 1;
                    os::captureCurrentError(caller);
                }
                os::ErrorInfo const e = os::currentError();
                std::string const c = str(e.caller);
                std::string const m = str(e.message);
                bool const fromSet = m == "m" + std::to_string(e.code);
                bool const fromCapture = m == std::strerror(static_cast<int>(e.code));
                if (c != "t" + std::to_string(e.code) || !(fromSet || fromCapture)) ++mine;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (std::size_t t = 0; t < bad.size(); ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
}

} // namespace
