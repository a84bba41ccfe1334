// Formatting of values, durations and times into qv::String.
//
// Numbers are written into stack buffers by std::to_chars and fmt's integer
// conversion, neither of which reads the locale, so a formatted number costs
// only the String's own allocation and no call touches the process locale or
// takes a lock.
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "qv/math.h"
#include "qv/string.h"
#include "text/format_buffer.h"
#include "text/format_double.h"
#include "text/hex.h"
#include "text/string_body.h"

namespace qv::impl {

// std::to_chars writes the same exactly rounded text as fmt's "{:.Nf}" and
// printf's "%.Nf" ("inf", "-nan" included), never reads the locale, and costs
// less than half of fmt.
std::size_t formatDoubleText(char* out, double x, int decimals) {
    // Counts outside 0 to 24 are clamped, not rejected. The caller's buffer must hold
    // kDoubleTextMax bytes, and no terminator is written.
    int const n = decimals < 0 ? 0 : decimals > 24 ? 24 : decimals;
    auto const written = std::to_chars(out, out + kDoubleTextMax, x, std::chars_format::fixed, n);
    std::size_t len = static_cast<std::size_t>(written.ptr - out);
    // A failed conversion leaves no usable text, so a fixed "0.0" takes its place.
    if (written.ec != std::errc() || len == 0) {
        std::memcpy(out, "0.0", 3);
        return 3;
    }
    char const* point = static_cast<char const*>(std::memchr(out, '.', len));
    if (!point) return len; // n = 0, inf, nan
    // Trimming stops at the point, so zeros of the whole part survive: 100.00 becomes "100", not
    // "1".
    std::size_t const d = static_cast<std::size_t>(point - out);
    // The last decimal goes when the one before it is a zero: 1.05 -> "1.0".
    if (len - d - 1 == static_cast<std::size_t>(n) && out[len - 2] == '0') --len;
    while (len > d && (out[len - 1] == '0' || out[len - 1] == '.')) --len;
    return len == 0 ? 1 : len;
}

} // namespace qv::impl

