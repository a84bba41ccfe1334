// The body behind qv::File: the stream, the counters, the 1 MiB buffer and the
// byte layer every value and buffer operation goes through.
#pragma once

#include <cstdint>
#include <cstdio>

#include "qv/file.h"

namespace qv::impl {

// stat/fstat tests of the read-mode open (file_posix.cpp): whether path names
// an existing file that is not regular, and whether stream is a regular file.
bool existsNotRegular(qv::String const& path);
bool streamIsRegular(FILE* stream);
// The current size of the open file; false when it cannot be examined.
bool streamSize(FILE* stream, std::uint64_t& size);

// The error of a read that would pass the end of the file.
inline constexpr char kBeyond[] = "Attempted to read beyond file size.";

class File : public RefCounted {
public:
    static constexpr std::uint64_t kBufferSize = 1048576;

    File();
    ~File() override;

    bool open(qv::String const& path, qv::File::Mode m, qv::File::Format f);
    bool close();
    bool flush();
    long long seek(long long offset, int whence);
    char peek();

    // Appends n bytes: pending bytes go out first when they and the piece
    // would pass 1 MiB; a piece over 1 MiB goes straight to the stream.
    bool writeInternal(void const* data, unsigned long long n);
    // Copies the next n bytes to dst, or fails taking nothing when fewer
    // remain.
    bool readInternal(void* dst, unsigned long long n);

    bool writeGuard();
    bool readGuard();
    bool writeMode() const { return mode == qv::File::Mode::Write; }
    bool readMode() const { return mode == qv::File::Mode::Read; }
    bool binary() const { return format == qv::File::Format::Binary; }
    // Bytes between pos and len; 0 at or past the end.
    std::uint64_t remaining() const { return pos < len ? len - pos : 0; }
    // Whether the next n bytes, a length the file gave, are still there (in
    // the block or on disk) before memory is taken for them: the file may have
    // shrunk since len was measured. Lengths under the buffer size pass.
    bool presentForAllocation(std::uint64_t n) const;

    // ---- values ----
    bool writeBytes(void const* p, std::uint64_t n); // the string writer
    template <class T>
    bool writeScalar(T v);
    template <class T>
    bool readScalar(T& v);
    template <class T>
    bool writeMath(T const& v);
    template <class T>
    bool readMath(T& v, char const* name);
    template <class S>
    bool readString(S& s);
    qv::String readAll();

    // ---- blocks and buffers ----
    bool checkBufRef(BufRef& b, unsigned long& typeSize, unsigned long& typeElemSize,
                     unsigned long& typeElemCount);
    bool writeLengthPrefixes(unsigned long long uncompressed, unsigned long long compressed);
    bool readLengthPrefixes(unsigned long long& uncompressed, unsigned long long& compressed);
    bool writeBlock(void const* data, unsigned long long n, Compression c);
    bool readBlock(ds::Vector<unsigned char>& v, Compression c);
    bool writeView(BufRef b, bool compress);
    bool readView(BufRef const& b);

    // Fields in this order; see qv::File for their meaning.
    FILE* stream = nullptr;
    qv::File::Mode mode = qv::File::Mode::Read;
    qv::File::Format format = qv::File::Format::Text;
    qv::String error;
    std::uint64_t len = 0;        // measured at open in read mode
    std::uint64_t tell = 0;       // the stream's offset as last recorded
    std::uint64_t blockStart = 0; // file offset of the read-ahead block
    std::uint64_t blockEnd = 0;   // just past its last byte
    std::uint64_t used = 0;       // read: consumed bytes of the block; write: pending bytes
    unsigned char buffer[kBufferSize];
    std::uint64_t pos = 0; // logical position
    // Set by every failed Fwrite or Fflush since open: bytes are missing from
    // the file, so every later write-mode flush and the close fail too.
    bool writeFailed = false;

private:
    void reset();
    bool writeComponentText(unsigned char const* comp, std::int32_t type);
    bool readTextView(unsigned char* base, std::uint64_t count, std::uint64_t stride, std::uint64_t elemSize,
                      std::uint64_t elemCount, std::int32_t elemType);
};

} // namespace qv::impl
