// Fuzz target: every String::parse overload and operator>> on arbitrary text,
// and the text round trip of finite doubles through format().
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "check.h"
#include "qv/log.h"
#include "qv/math.h"
#include "qv/string.h"

namespace {

using qv::String;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string trimWhite(std::string const& s) {
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && white(s[b])) ++b;
    while (e > b && white(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSuffix(char c) { return c == 'L' || c == 'U' || c == 'l' || c == 'u'; }

// Reference model of the integer text forms: optional '-', digits, trailing
// L/U suffix letters, value taken modulo the type's width, output 0 on rejection.
template <class T>
bool refParseHex(std::string const& text, T& out) {
    using U = std::make_unsigned_t<T>;
    out = 0;
    if (text.empty()) return false;
    size_t b = text[0] == '-' ? 1 : 0;
    size_t e = text.size();
    while (e > b && isSuffix(text[e - 1])) --e;
    if (e - b >= 2 && text[b] == '0' && (text[b + 1] == 'x' || text[b + 1] == 'X')) b += 2;
    uint64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        int d = hexValue(text[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    U u = static_cast<U>(v);
    if (text[0] == '-') u = static_cast<U>(U(0) - u);
    out = static_cast<T>(u);
    return true;
}

template <class T>
bool refParseDec(std::string const& text, T& out) {
    using U = std::make_unsigned_t<T>;
    out = 0;
    if (text.empty()) return false;
    size_t b = text[0] == '-' ? 1 : 0;
    size_t e = text.size();
    while (e > b && isSuffix(text[e - 1])) --e;
    if (e - b == 2 + 2 * sizeof(T) && text[b] == '0' && (text[b + 1] == 'x' || text[b + 1] == 'X'))
        return refParseHex<T>(text.substr(b + 2), out);
    uint64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    U u = static_cast<U>(v);
    if (b == 1) u = static_cast<U>(U(0) - u);
    out = static_cast<T>(u);
    return true;
}

// Integers: both radices agree with the reference model (accepted or not, and
// the value, 0 on rejection), and operator>> gives what the decimal parse gives.
template <class T>
void checkInteger(std::string const& text) {
    T got = 1, want = 1;
    bool ok = String::parse(String(text.c_str()), got, String::Radix::Dec);
    FUZZ_CHECK(ok == refParseDec<T>(text, want));
    FUZZ_CHECK(got == want);

    got = 1;
    ok = String::parse(String(text.c_str()), got, String::Radix::Hex);
    FUZZ_CHECK(ok == refParseHex<T>(text, want));
    FUZZ_CHECK(got == want);

    T streamed = 1;
    String(text.c_str()) >> streamed;
    refParseDec<T>(text, want);
    FUZZ_CHECK(streamed == want);
}

bool floatCharsOnly(std::string const& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && !std::strchr("+-.AEFINaefin", c)) return false;
    return true;
}

// Floats: accepted exactly when the text is non-empty and made of digits and the
// thirteen number characters; a rejected text leaves the output alone; an accepted
// text without the words inf/nan converts as strtod's longest decimal prefix does
// (the locale here is "C"), and as strtof's for the float parse (rounded once).
template <class F>
void checkFloating(std::string const& text) {
    F const sentinel = static_cast<F>(-1234.5);
    F got = sentinel;
    bool ok = String::parse(String(text.c_str()), got);
    bool accept = floatCharsOnly(text);
    FUZZ_CHECK(ok == accept);
    if (!ok) {
        FUZZ_CHECK(sameBits(got, sentinel));
    } else if (text.find_first_of("AFINafin") == std::string::npos) {
        char* end = nullptr;
        F want;
        if constexpr (std::is_same_v<F, float>)
            want = std::strtof(text.c_str(), &end);
        else
            want = std::strtod(text.c_str(), &end);
        if (end != text.c_str()) FUZZ_CHECK(sameBits(got, want));
    }
    F streamed = sentinel;
    String(text.c_str()) >> streamed;
    FUZZ_CHECK(sameBits(streamed, got));
}

// bool: after ASCII lower-casing and trimming, exactly the eight words count.
void checkBool(std::string const& text) {
    std::string w = trimWhite(asciiLower(text));
    int want = -1;
    for (char const* t : {"true", "yes", "on", "1"})
        if (w == t) want = 1;
    for (char const* f : {"false", "no", "off", "0"})
        if (w == f) want = 0;
    for (bool start : {false, true}) {
        bool got = start;
        bool ok = String::parse(String(text.c_str()), got);
        FUZZ_CHECK(ok == (want >= 0));
        FUZZ_CHECK(got == (ok ? want == 1 : start));
        bool streamed = start;
        String(text.c_str()) >> streamed;
        FUZZ_CHECK(streamed == got);
    }
}

// char: exactly one byte is accepted, as that byte.
void checkChar(std::string const& text) {
    char got = '#';
    bool ok = String::parse(String(text.c_str()), got);
    FUZZ_CHECK(ok == (text.size() == 1));
    FUZZ_CHECK(got == (ok ? text[0] : '#'));
    char streamed = '#';
    String(text.c_str()) >> streamed;
    FUZZ_CHECK(streamed == got);
}

// Colours: the hexadecimal parse of a 32-bit word, stored first byte lowest.
template <class C>
void checkColour(std::string const& text) {
    static_assert(sizeof(C) == 4, "packed colour");
    C got;
    bool ok = String::parse(String(text.c_str()), got);
    unsigned int word = 0;
    FUZZ_CHECK(ok == refParseHex<unsigned int>(text, word));
    unsigned char bytes[4];
    std::memcpy(bytes, &got, 4);
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(bytes[i] == ((word >> (8 * i)) & 0xFF));
}

// Round trip: a finite double with |x| >= 1 has at least 18 significant digits in
// its 17-decimal text, and the trimming (which may drop one last digit) moves it
// by less than 1e-16, under half an ulp of any such x: parsing gives x back
// exactly. Any finite x's text is accepted. The same for floats with 9 decimals.
void checkRoundTrip(uint8_t const* data, size_t size) {
    if (size < sizeof(double)) return;
    double x;
    std::memcpy(&x, data, sizeof x);
    if (std::isfinite(x)) {
        String text = String::format(x, 17);
        double back = 0;
        FUZZ_CHECK(String::parse(text, back));
        if (std::fabs(x) >= 1) FUZZ_CHECK(back == x);
    }
    float f;
    std::memcpy(&f, data, sizeof f);
    if (std::isfinite(f)) {
        String text = String::format(f, 9);
        float back = 0;
        FUZZ_CHECK(String::parse(text, back));
        if (std::fabs(f) >= 1) FUZZ_CHECK(back == f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz::quietLog();

    std::string text = fuzz::asText(data, size);
    checkBool(text);
    checkChar(text);
    checkFloating<float>(text);
    checkFloating<double>(text);
    checkInteger<signed char>(text);
    checkInteger<short>(text);
    checkInteger<int>(text);
    checkInteger<long long>(text);
    checkInteger<unsigned char>(text);
    checkInteger<unsigned short>(text);
    checkInteger<unsigned int>(text);
    checkInteger<unsigned long long>(text);
    checkInteger<long>(text); // the forwarding forms of the 64-bit types
    checkInteger<unsigned long>(text);
    checkColour<qv::math::Argb8>(text);
    checkColour<qv::math::ColorRef>(text);
    checkRoundTrip(data, size);
    return 0;
}