namespace qv {

namespace {

String formatDouble(double x, int decimals) {
    char text[impl::kDoubleTextMax];
    return impl::makeString(text, impl::formatDoubleText(text, x, decimals));
}

// Decimal, or "0x" + hex digits: signed types lowercase with the sign after
// the prefix, unsigned types uppercase.
template <class T>
String formatInteger(T v, String::Radix radix) {
    if (radix == String::Radix::Dec) {
        fmt::format_int digits(v);
        return impl::makeString(digits.data(), digits.size());
    }
    using U = std::make_unsigned_t<T>;
    char buf[2 + 1 + 2 * sizeof(T)];
    char* end = buf + sizeof buf;
    char* p = end;
    bool const negative = std::is_signed<T>::value && v < 0;
    U mag = negative ? static_cast<U>(U(0) - static_cast<U>(v)) : static_cast<U>(v);
    char const* digits = std::is_signed<T>::value ? impl::kHexDigitsLower : impl::kHexDigitsUpper;
    do {
        *--p = digits[mag & 0xF];
        mag = static_cast<U>(mag >> 4);
    } while (mag != 0);
    if (negative) *--p = '-';
    *--p = 'x';
    *--p = '0';
    return impl::makeString(p, static_cast<std::size_t>(end - p));
}

// One row per leading unit, largest first; every number is passed as the
// unsigned int that "%u" reads (printf ignores the trailing extra ones).
struct DurationForms {
    // Row i of plain and colon is the pattern used when part i is the first that is not zero, so
    // each table needs one row per part.
    char const* const* plain;
    char const* const* colon;
    char const* zeroPlain;
};

String formatDuration(unsigned long long const* parts, int count, DurationForms const& forms, bool colons) {
    for (int i = 0; i < count; ++i) {
        if (parts[i] == 0) continue;
        unsigned int a[5] = {};
        for (int j = i; j < count; ++j) a[j - i] = static_cast<unsigned int>(parts[j]);
        char const* pattern = colons ? forms.colon[i] : forms.plain[i];
        return String::format(pattern, a[0], a[1], a[2], a[3], a[4]);
    }
    char const* zero = colons ? "0" : forms.zeroPlain;
    return impl::makeString(zero, std::strlen(zero));
}

} // namespace

String String::formatv(char const* fmt, std::va_list args) {
    impl::FormattedText text(fmt, args);
    if (text.size() == 0) return String();
    // The long form adopts its block; a "%c" of 0 ends the text early.
    if (char* block = text.releaseHeap()) return impl::adoptString(block, std::strlen(block));
    return impl::makeString(text.data(), text.size());
}

String String::format(char const* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    String s = formatv(fmt, args);
    va_end(args);
    return s;
}

String String::format(bool b) { return String(b); }
String String::format(char c) { return String(c); }
// The float is widened to double, and six decimals hide the error this exposes: 0.1f gives "0.1",
// where twelve would give "0.10000000149".
String String::format(float x) { return formatDouble(x, 6); }
String String::format(float x, int decimals) { return formatDouble(x, decimals); }
String String::format(double x) { return formatDouble(x, 12); }
String String::format(double x, int decimals) { return formatDouble(x, decimals); }

String String::format(signed char v, Radix r) { return formatInteger(v, r); }
String String::format(short v, Radix r) { return formatInteger(v, r); }
String String::format(int v, Radix r) { return formatInteger(v, r); }
String String::format(long v, Radix r) { return formatInteger(static_cast<long long>(v), r); }
String String::format(long long v, Radix r) { return formatInteger(v, r); }
String String::format(unsigned char v, Radix r) { return formatInteger(v, r); }
String String::format(unsigned short v, Radix r) { return formatInteger(v, r); }
String String::format(unsigned int v, Radix r) { return formatInteger(v, r); }
String String::format(unsigned long v, Radix r) {
    return formatInteger(static_cast<unsigned long long>(v), r);
}
String String::format(unsigned long long v, Radix r) { return formatInteger(v, r); }

// The word goes through the unsigned overload: uppercase digits after "0x", without leading zeros,
// so a word of 255 gives "0xFF".
String String::format(math::Argb8 c) { return format(static_cast<unsigned int>(c.word()), Radix::Hex); }
String String::format(math::ColorRef c) { return format(static_cast<unsigned int>(c.word()), Radix::Hex); }

// Only the leading unit is unbounded; there are no days. 3725 seconds splits into 1, 2, 5 and
// gives "1h 2m 5s", or "1:2:5" with colons, where nothing is padded to two digits.
String String::formatSeconds(unsigned long long s, bool colons) {
    static char const* const plain[] = {"%uh %um %us", "%um %us", "%us"};
    static char const* const colon[] = {"%u:%u:%u", "%u:%u", "%u"};
    unsigned long long const parts[] = {s / 3600, s / 60 % 60, s % 60};
    return formatDuration(parts, 3, {plain, colon, "0s"}, colons);
}

String String::formatMilliSeconds(unsigned long long ms, bool colons) {
    static char const* const plain[] = {"%uh %um %us %ums", "%um %us %ums", "%us %ums", "%ums"};
    static char const* const colon[] = {"%u:%u:%u:%u", "%u:%u:%u", "%u:%u", "%u"};
    // For 61005 the parts are 0, 1, 1, 5, so the hour row is skipped and the text is "1m 1s 5ms".
    unsigned long long const parts[] = {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
    return formatDuration(parts, 4, {plain, colon, "0ms"}, colons);
}

String String::formatMicroSeconds(unsigned long long us, bool colons) {
    static char const* const plain[] = {"%uh %um %us %u.%ums", "%um %us %u.%ums", "%us %u.%ums", "%u.%ums",
                                        "%u\xCE\xBCs"};
    static char const* const colon[] = {"%u:%u:%u:%u:%u", "%u:%u:%u:%u", "%u:%u:%u", "%u:%u", "%u"};
    unsigned long long const parts[] = {us / 3600000000ULL, us / 60000000 % 60, us / 1000000 % 60,
                                        us / 1000 % 1000, us % 1000};
    return formatDuration(parts, 5, {plain, colon, "0\xCE\xBCs"}, colons);
}

String String::formatTime(unsigned long long t) {
    std::time_t when;
    if (t == 0) {
        when = std::time(nullptr);
    } else {
        if (t > static_cast<unsigned long long>(std::numeric_limits<std::time_t>::max())) return String();
        when = static_cast<std::time_t>(t);
    }
    std::tm local;
    tzset(); // localtime does this itself; localtime_r need not
    if (!localtime_r(&when, &local)) return String();
    // asctime's fixed form, minus its newline, into our own buffer: asctime
    // shares a static one and fails on years past 9999.
    static char const days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static char const months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return String();
    char buf[64];
    int const n = std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld", days[local.tm_wday],
                                months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                                local.tm_sec, static_cast<long long>(local.tm_year) + 1900);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return String();
    return impl::makeString(buf, static_cast<std::size_t>(n));
}

// ---- Number constructors and appends ----

String::String(signed char v) : String(format(v, Radix::Dec)) {}
String::String(short v) : String(format(v, Radix::Dec)) {}
String::String(int v) : String(format(v, Radix::Dec)) {}
String::String(long v) : String(format(v, Radix::Dec)) {}
String::String(long long v) : String(format(v, Radix::Dec)) {}
// An unsigned char is treated as a number, so 65 gives "65", while a plain char of the same value
// gives "A".
String::String(unsigned char v) : String(format(v, Radix::Dec)) {}
String::String(unsigned short v) : String(format(v, Radix::Dec)) {}
String::String(unsigned int v) : String(format(v, Radix::Dec)) {}
String::String(unsigned long v) : String(format(v, Radix::Dec)) {}
String::String(unsigned long long v) : String(format(v, Radix::Dec)) {}
// Takes the one-argument defaults, at most 6 decimals for a float and 12 for a double, with
// trailing zeros trimmed.
String::String(float x) : String(format(x)) {}
String::String(double x) : String(format(x)) {}

// These appends first turn the value into a String and then use operator+=, so they share its
// copying cost and the number constructors' formats.
String& String::operator<<(bool v) { return *this += String(v); }
String& String::operator<<(signed char v) { return *this += String(v); }
String& String::operator<<(unsigned char v) { return *this += String(v); }
String& String::operator<<(short v) { return *this += String(v); }
String& String::operator<<(unsigned short v) { return *this += String(v); }
String& String::operator<<(int v) { return *this += String(v); }
String& String::operator<<(unsigned int v) { return *this += String(v); }
String& String::operator<<(long v) { return *this += String(v); }
String& String::operator<<(unsigned long v) { return *this += String(v); }
String& String::operator<<(long long v) { return *this += String(v); }
String& String::operator<<(unsigned long long v) { return *this += String(v); }
String& String::operator<<(float v) { return *this += String(v); }
String& String::operator<<(double v) { return *this += String(v); }

} // namespace qv
