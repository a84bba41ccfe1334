// qv::StringIO: the library's mutable text builder.
//
// A value class holding one NUL-terminated byte text: up to 31 bytes inline,
// longer texts in a qv::ds::CharVector block that grows to twice the new
// length plus one, so long runs of appends reallocate a logarithmic number of
// times. Copies are deep. Besides appends, assignments and comparisons it
// formats printf-style text, escapes quotes and backslashes, and renders a
// typed buffer view as text (numbers separated by single spaces, or for byte
// data the compressed byte-array text of qv/compress.h).
//
// Nothing is reported: an invalid view renders as the empty text, a failed
// format gives the empty text. Allocation failures pass through as
// std::bad_alloc, except in format/formatv/print/printLn, where a temporary
// buffer that cannot be allocated gives the empty text. One object is used by
// one thread at a time; objects share nothing.
//
//   qv::StringIO out("size ");
//   out << 640 << 'x' << 480;
//   out.printLn(" (%s)", "VGA");  // "size 640x480 (VGA)\n"
//   std::fputs(out.buf(), stdout);
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "qv/bufref.h"
#include "qv/config.h"
#include "qv/string.h"
#include "qv/typed_vectors.h"

namespace qv {

class StringIO {
public:
    StringIO();
    // n copies of c. With c = NUL, len() is n while buf() reads as "".
    StringIO(char c, unsigned long long n);
    // other's text up to its first NUL.
    StringIO(StringIO const& other);
    // The first n bytes of text, ending early at a NUL; n = 0 reads to the NUL.
    // StringIO("abc") holds "abc".
    StringIO(char const* text, unsigned long n = 0);
    StringIO(String s);
    // The one character; empty for NUL.
    StringIO(char c);
    // "true" or "false".
    StringIO(bool b);
    // Decimal text.
    StringIO(short v);
    StringIO(int v);
    StringIO(long v);
    StringIO(long long v);
    StringIO(unsigned char v);
    StringIO(unsigned short v);
    StringIO(unsigned int v);
    StringIO(unsigned long v);
    StringIO(unsigned long long v);
    // 6 (float) or 12 (double) decimals, trailing zeros trimmed: 2.5f -> "2.5".
    StringIO(float v);
    StringIO(double v);
    // The view's components as numbers separated by one space; byte data with
    // compress true as ".1.<bytes>.<hex count>.<hex digits>". An invalid view
    // gives the empty text.
    StringIO(BufRef view, bool compress);
    // No pointer but a text ever becomes a bool here: StringIO((void*)p),
    // io << (void*)p and io.compare(other, "x") do not compile. (char const*
    // keeps its text form, which wins over these.)
    template <class P>
    StringIO(P const*) = delete;
    template <class P>
    StringIO(BufRef, P const*) = delete;
    ~StringIO();

    // Empties the text and releases the block.
    StringIO& clear();
    // Replaces the text by the first n bytes of text (n = 0: up to the NUL);
    // text may point into this StringIO's own text.
    StringIO& assign(char const* text, unsigned long n);

    // The NUL-terminated text; never null.
    char const* buf() const { return text(); }
    unsigned long long len() const { return m_length; }
    unsigned long long pos() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    // Shortens the text to p bytes when p is below the length; returns p.
    unsigned long long seek(unsigned long long p);
    // The byte at i, 0 at or past the end.
    char operator[](unsigned long i) const { return i < m_length ? text()[i] : '\0'; }

    // Appends other's len() bytes (NULs included), then '\n' when newline is
    // true. Appending a StringIO to itself doubles it.
    StringIO& write(StringIO const& other, bool newline = false);
    // Appends the text up to its first NUL (null is the empty text), then
    // '\n' when newline is true. Instances: char const*, String; any other
    // text pointer (char*, an array, nullptr) takes the char const* form.
    template <class T>
    StringIO& write(T text, bool newline = false) {
        static_assert(std::is_convertible_v<T, char const*>, "write takes a char const* or a String");
        return write<char const*>(text, newline);
    }
    template <class T, class P>
    StringIO& write(T, P const*) = delete;

    StringIO& operator+=(StringIO const& other) { return write(other, false); }
    StringIO& operator+=(String s) { return appendBytes(s.buf(), s.len()); }
    StringIO& operator+=(char const* text) { return text ? appendBytes(text, std::strlen(text)) : *this; }
    StringIO& operator+=(char c) { return c != '\0' ? appendBytes(&c, 1) : *this; }

