// The current-error record set, captured, cleared and read from many threads:
// a reader never sees the fields of two different errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qv/current_error.h"
#include "qv/string.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 5000;

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

// The three shapes a record can have here: one set by a writer (code n, caller
// "w<n>", message "m<n>"), one captured with EINVAL, and the cleared record.
bool consistent(qv::os::ErrorInfo const& e) {
    std::string caller = str(e.caller), message = str(e.message);
    if (caller.empty()) return e.code == 0 && message.empty();
    if (caller == "capture") return e.code == EINVAL && message == std::strerror(EINVAL);
    return caller == "w" + std::to_string(e.code) && message == "m" + std::to_string(e.code);
}

TEST(ErrorRecordThreads, ReadersNeverSeeMixedFields) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int r = 0; r < kRounds; ++r) {
                long long code = 1000 + static_cast<long long>(t) * kRounds + r;
                std::string n = std::to_string(code);
                switch ((t + r) % 4) {
                case 0: qv::os::setCurrentError(code, ("w" + n).c_str(), ("  m" + n + " \n").c_str()); break;
                case 1:
                    errno = EINVAL;
                    qv::os::captureCurrentError("capture");
                    break;
                case 2: qv::os::clearCurrentError(); break;
                default:
                    // The single-field accessors race with the writers by design;
                    // they only have to be free of data races.
                    (void)qv::os::currentErrorCode();
                    (void)qv::os::currentErrorCaller();
                    (void)qv::os::currentErrorMessage();
                    break;
                }
                if (!consistent(qv::os::currentError())) ADD_FAILURE() << "mixed record";
            }
        });
    }
    for (auto& th : threads) th.join();
    qv::os::clearCurrentError();
    qv::os::ErrorInfo e = qv::os::currentError();
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.caller.isEmpty());
    EXPECT_TRUE(e.message.isEmpty());
}

} // namespace
