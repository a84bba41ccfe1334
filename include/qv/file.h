// qv::File: the library's typed data file. Strings, scalars, math values,
// typed buffer views and compressed byte blocks go to a file and come back,
// as text or in a compact little-endian binary form.
//
// Every byte passes a 1 MiB buffer inside the file's body: the write-behind
// buffer in write mode, the read-ahead block in read mode; a piece larger than
// the buffer moves straight between the stream and the caller's memory.
//
// A File reports through its results and through ok()/error(), the text of
// the last failure, and never logs (only the compressor does, for an invalid
// method, and the integer parse of a text token or length, for a number
// longer than its type). open, close, flush, seek and skip clear that text
// first; every other operation leaves it alone on success. Copies of a handle
// share one body: the stream, the position, the buffer and the error text.
// One file (all handles sharing a body) is used by one thread at a time.
//
// Hostile input is expected: lengths stored in a file are checked against the
// bytes that remain before anything is allocated, so a corrupt file fails
// with a text instead of allocating or looping. A file that shrank while open
// is measured again before a large allocation: memory is taken only for bytes
// still there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "qv/bufref.h"
#include "qv/compress.h"
#include "qv/config.h"
#include "qv/math.h"
#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/stringio.h"
#include "qv/vector.h"

namespace qv {

namespace impl {
class File;
} // namespace impl

class File : public RefersTo<RefCounted> {
public:
    // Read opens with stdio mode "rb", Write with "wb"; any other value is
    // refused by open. The stream is always binary; the format only chooses
    // between the text and binary forms of values.
    enum class Mode : std::int32_t { Read = 0, Write = 1 };
    enum class Format : std::int32_t { Text = 0, Binary = 1 };

    // A closed file; its body (with the 1 MiB buffer) lives as long as a
    // handle does.
    File();

    // ---- Handle, modes, buffering and errors ----

    // Closes what was open, then opens path (its canonical form when it names
    // an existing file). Read mode opens regular files only and measures
    // len(); a refused or failed open sets no text and keeps mode and format.
    bool open(String const& path, Mode mode, Format format);
    // Writes pending bytes, closes the stream and resets; true when nothing
    // was open. "Fclose failed." when the closing flush or fclose failed; in
    // write mode the closing flush fails once any write to the stream has
    // failed since open, so a file missing bytes never closes with true.
    bool close();
    // Write mode: writes the pending bytes and flushes the stream; false
    // (with "fflush failed.") also when an earlier write to the stream failed.
    // Read mode: discards the read-ahead block and puts the stream back at
    // pos().
    bool flush();
    // Moves to the absolute offset / by offset from pos(); returns the new
    // position, 0 when the move failed, -1 when the new offset is unknown.
    // Moving past the end succeeds; reads there fail.
    long long seek(long long offset);
    long long skip(long long offset);
    // The next byte without consuming it; 0 at the end or on failure (read
    // mode only; at the end ok() stays true).
    char peek();
    // Length measured when opened for reading (0 in write mode), the logical
    // position, and whether pos() >= len() (always true in write mode).
    std::uint64_t len() const;
    std::uint64_t pos() const;
    bool eof() const;
    bool ok() const;
    Format format() const;
    String error() const;

    // ---- Values ----
    // Text format: the value's text alone (numbers as String::format writes
    // them, no separator). Binary format: scalars as their little-endian bytes,
    // strings as an 8-byte length and the bytes, math values as 8-byte doubles.
    // Scalar reads take raw bytes in either format.

    bool write(String const& s);
    // len() bytes of the builder.
    bool write(StringIO const& s);
    // The text up to its NUL; null is empty.
    bool write(char const* s);
    // One raw byte in either format.
    bool write(char c);
    bool write(bool v);
    bool write(signed char v);
    bool write(unsigned char v);
    bool write(short v);
    bool write(unsigned short v);
    bool write(int v);
    bool write(unsigned int v);
    bool write(long v);
    bool write(unsigned long v);
    bool write(long long v);
    bool write(unsigned long long v);
    bool write(float v);
    bool write(double v);
    bool write(math::VecT<2, double> v);
    bool write(math::VecT<3, double> v);
    bool write(math::VecT<4, double> v);
    bool write(math::PosT<2, double> v);
    bool write(math::PosT<3, double> v);
    bool write(math::QuatT<double> v);
    bool write(math::RgbaT<double> v);
    bool write(math::MatT<3, double> v);
    bool write(math::MatT<4, double> v);
    // No pointer but a text lands in write(bool): write((void*)p) does not
    // compile.
    template <class P>
    bool write(P const*) = delete;

    // String::formatv(fmt, ...) written as one string; printLn adds "\n".
    bool print(char const* fmt, ...) QV_PRINTF_LIKE(2, 3);
    bool printLn(char const* fmt, ...) QV_PRINTF_LIKE(2, 3);

    // The whole file as text up to its first NUL, whatever the position (which
    // it keeps); text format only.
    String read();
    // Binary: a length-prefixed string. Text: the whole file, true when it is
    // not empty. The string is replaced, never appended to.
    bool read(String& s);
    bool read(StringIO& s);
    bool read(char& v);
    // A stored byte other than 0 reads as true.
    bool read(bool& v);
    bool read(signed char& v);
    bool read(unsigned char& v);
    bool read(short& v);
    bool read(unsigned short& v);
    bool read(int& v);
    bool read(unsigned int& v);
    bool read(long& v);
    bool read(unsigned long& v);
    bool read(long long& v);
    bool read(unsigned long long& v);
    bool read(float& v);
    bool read(double& v);
    // Binary read mode only; components read before a failure keep their
    // new values.
    bool read(math::VecT<2, double>& v);
    bool read(math::VecT<3, double>& v);
    bool read(math::VecT<4, double>& v);
    bool read(math::PosT<2, double>& v);
    bool read(math::PosT<3, double>& v);
    bool read(math::QuatT<double>& v);
    bool read(math::RgbaT<double>& v);
    bool read(math::MatT<3, double>& v);
    bool read(math::MatT<4, double>& v);

