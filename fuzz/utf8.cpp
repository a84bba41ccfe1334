// Fuzz target: UTF-8 of any shape through the iterator, the validity test and
// repair, the UTF-16/UTF-32 views and constructors, and the case mappings.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "qv/string.h"

namespace {

using qv::String;

// Strict UTF-8 decoding of one sequence (no overlong forms, no surrogates,
// nothing above U+10FFFF, nothing truncated): its length, or 0 when bad.
size_t decodeAt(unsigned char const* s, size_t n, uint32_t& cp) {
    auto cont = [&](size_t i, unsigned lo, unsigned hi) { return i < n && s[i] >= lo && s[i] <= hi; };
    unsigned char b = s[0];
    if (b < 0x80) return cp = b, 1;
    if (b >= 0xC2 && b <= 0xDF && cont(1, 0x80, 0xBF)) return cp = ((b & 0x1Fu) << 6) | (s[1] & 0x3Fu), 2;
    if (b >= 0xE0 && b <= 0xEF) {
        unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        if (cont(1, lo, hi) && cont(2, 0x80, 0xBF))
            return cp = ((b & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu), 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        if (cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF))
            return cp = ((b & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu),
                   4;
    }
    return 0;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code points of a text, each bad byte standing for one U+FFFD.
std::vector<uint32_t> codePoints(std::string const& t, bool& valid) {
    std::vector<uint32_t> cps;
    valid = true;
    auto const* s = reinterpret_cast<unsigned char const*>(t.data());
    for (size_t i = 0; i < t.size();) {
        uint32_t cp = 0;
        size_t n = decodeAt(s + i, t.size() - i, cp);
        if (n == 0) valid = false, cp = 0xFFFD, n = 1;
        cps.push_back(cp);
        i += n;
    }
    return cps;
}

std::string str(String const& s) { return std::string(s.buf(), s.len()); }

bool isValid(std::string const& t) {
    bool valid;
    codePoints(t, valid);
    return valid;
}

size_t countPoints(std::string const& t) {
    bool valid;
    return codePoints(t, valid).size();
}

// Iterator, validity, repair and the views against the strict decoding: every
// bad byte is one U+FFFD and consumes one byte; cleanUtf8 is valid and leaves
// valid text unchanged; the views hold the code points and a final 0, and
// building a String from them gives the repaired text (the input itself when
// it was valid).
void checkDecoding(std::string const& text) {
    String s(text.c_str());
    bool valid;
    std::vector<uint32_t> cps = codePoints(text, valid);
    std::string clean;
    for (uint32_t cp : cps) appendUtf8(clean, cp);

    FUZZ_CHECK(s.isValidUtf8() == valid);
    FUZZ_CHECK(s.ulen() == cps.size());
    String cleaned = s.cleanUtf8();
    FUZZ_CHECK(str(cleaned) == clean);
    FUZZ_CHECK(cleaned.isValidUtf8());
    if (valid) FUZZ_CHECK(cleaned == s);

    qv::UnicodeIterator it(s);
    size_t k = 0;
    while (it.next()) {
        FUZZ_CHECK(k < cps.size());
        uint32_t cp = cps[k++];
        FUZZ_CHECK(it.utf32() == cp);
        std::string one;
        appendUtf8(one, cp);
        FUZZ_CHECK(std::strcmp(it.utf8(), one.c_str()) == 0);
        unsigned short const* u = it.utf16();
        if (cp < 0x10000) {
            FUZZ_CHECK(u[0] == cp && u[1] == 0);
        } else {
            FUZZ_CHECK(u[0] == 0xD800 + ((cp - 0x10000) >> 10) && u[1] == 0xDC00 + (cp & 0x3FF) && u[2] == 0);
        }
    }
    FUZZ_CHECK(k == cps.size());
    FUZZ_CHECK(it.utf32() == 0);
    FUZZ_CHECK(!it.next());

    String::Utf32 u32 = s.toUtf32();
    FUZZ_CHECK(u32.len() == cps.size() + 1);
    for (size_t i = 0; i < cps.size(); ++i) FUZZ_CHECK(u32[i] == cps[i]);
    FUZZ_CHECK(u32[cps.size()] == 0);
    FUZZ_CHECK(str(String(u32)) == clean);

    String::Utf16 u16 = s.toUtf16();
    size_t units = 1;
    for (uint32_t cp : cps) units += cp < 0x10000 ? 1 : 2;
    FUZZ_CHECK(u16.len() == units);
    FUZZ_CHECK(u16[units - 1] == 0);
    FUZZ_CHECK(str(String(u16)) == clean);

    // The copying forms write exactly len() units, the final 0 included.
    FUZZ_CHECK(s.toUtf16(nullptr) == units);
    std::vector<unsigned short> dst16(units);
    FUZZ_CHECK(s.toUtf16(dst16.data()) == units);
    FUZZ_CHECK(std::memcmp(dst16.data(), u16.buf(), units * sizeof(unsigned short)) == 0);
    std::vector<unsigned int> dst32(cps.size() + 1);
    FUZZ_CHECK(s.toUtf32(dst32.data()) == cps.size() + 1);
    FUZZ_CHECK(std::string(String(dst32.data()).buf()) == clean);
}

// Case and order: the ASCII forms change only ASCII letters and keep every
// other byte (bad ones included); the code-point forms give valid text with as
// many code points as the input; reversing twice gives the input (bytes) or
// its repaired form (code points).
void checkCase(std::string const& text) {
    String s(text.c_str());
    size_t points = countPoints(text);

    std::string up = text, low = text;
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (char& c : low)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    FUZZ_CHECK(str(s.toUpper(true)) == up);
    FUZZ_CHECK(str(s.toLower(true)) == low);

    std::string cap = text, uncap = text;
    if (!cap.empty()) {
        cap[0] = String::toUpper(cap[0]);
        uncap[0] = String::toLower(uncap[0]);
    }
    FUZZ_CHECK(str(s.capitalized(true)) == cap);
    FUZZ_CHECK(str(s.uncapitalized(true)) == uncap);

    for (String mapped : {s.toUpper(false), s.toLower(false), s.capitalized(false), s.uncapitalized(false),
                          s.reverse(false)}) {
        std::string m = str(mapped);
        FUZZ_CHECK(isValid(m));
        FUZZ_CHECK(countPoints(m) == points);
    }

    std::string rev(text.rbegin(), text.rend());
    FUZZ_CHECK(str(s.reverse(true)) == rev);
    FUZZ_CHECK(s.reverse(true).reverse(true) == s);
    FUZZ_CHECK(s.reverse(false).reverse(false) == s.cleanUtf8());
}

// The constructors from UTF-16 and UTF-32 units read up to the first 0 unit.
// From UTF-16 the result is always valid UTF-8 (lone surrogates become U+FFFD)
// and reads back as the same units with those replacements. From UTF-32 values
// above U+10FFFF become U+FFFD; without surrogate values the result is valid
// and reads back as the values. A view filled to its end without a 0 unit is
// read no further than its length.
void checkUnits(uint8_t const* data, size_t size) {
    std::vector<unsigned short> in16(size / 2 + 1, 0);
    std::memcpy(in16.data(), data, size / 2 * 2);
    String from16(in16.data());
    FUZZ_CHECK(from16.isValidUtf8());
    std::vector<unsigned short> want16;
    for (size_t i = 0; in16[i]; ++i) {
        unsigned short u = in16[i];
        if (u >= 0xD800 && u <= 0xDBFF && in16[i + 1] >= 0xDC00 && in16[i + 1] <= 0xDFFF) {
            want16.push_back(u);
            want16.push_back(in16[++i]);
        } else {
            want16.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    want16.push_back(0);
    String::Utf16 back16 = from16.toUtf16();
    FUZZ_CHECK(back16.len() == want16.size());
    FUZZ_CHECK(std::memcmp(back16.buf(), want16.data(), want16.size() * sizeof(unsigned short)) == 0);

    size_t n16 = size / 2;
    String::Utf16 view16(static_cast<unsigned long long>(n16));
    if (n16) std::memcpy(view16.buf(), data, n16 * 2);
    FUZZ_CHECK(String(view16) == from16);

    std::vector<unsigned int> in32(size / 4 + 1, 0);
    std::memcpy(in32.data(), data, size / 4 * 4);
    String from32(in32.data());
    std::vector<unsigned int> want32;
    bool surrogate = false;
    for (size_t i = 0; in32[i]; ++i) {
        unsigned int v = in32[i];
        surrogate = surrogate || (v >= 0xD800 && v <= 0xDFFF);
        want32.push_back(v > 0x10FFFF ? 0xFFFD : v);
    }
    want32.push_back(0);
    if (!surrogate) {
        FUZZ_CHECK(from32.isValidUtf8());
        String::Utf32 back32 = from32.toUtf32();
        FUZZ_CHECK(back32.len() == want32.size());
        FUZZ_CHECK(std::memcmp(back32.buf(), want32.data(), want32.size() * sizeof(unsigned int)) == 0);
    }

    size_t n32 = size / 4;
    String::Utf32 view32(static_cast<unsigned long long>(n32));
    if (n32) std::memcpy(view32.buf(), data, n32 * 4);
    FUZZ_CHECK(String(view32) == from32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string text = fuzz::asText(data, size);
    checkDecoding(text);
    checkCase(text);
    checkUnits(data, size);
    return 0;
}
