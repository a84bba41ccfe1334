// Assumes POSIX: localtime_r, gmtime_r, strftime.
#include "qv/sys_time.h"

#include <ctime>
#include <memory>

#include "platform/env_impl.h"

namespace qv::sys {
namespace impl {

class Time : public RefCounted {
public:
    explicit Time(std::int64_t s) : seconds(s) {}
    std::int64_t const seconds;
};

} // namespace impl

namespace {

impl::Time const* bodyOf(RefCounted* body) { return static_cast<impl::Time const*>(body); }

bool toCalendar(std::int64_t seconds, bool local, std::tm& out) {
    auto const t = static_cast<std::time_t>(seconds);
    if (static_cast<std::int64_t>(t) != seconds) return false;
    if (local) qv::impl::initLocalTime();
    return (local ? localtime_r(&t, &out) : gmtime_r(&t, &out)) != nullptr;
}

} // namespace

Time::Time() : Time(0) {}

Time::Time(std::int64_t secondsSinceEpoch) : RefersTo<RefCounted>(new impl::Time(secondsSinceEpoch)) {}

Time::~Time() = default;

Time Time::now() { return Time(static_cast<std::int64_t>(std::time(nullptr))); }

int Time::year() {
    std::tm tm{};
    if (!toCalendar(static_cast<std::int64_t>(std::time(nullptr)), true, tm)) return 1970;
    return tm.tm_year + 1900;
}

std::int64_t Time::secondsSinceEpoch() const { return bodyOf(body)->seconds; }

String Time::format(char const* pattern, bool local) const {
    if (pattern == nullptr || *pattern == '\0') return String();
    std::tm tm{};
    if (!toCalendar(bodyOf(body)->seconds, local, tm)) return String();
    // strftime gives 0 both for "too small" and for an empty text, so the
    // buffer grows a bounded number of times before the text counts as empty.
    char small[256];
    std::size_t n = std::strftime(small, sizeof small, pattern, &tm);
    if (n > 0) return String(small, n);
    for (std::size_t cap = 4 * sizeof small; cap <= (std::size_t(1) << 20); cap *= 4) {
        std::unique_ptr<char[]> big(new char[cap]);
        n = std::strftime(big.get(), cap, pattern, &tm);
        if (n > 0) return String(big.get(), n);
    }
    return String();
}

} // namespace qv::sys
