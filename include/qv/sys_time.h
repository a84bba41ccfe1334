// qv::sys::Time: a point in time, whole seconds since the epoch, behind a
// counted handle.
//
// format() renders it with a strftime pattern in local time or UTC and gives
// the empty string when the time cannot be converted (far outside the range
// the C library handles) or the text would be empty. Nothing else can fail.
// The body never changes after construction, so handles may be shared across
// threads; the conversions are the reentrant ones.
#pragma once

#include <cstdint>

#include "qv/refcounted.h"
#include "qv/string.h"

namespace qv::sys {

class Time : public RefersTo<RefCounted> {
public:
    // The epoch, 1970-01-01 00:00:00 UTC.
    Time();
    explicit Time(std::int64_t secondsSinceEpoch);
    ~Time() override;

    // The current time.
    static Time now();

    // The current year in local time, e.g. 2026.
    static int year();

    std::int64_t secondsSinceEpoch() const;

    // The time rendered by the strftime pattern, in local time when local is
    // true and in UTC otherwise: Time(0).format("%Y-%m-%d", false) -> "1970-01-01".
    String format(char const* pattern, bool local) const;
};

} // namespace qv::sys