    // Appends the text of StringIO(x). A signed char is a number, a char a
    // character: (signed char)65 appends "65", 'A' appends "A".
    StringIO& operator<<(String s) { return *this += s; }
    StringIO& operator<<(char const* text) { return *this += text; }
    StringIO& operator<<(char c) { return *this += c; }
    StringIO& operator<<(bool b);
    StringIO& operator<<(signed char v) { return appendSigned(v); }
    StringIO& operator<<(unsigned char v) { return appendUnsigned(v); }
    StringIO& operator<<(short v) { return appendSigned(v); }
    StringIO& operator<<(int v) { return appendSigned(v); }
    StringIO& operator<<(long v) { return appendSigned(v); }
    StringIO& operator<<(long long v) { return appendSigned(v); }
    StringIO& operator<<(unsigned short v) { return appendUnsigned(v); }
    StringIO& operator<<(unsigned int v) { return appendUnsigned(v); }
    StringIO& operator<<(unsigned long v) { return appendUnsigned(v); }
    StringIO& operator<<(unsigned long long v) { return appendUnsigned(v); }
    StringIO& operator<<(float v);
    StringIO& operator<<(double v);
    // Appends the rendering of the view with compress true.
    StringIO& operator<<(BufRef view);
    template <class P>
    StringIO& operator<<(P const*) = delete;

    // A copy of this with x appended.
    StringIO operator+(StringIO const& other) const;
    StringIO operator+(String s) const;
    StringIO operator+(char const* text) const;
    StringIO operator+(char c) const;

    StringIO& operator=(StringIO const& other);
    StringIO& operator=(String s);
    StringIO& operator=(char const* text);
    StringIO& operator=(char c);

    // Case-sensitive equality of the texts up to their first NUL; null and
    // NUL count as the empty text.
    bool operator==(StringIO const& other) const;
    bool operator==(char const* text) const;
    bool operator==(char c) const;
    bool operator!=(StringIO const& other) const { return !(*this == other); }
    bool operator!=(char const* text) const { return !(*this == text); }
    bool operator!=(char c) const { return !(*this == c); }
    bool operator<(StringIO const& other) const { return compare(other, false) < 0; }
    bool operator>(StringIO const& other) const { return compare(other, false) > 0; }

    // -1, 0 or 1, as String::compare of the two texts.
    int compare(StringIO const& other, bool ignoreCase) const;
    // Case-sensitive, unlike String::compareNoCase: "ABC" against "abc" is -1.
    int compareNoCase(StringIO const& other) const;
    static int compare(char const* a, char const* b, bool ignoreCase);
    // Case-sensitive as well.
    static int compareNoCase(char const* a, char const* b);
    template <class P>
    int compare(StringIO const&, P const*) const = delete;
    template <class P>
    static int compare(char const*, char const*, P const*) = delete;

    // printf-style text; empty when the format is null or empty, when
    // vsnprintf fails (a negative length) or when the temporary buffer cannot
    // be allocated (no std::bad_alloc).
    static StringIO format(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
    static StringIO formatv(char const* fmt, va_list args) QV_PRINTF_LIKE(1, 0);
    // Appends format(fmt, ...); printLn then appends '\n' (even after an
    // empty format).
    StringIO& print(char const* fmt, ...) QV_PRINTF_LIKE(2, 3);
    StringIO& printLn(char const* fmt, ...) QV_PRINTF_LIKE(2, 3);

    bool startsWith(char c) const { return m_length != 0 && text()[0] == c; }
    bool endsWith(char c) const { return m_length != 0 && text()[m_length - 1] == c; }

    // A backslash before every '"' and '\\'.
    StringIO& escape();
    // Every backslash followed by '\\' or '"' becomes that second character;
    // other backslashes stay: escape() then unescape() gives the text back.
    StringIO& unescape();

private:
    static constexpr unsigned long long kInline = 31;

    char* text() { return m_length <= kInline ? m_inline : heapBytes(); }
    char const* text() const { return m_length <= kInline ? m_inline : heapBytes(); }
    char* heapBytes() const { return reinterpret_cast<char*>(const_cast<signed char*>(m_heap.data())); }

    // Makes room for a text of a bytes (storage rule of appends) and returns
    // the text's storage; the first m_length bytes are kept.
    char* reserveFor(unsigned long long a);
    // Appends n bytes (and a '\n'); p may point into this text.
    StringIO& append(char const* p, unsigned long long n, bool newline);
    // append() without newline, inline while the text fits its storage (p
    // cannot move then; memmove covers a p inside the text).
    StringIO& appendBytes(char const* p, unsigned long long n) {
        unsigned long long const a = m_length + n;
        char* dst;
        if (a <= kInline) {
            dst = m_inline;
        } else if (m_length > kInline && a < m_heap.size()) {
            dst = heapBytes();
        } else {
            return append(p, n, false);
        }
        std::memmove(dst + m_length, p, n);
        dst[a] = '\0';
        m_length = a;
        return *this;
    }
    // Decimal text of an integer.
    StringIO& appendSigned(long long v);
    StringIO& appendUnsigned(unsigned long long v);
    void appendRendering(BufRef view, bool compress);

    unsigned long long m_length = 0;
    char m_inline[32] = {};
    ds::CharVector m_heap;
};

template <>
StringIO& StringIO::write<char const*>(char const* text, bool newline);
template <>
StringIO& StringIO::write<String>(String s, bool newline);

} // namespace qv
