// qv::File: the handle, opening and closing, the buffered byte layer, the
// guards, and the values (strings, scalars, math values, the whole file).
#include "qv/file.h"

#include <fmt/format.h>

#include <cstdarg>
#include <cstring>
#include <memory>

#include "files/file_body.h"
#include "qv/fs.h"
#include "qv/path.h"
#include "text/format_double.h"

namespace qv {

// Binary values are their bytes in memory order, and the format is
// little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "qv::File's binary format needs a little-endian host");

namespace impl {

namespace {

constexpr std::uint64_t kBuffer = File::kBufferSize;

qv::String shortWrite(std::uint64_t requested, std::uint64_t written) {
    // The casts are needed because %llu reads an unsigned long long from the variable arguments,
    // while std::uint64_t may be a different type of the same width.
    return qv::String::format("Fwrite failed. Requested %llu, read %llu.",
                              static_cast<unsigned long long>(requested),
                              static_cast<unsigned long long>(written));
}

qv::String shortRead(std::uint64_t requested, std::uint64_t got) {
    return qv::String::format("Fread failed. Requested %llu, read %llu.",
                              static_cast<unsigned long long>(requested),
                              static_cast<unsigned long long>(got));
}

} // namespace

// The 1 MiB buffer lies inside the object, so it is cleared once per body here and left alone by
// each later open and close.
File::File() { std::memset(buffer, 0, sizeof buffer); }

// Pending writes still go out here, but the result of close() is lost. A caller that must know
// whether the data reached the file has to call close() itself first.
File::~File() { close(); }

// The buffer keeps its old bytes: only [0, used) in write mode and
// [0, blockEnd - blockStart) in read mode are ever read, and zeroing a MiB on
// every open and close would cost more than a small file's whole work.
void File::reset() {
    // The error, mode and format are left alone: close() calls this after it has set its error,
    // and that text must survive.
    stream = nullptr;
    len = tell = blockStart = blockEnd = used = pos = 0;
    writeFailed = false;
}

// ---- opening, closing, flushing, positioning ----

bool File::open(qv::String const& path, qv::File::Mode m, qv::File::Format f) {
    // This comes before the two assignments below because close() puts mode and format back to
    // Read and Text. It also ends whatever file the handle had open.
    close();
    mode = m;
    format = f;
    // Only the two named modes open anything.
    if (m != qv::File::Mode::Read && m != qv::File::Mode::Write) return false;

    qv::Path const p(path, true);
    // A path that does not name a file, such as one about to be created, is used as given.
    qv::String const target = p.isFile() ? p.canonical() : path;
    if (m == qv::File::Mode::Write) {
        // "wb" empties an existing file. The len field stays 0 in write mode, since only the read
        // path below measures it.
        stream = fs::Fopen(target, "wb");
        return stream != nullptr;
    }

    // A directory or a device measures nonsense and a FIFO blocks: read mode
    // takes regular files only, refused as if fopen had failed.
    if (existsNotRegular(target)) return false;
    stream = fs::Fopen(target, "rb");
    if (!stream) return false;
    // The test is repeated on the open stream, because the path may have come to name something
    // else since the check above.
    if (!streamIsRegular(stream)) {
        fs::Fclose(stream);
        stream = nullptr;
        return false;
    }
    // The length is the offset of the end of the file. It is taken once, and every later bound on
    // reading uses this value even if the file grows.
    long long const end = seek(0, 2);
    len = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    // An unknown length (Ftell failed) is as fatal as a failed rewind.
    if (seek(0, 0) != 0 || end < 0) {
        // close() clears the error, so the message has to be set after it. It also leaves mode and
        // format at their defaults.
        close();
        error = "Failed to rewind file while opening.";
        return false;
    }
    return true;
}

// Closing with no stream open succeeds and still clears the error, so a repeated close is
// harmless.
bool File::close() {
    error = qv::String();
    bool result = true;
    if (stream) {
        bool const flushed = flush();
        // The stream is closed even when the flush failed, so the handle is never leaked. Either
        // failure makes the result false, and the message replaces the one from flush().
        int const closed = fs::Fclose(stream);
        if (!flushed || closed != 0) {
            error = "Fclose failed.";
            result = false;
        }
    }
    // This forgets the stream, so that a later close or the destructor cannot close it twice, and
    // clears writeFailed for the next open.
    reset();
    mode = qv::File::Mode::Read;
    format = qv::File::Format::Text;
    return result;
}

// Each call starts by clearing the error, also when reached through seek() or peek(). A caller
// that wants to report its own message must set it after those calls.
bool File::flush() {
    error = qv::String();
    if (!stream) return true;
    if (writeMode()) {
        bool wrote = true;
        if (used > 0) {
            std::size_t const n = fs::Fwrite(buffer, 1, used, stream);
            if (n != used) {
                error = "Fwrite failed. ";
                wrote = false;
            }
        }
        // The pending bytes are dropped even after a failed write, as sending them again could
        // duplicate the part that went out.
        blockStart = blockEnd = used = 0;
        if (fs::Fflush(stream) != 0 || !wrote) writeFailed = true;
        // An earlier failed write fails this flush as well: what it lost
        // never reaches the file.
        bool const result = !writeFailed;
        if (!result) error += "fflush failed.";
        std::int64_t const t = fs::Ftell(stream);
        if (t == -1)
            error = "Tell failed.";
        else
            tell = static_cast<std::uint64_t>(t);
        // The logical position is taken from the stream again, so after a lost write pos matches
        // the real file offset and not the number of bytes accepted.
        pos = tell;
        return result;
    }
    // Read mode: the block goes, and the stream goes back to where the
    // caller is, so the next read (or a relative seek) starts at pos.
    blockStart = blockEnd = used = 0;
    // Read-ahead leaves the stream further on than the caller. After reading 10 bytes of a
    // 5000-byte file, tell is 5000 and pos is 10, so the stream goes back to 10.
    fs::Fseek(stream, static_cast<long long>(pos), 0);
    tell = pos;
    return true;
}

// Moves the stream and makes pos and tell equal. The whence value is 0 from the start, 1 from the
// current position and 2 from the end. Going past the end is not refused here; remaining() is then
// 0 and reads of one byte or more fail.
long long File::seek(long long offset, int whence) {
    if (!stream) {
        error = "Cannot seek, file is not opened.";
        return 0;
    }
    // In write mode, pending bytes must land at their own offset before the stream moves. In read
    // mode this puts the stream at pos, so a skip of 5 after 10 bytes read lands at 15 and not 5
    // past the read-ahead block.
    flush();
    if (fs::Fseek(stream, offset, whence) != 0) {
        error = "Seek failed, returning zero.";
        return 0;
    }
    std::int64_t const t = fs::Ftell(stream);
    if (t == -1) {
        error = "Tell failed.";
        pos = tell;
        // A negative result lets open() tell a length it could not measure from a length of zero.
        return -1;
    }
    tell = pos = static_cast<std::uint64_t>(t);
    return t;
}

// Reads one byte through the normal path and then seeks back. The seek drops the block, so the
// next read fills it again; peeking at every byte would be costly.
char File::peek() {
    if (!readMode()) {
        error = "File::peek() only supported in read mode.";
        return 0;
    }
    if (!stream) {
        error = "File not successfully opened, cannot read.";
        return 0;
    }
    std::uint64_t const saved = pos;
    char c = 0;
    if (!readInternal(&c, 1)) c = 0;
    // This seek also clears the error, so a peek at the end of the file returns 0 without leaving
    // the handle in an error state.
    seek(static_cast<long long>(saved), 0);
    return c;
}

// ---- the byte layer ----

bool File::writeInternal(void const* data, unsigned long long n) {
    // The caller must have passed writeGuard(), since the stream is used unchecked. Since used
    // never exceeds kBuffer, the subtraction cannot wrap, whereas used + n could. With 1048570
    // bytes pending and n = 10 there is room for 6, so the pending bytes go out and the 10 start
    // at the front of the buffer.
    if (n > kBuffer - used) {
        if (used > 0) {
            std::size_t const written = fs::Fwrite(buffer, 1, used, stream);
            if (written != used) {
                error = shortWrite(used, written);
                writeFailed = true;
                // What went out partly cannot be taken back; writing it
                // again would duplicate the part that did.
                used = 0;
                return false;
            }
        }
        used = 0;
    }
    if (n > kBuffer) {
        std::size_t const written = fs::Fwrite(data, 1, n, stream);
        if (written != n) {
            error = shortWrite(n, written);
            writeFailed = true;
            return false;
        }
        tell += n;
    } else if (n > 0) {
        std::memcpy(buffer + used, data, n);
        used += n;
    }
    // The position counts bytes still waiting in the buffer, so it can be ahead of the stream
    // until the next flush.
    pos += n;
    return true;
}

// Adds the unread rest of the block to what lies on disk after tell. With a full first block, 1000
// bytes of it used and a file of 3000000 bytes, that is 1047576 + 1951424 = 2999000.
bool File::presentForAllocation(std::uint64_t n) const {
    if (n < kBufferSize) return true;
    std::uint64_t size = 0;
    if (!streamSize(stream, size)) return true; // the read itself decides
    std::uint64_t const inBlock = blockEnd - blockStart - used;
    std::uint64_t const onDisk = size > tell ? size - tell : 0;
    return inBlock + onDisk >= n;
}

// Serves the request from the block, refilling it as needed, and sends a large rest straight to
// dst. Take len 4000000, 100 bytes left in the first block and n = 2000000: the bound passes once,
// 100 bytes are copied, and the other 1999900 are read directly, which leaves tell and pos both at
// 3048476.
bool File::readInternal(void* dst, unsigned long long n) {
    unsigned char* out = static_cast<unsigned char*>(dst);
    bool checked = false;
    for (;;) {
        bool const blockEmpty = blockStart + used == blockEnd;
        // The whole request is checked against the end first, so a read that
        // would pass it takes nothing (and past the end nothing loops).
        if (!checked && blockEmpty && n >= kBuffer) {
            if (n > remaining()) {
                error = kBeyond;
                return false;
            }
            checked = true;
        }
        if (blockEmpty) {
            if (checked && n >= kBuffer) {
                // A large rest goes from the stream to the caller directly.
                std::size_t const got = fs::Fread(out, 1, n, stream);
                if (got != n) {
                    error = shortRead(n, got);
                    return false;
                }
                tell += n;
                // An empty block placed at the stream's offset keeps blockStart + used equal to
                // blockEnd, so the next call sees that it must refill.
                blockStart = blockEnd = tell;
                used = 0;
                pos += n;
                return true;
            }
            // The fill stops at len. At or past the end the size is 0, nothing is read, and the
            // check against remaining() below refuses any n above 0.
            std::uint64_t const size = tell < len ? std::min<std::uint64_t>(len - tell, kBuffer) : 0;
            std::size_t const got = size > 0 ? fs::Fread(buffer, 1, size, stream) : 0;
            if (got != size) {
                error = shortRead(size, got);
                return false;
            }
            blockStart = tell;
            tell = blockEnd = tell + size;
            used = 0;
        }
        // Reached when the block still held bytes or the request is under 1 MiB. The check runs
        // only once, before anything is copied, because n and pos both change as the loop goes on.
        if (!checked) {
            if (n > remaining()) {
                error = kBeyond;
                return false;
            }
            checked = true;
        }
        std::uint64_t const avail = blockEnd - blockStart - used;
        if (avail >= n) {
            // A request for zero bytes may come with a null dst, such as the data of an empty
            // vector, and memcpy must not be given a null pointer even for length 0.
            if (n > 0) std::memcpy(out, buffer + used, n);
            used += n;
            pos += n;
            return true;
        }
        if (avail > 0) std::memcpy(out, buffer + used, avail);
        used += avail;
        pos += avail;
        out += avail;
        n -= avail;
    }
}

// The stream is tested first, so a failed open in write mode is reported as a file that is not
// open.
bool File::writeGuard() {
    if (!stream) {
        error = "File not successfully opened, cannot write.";
        return false;
    }
    if (!writeMode()) {
        error = "Cannot write while in read mode.";
        return false;
    }
    return true;
}

bool File::readGuard() {
    if (!stream) {
        error = "File not successfully opened, cannot read.";
        return false;
    }
    if (!readMode()) {
        error = "Cannot write while in write mode.";
        return false;
    }
    return true;
}

// ---- values ----

bool File::writeBytes(void const* p, std::uint64_t n) {
    // In binary the bytes follow an 8-byte length, so "abc" takes 11 bytes and an empty string 8.
    // In text mode the bytes go out bare, with no length and no separator.
    if (!writeGuard()) return false;
    if (binary()) {
        // A string never reaches the file without its length.
        unsigned long long const length = n;
        if (!writeInternal(&length, sizeof length)) return false;
    }
    return n > 0 ? writeInternal(p, n) : true;
}

// Binary output is the value's own sizeof(T) bytes. Text output is true or false, the decimal
// digits of an integer, or a real formatted with 6 for float and 12 for double.
template <class T>
bool File::writeScalar(T v) {
    if (!writeGuard()) return false;
    if (binary()) return writeInternal(&v, sizeof v);
    if constexpr (std::is_same_v<T, bool>) {
        return v ? writeInternal("true", 4) : writeInternal("false", 5);
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[kDoubleTextMax];
        return writeInternal(text, formatDoubleText(text, v, std::is_same_v<T, float> ? 6 : 12));
    } else {
        fmt::format_int const digits(v);
        // The digits live inside the local object, which is enough because writeInternal has
        // copied or written them before it returns.
        return writeInternal(digits.data(), digits.size());
    }
}

template <class T>
bool File::readScalar(T& v) {
    if (!readGuard()) return false;
    if constexpr (std::is_same_v<T, bool>) {
        // The byte is not read into a bool directly, since a stored value other than 0 or 1 would
        // not be a valid bool. Any nonzero byte gives true.
        unsigned char byte = 0;
        if (!readInternal(&byte, 1)) return false;
        v = byte != 0;
    } else {
        // Reading into a temporary leaves v unchanged when the read fails.
        T tmp{};
        if (!readInternal(&tmp, sizeof tmp)) return false;
        v = tmp;
    }
    return true;
}

// Binary output is the bare components, 8 bytes each and without a length, which is what
// readMath() takes back. Every other case goes to writeBytes(), whose guard also reports a missing
// stream or read mode.
template <class T>
bool File::writeMath(T const& v) {
    if (writeMode() && binary()) {
        for (double const c : v.c)
            if (!writeScalar(c)) return false;
        return true;
    }
    qv::String const text = qv::String::format<T>(T::kComponents, v);
    return writeBytes(text.buf(), text.len());
}

template <class T>
bool File::readMath(T& v, char const* name) {
    if (!(readMode() && binary())) {
        error = qv::String::format("read(%s&) not supported in text mode.", name);
        return false;
    }
    // The components are filled one by one, so a failure part way leaves the earlier ones already
    // replaced.
    for (double& c : v.c)
        if (!readScalar(c)) return false;
    return true;
}

// Returns the whole file whatever the current position is, and puts that position back afterwards.
qv::String File::readAll() {
    if (!readGuard()) return qv::String();
    if (binary()) {
        error = "read() is not supported in binary mode.";
        return qv::String();
    }
    std::uint64_t const saved = pos;
    // Besides rewinding, this empties the block and brings the stream to offset 0, so the direct
    // Fread below skips the buffer without upsetting its counters.
    seek(0, 0);
    if (!presentForAllocation(len)) {
        seek(static_cast<long long>(saved), 0);
        error = "Failed to read file.";
        return qv::String();
    }
    std::unique_ptr<char[]> text(new char[len + 1]);
    std::size_t const got = len > 0 ? fs::Fread(text.get(), 1, len, stream) : 0;
    // The seek back comes before the result is judged because it clears the error; the message for
    // a short read has to be set after it. It also brings tell up to date, which the direct read
    // left alone.
    seek(static_cast<long long>(saved), 0);
    if (got != len) {
        error = "Failed to read file.";
        return qv::String();
    }
    text[len] = '\0';
    return qv::String(text.get());
}

// In text mode this takes the whole file, not the rest from pos, and an empty result counts as
// failure. In binary it reads one string in the form writeBytes() stores: an 8-byte length, then
// the bytes.
template <class S>
bool File::readString(S& s) {
    if (!readGuard()) return false;
    if (!binary()) {
        qv::String const all = readAll();
        s = all;
        return !all.isEmpty();
    }
    unsigned long long length = 0;
    if (!readScalar(length)) return false;
    // Zero is settled before any allocation, because a String built with length 0 would look for a
    // NUL that the bytes need not hold.
    if (length == 0) {
        s = qv::String();
        return true;
    }
    // The length comes from the file: nothing is allocated for more bytes
    // than are left.
    if (length > remaining() || !presentForAllocation(length)) {
        error = kBeyond;
        return false;
    }
    std::unique_ptr<char[]> bytes(new char[length]);
    // The string is assigned only after all its bytes have arrived, so a failed binary read leaves
    // s as it was.
    if (!readInternal(bytes.get(), length)) return false;
    if constexpr (std::is_same_v<S, StringIO>)
        s.assign(bytes.get(), length);
    else
        s = qv::String(bytes.get(), length);
    return true;
}

// The block writer uses the 64-bit writer for its lengths.
template bool File::writeScalar<unsigned long long>(unsigned long long);

} // namespace impl

// ---- the handle ----

File::File() : RefersTo<RefCounted>(new impl::File()) {}

// The cast relies on body holding the impl::File that the constructor above puts there.
impl::File* File::self() const { return static_cast<impl::File*>(body); }

bool File::open(qv::String const& path, Mode mode, Format format) { return self()->open(path, mode, format); }
bool File::close() { return self()->close(); }
bool File::flush() { return self()->flush(); }
long long File::seek(long long offset) { return self()->seek(offset, 0); }
long long File::skip(long long offset) { return self()->seek(offset, 1); }
char File::peek() { return self()->peek(); }
std::uint64_t File::len() const { return self()->len; }
std::uint64_t File::pos() const { return self()->pos; }
// Since len is measured only when opening for reading, this is true for a file open for writing.
bool File::eof() const { return self()->pos >= self()->len; }
bool File::ok() const { return self()->error.isEmpty(); }
File::Format File::format() const { return self()->format; }
qv::String File::error() const { return self()->error; }

bool File::write(qv::String const& s) { return self()->writeBytes(s.buf(), s.len()); }
bool File::write(StringIO const& s) { return self()->writeBytes(s.buf(), s.len()); }
// A null pointer is written as an empty string, which in binary still stores a length of 0.
bool File::write(char const* s) { return self()->writeBytes(s ? s : "", s ? std::strlen(s) : 0); }
bool File::write(char c) {
    // A char goes out as one raw byte in both formats, with no length. The signed and unsigned
    // char overloads write a number instead, so in text the value 65 becomes two digits.
    impl::File* f = self();
    return f->writeGuard() && f->writeInternal(&c, 1);
}
bool File::write(bool v) { return self()->writeScalar(v); }
bool File::write(signed char v) { return self()->writeScalar(v); }
bool File::write(unsigned char v) { return self()->writeScalar(v); }
bool File::write(short v) { return self()->writeScalar(v); }
bool File::write(unsigned short v) { return self()->writeScalar(v); }
bool File::write(int v) { return self()->writeScalar(v); }
bool File::write(unsigned int v) { return self()->writeScalar(v); }
// Both long overloads share the 64-bit writers, so the binary form has 8 bytes.
bool File::write(long v) { return self()->writeScalar(static_cast<long long>(v)); }
bool File::write(unsigned long v) { return self()->writeScalar(static_cast<unsigned long long>(v)); }
bool File::write(long long v) { return self()->writeScalar(v); }
bool File::write(unsigned long long v) { return self()->writeScalar(v); }
bool File::write(float v) { return self()->writeScalar(v); }
bool File::write(double v) { return self()->writeScalar(v); }
bool File::write(math::VecT<2, double> v) { return self()->writeMath(v); }
bool File::write(math::VecT<3, double> v) { return self()->writeMath(v); }
bool File::write(math::VecT<4, double> v) { return self()->writeMath(v); }
bool File::write(math::PosT<2, double> v) { return self()->writeMath(v); }
bool File::write(math::PosT<3, double> v) { return self()->writeMath(v); }
bool File::write(math::QuatT<double> v) { return self()->writeMath(v); }
bool File::write(math::RgbaT<double> v) { return self()->writeMath(v); }
bool File::write(math::MatT<3, double> v) { return self()->writeMath(v); }
bool File::write(math::MatT<4, double> v) { return self()->writeMath(v); }

// The formatted text is written as a string, so in binary it carries a length like any other
// string.
bool File::print(char const* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    qv::String const text = qv::String::formatv(fmt, args);
    va_end(args);
    return write(text);
}

bool File::printLn(char const* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    // The line break is joined to the text before writing, so a binary file holds one string whose
    // length includes it.
    qv::String const text = qv::String::formatv(fmt, args) + "\n";
    va_end(args);
    return write(text);
}

qv::String File::read() { return self()->readAll(); }
bool File::read(qv::String& s) { return self()->readString(s); }
bool File::read(StringIO& s) { return self()->readString(s); }
bool File::read(char& v) { return self()->readScalar(v); }
bool File::read(bool& v) { return self()->readScalar(v); }
bool File::read(signed char& v) { return self()->readScalar(v); }
bool File::read(unsigned char& v) { return self()->readScalar(v); }
bool File::read(short& v) { return self()->readScalar(v); }
bool File::read(unsigned short& v) { return self()->readScalar(v); }
bool File::read(int& v) { return self()->readScalar(v); }
bool File::read(unsigned int& v) { return self()->readScalar(v); }
bool File::read(long& v) { return self()->readScalar(v); }
bool File::read(unsigned long& v) { return self()->readScalar(v); }
bool File::read(long long& v) { return self()->readScalar(v); }
bool File::read(unsigned long long& v) { return self()->readScalar(v); }
bool File::read(float& v) { return self()->readScalar(v); }
bool File::read(double& v) { return self()->readScalar(v); }
bool File::read(math::VecT<2, double>& v) { return self()->readMath(v, "Vec2"); }
bool File::read(math::VecT<3, double>& v) { return self()->readMath(v, "Vec3"); }
bool File::read(math::VecT<4, double>& v) { return self()->readMath(v, "Vec4"); }
bool File::read(math::PosT<2, double>& v) { return self()->readMath(v, "Pos2"); }
bool File::read(math::PosT<3, double>& v) { return self()->readMath(v, "Pos3"); }
bool File::read(math::QuatT<double>& v) { return self()->readMath(v, "Quat"); }
bool File::read(math::RgbaT<double>& v) { return self()->readMath(v, "Rgba"); }
bool File::read(math::MatT<3, double>& v) { return self()->readMath(v, "Mat3"); }
bool File::read(math::MatT<4, double>& v) { return self()->readMath(v, "Mat4"); }

bool File::write(void const* data, unsigned long long n, Compression c) {
    return self()->writeBlock(data, n, c);
}
bool File::write(ds::Vector<unsigned char> const& v, Compression c) {
    return self()->writeBlock(v.data(), v.size(), c);
}
// With Compression::None the size of v says how many bytes to read, and an empty v asks for len
// bytes. With compression v is cleared first and sized from the block.
bool File::read(ds::Vector<unsigned char>& v, Compression c) { return self()->readBlock(v, c); }
bool File::write(BufRef b, bool compress) { return self()->writeView(b, compress); }
// The view itself is not changed; the bytes go into the memory it points to.
bool File::read(BufRef& b) { return self()->readView(b); }

} // namespace qv