    // ---- Typed buffers and compressed blocks ----
    // A block is ".1." U "." D "." and D data bytes: U and D as 8-byte
    // little-endian values and a zlib stream in binary, as decimals and 2D
    // lowercase hex digits in text.

    // n bytes raw (c None; null data with n > 0 fails) or as one block (any
    // other method; null data or n 0 gives the empty block).
    bool write(void const* data, unsigned long long n, Compression c);
    bool write(ds::Vector<unsigned char> const& v, Compression c);
    // c None: v's size in bytes, raw (an empty v first becomes len() zero
    // bytes). Otherwise one block, decompressed into v.
    bool read(ds::Vector<unsigned char>& v, Compression c);
    // A view's elements: byte views as one block (compress) or their packed
    // bytes; wider components as raw values (binary) or decimal tokens
    // separated by blanks (text).
    bool write(BufRef b, bool compress);
    template <class P>
    bool write(BufRef, P const*) = delete;
    // Reads elements into the memory the view describes; the view itself is
    // not changed. Elements filled before a failure stay filled.
    bool read(BufRef& b);

    // The header of a binary block at p (21 bytes are read; p must hold them):
    // method digit '0' to '3', lengths, and data = p + 21. decodeRawFileData
    // is the checked form for a vector holding exactly one block.
    static bool decodeRawFileBlock(unsigned char const* p, Compression& c, unsigned long long& compressed,
                                   unsigned long long& uncompressed, unsigned char*& data);
    static bool decodeRawFileData(ds::Vector<unsigned char> const& v, Compression& c,
                                  unsigned long long& compressed, unsigned long long& uncompressed,
                                  unsigned char*& data);

    // ---- Stream operators: write(v) / read(v) with the result dropped ----

    File& operator<<(String const& v) { return put(v); }
    File& operator<<(StringIO const& v) { return put(v); }
    File& operator<<(char const* v) { return put(v); }
    File& operator<<(char v) { return put(v); }
    File& operator<<(bool v) { return put(v); }
    File& operator<<(signed char v) { return put(v); }
    File& operator<<(unsigned char v) { return put(v); }
    File& operator<<(short v) { return put(v); }
    File& operator<<(unsigned short v) { return put(v); }
    File& operator<<(int v) { return put(v); }
    File& operator<<(unsigned int v) { return put(v); }
    File& operator<<(long v) { return put(v); }
    File& operator<<(unsigned long v) { return put(v); }
    File& operator<<(long long v) { return put(v); }
    File& operator<<(unsigned long long v) { return put(v); }
    File& operator<<(float v) { return put(v); }
    File& operator<<(double v) { return put(v); }
    File& operator<<(math::VecT<2, double> v) { return put(v); }
    File& operator<<(math::VecT<3, double> v) { return put(v); }
    File& operator<<(math::VecT<4, double> v) { return put(v); }
    File& operator<<(math::PosT<2, double> v) { return put(v); }
    File& operator<<(math::PosT<3, double> v) { return put(v); }
    File& operator<<(math::QuatT<double> v) { return put(v); }
    File& operator<<(math::RgbaT<double> v) { return put(v); }
    File& operator<<(math::MatT<3, double> v) { return put(v); }
    File& operator<<(math::MatT<4, double> v) { return put(v); }
    // write(b, true).
    File& operator<<(BufRef b) {
        write(b, true);
        return *this;
    }
    template <class P>
    File& operator<<(P const*) = delete;

    File& operator>>(String& v) { return get(v); }
    File& operator>>(StringIO& v) { return get(v); }
    File& operator>>(char& v) { return get(v); }
    File& operator>>(bool& v) { return get(v); }
    File& operator>>(signed char& v) { return get(v); }
    File& operator>>(unsigned char& v) { return get(v); }
    File& operator>>(short& v) { return get(v); }
    File& operator>>(unsigned short& v) { return get(v); }
    File& operator>>(int& v) { return get(v); }
    File& operator>>(unsigned int& v) { return get(v); }
    File& operator>>(long& v) { return get(v); }
    File& operator>>(unsigned long& v) { return get(v); }
    File& operator>>(long long& v) { return get(v); }
    File& operator>>(unsigned long long& v) { return get(v); }
    File& operator>>(float& v) { return get(v); }
    File& operator>>(double& v) { return get(v); }
    File& operator>>(math::VecT<2, double>& v) { return get(v); }
    File& operator>>(math::VecT<3, double>& v) { return get(v); }
    File& operator>>(math::VecT<4, double>& v) { return get(v); }
    File& operator>>(math::PosT<2, double>& v) { return get(v); }
    File& operator>>(math::PosT<3, double>& v) { return get(v); }
    File& operator>>(math::QuatT<double>& v) { return get(v); }
    File& operator>>(math::RgbaT<double>& v) { return get(v); }
    File& operator>>(math::MatT<3, double>& v) { return get(v); }
    File& operator>>(math::MatT<4, double>& v) { return get(v); }
    File& operator>>(BufRef& b) { return get(b); }

private:
    impl::File* self() const;

    template <class T>
    File& put(T const& v) {
        write(v);
        return *this;
    }
    template <class T>
    File& get(T& v) {
        read(v);
        return *this;
    }
};

} // namespace qv
