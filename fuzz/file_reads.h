// The body of the file_binary and file_text targets: the head of the input is
// a small program of reads, the rest is written as the file, which qv::File
// then opens for reading in the target's format.
//
// Input: one byte, the number of operations (modulo 9); then 8 bytes each:
// kind, type code, count (16 bits), stride, offset, compression, spare; then
// the file's bytes.
//
// Invariants:
// - each read either succeeds or fails leaving one of the File's failure texts
//   (or a view check's text) in error();
// - nothing is written outside a view's destination, which holds exactly the
//   bytes the view addresses (the sanitizer sees any write past it);
// - every input finishes: reads and skips past the end and lying lengths
//   neither loop nor allocate from the length they claim;
// - decodeRawFileData returning true means compressed is the size less 21;
// - the file on disk is never changed.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "check.h"
#include "qv/file.h"
#include "qv/stringio.h"

namespace fuzz {

// The texts a failed read may leave; "%" marks where formatting starts.
inline bool isFailureText(std::string const& e) {
    static char const* const texts[] = {
        "Attempted to read beyond file size.",
        "Cannot seek, file is not opened.",
        "Cannot write while in write mode.",
        "Decompression failed attempting to read %",
        "Failed to decompress data (compressed size: %",
        "Failed to read compressed buffer.",
        "Failed to read file.",
        "Failed to read un/compressed length.",
        "File not successfully opened, cannot read.",
        "File::peek() only supported in read mode.",
        "Fread failed. Requested %",
        "Invalid typeElemSize: %",
        "Invalid typeElemType: %",
        "Seek failed, returning zero.",
        "Tell failed.",
        "read(Vec2&) not supported in text mode.",
        "read(Vec3&) not supported in text mode.",
        "read(Vec4&) not supported in text mode.",
        "read(Pos2&) not supported in text mode.",
        "read(Pos3&) not supported in text mode.",
        "read(Quat&) not supported in text mode.",
        "read(Rgba&) not supported in text mode.",
        "read(Mat3&) not supported in text mode.",
        "read(Mat4&) not supported in text mode.",
        "read() is not supported in binary mode.",
        "BufRef 'count' is zero.",
        "BufRef 'ptr' is null.",
        "BufRef size does not fit in 64 bits.",
        "BufRef typeElemSize is zero.",
        "BufRef typeSize != typeElemSize * typeElemCount.",
        "BufRef typeSize is zero.",
    };
    for (char const* t : texts) {
        std::string const s = t;
        size_t const pct = s.find('%');
        if (pct == std::string::npos ? e == s : e.compare(0, pct, s, 0, pct) == 0) return true;
    }
    return false;
}

// emptyMeansFalse: reads whose false sets no text of its own: a text-format
// string read of an empty file (text up to the first NUL), and a text-format
// view read whose token the parse rejected.
inline void checkRead(qv::File& f, bool ok, bool emptyMeansFalse = false) {
    if (ok) return;
    std::string const e = f.error().buf();
    if (emptyMeansFalse && e.empty()) return;
    FUZZ_CHECK(isFailureText(e));
}

inline std::string slurp(char const* path) {
    std::string out;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

template <class T>
void readValue(qv::File& f) {
    T v{};
    bool const textString = std::is_same_v<T, qv::String> && f.format() == qv::File::Format::Text;
    checkRead(f, f.read(v), textString);
}

// A view read into a destination of exactly the addressed bytes, when the
// view passes the check and is small enough to allocate.
inline void readView(qv::File& f, std::int32_t type, std::uint64_t count, std::uint64_t stride,
                     std::uint64_t offset) {
    qv::BufRef probe{};
    probe.ptr = reinterpret_cast<void*>(std::uintptr_t(16));
    probe.type = type;
    probe.count = count;
    probe.stride = stride;
    probe.offset = offset;
    qv::BufRef::Layout layout{};
    if (probe.checkView(layout) != qv::BufRef::Check::Ok || layout.spanBytes > (1u << 22)) {
        // Refused views: the read must fail with the check's text, touching nothing.
        qv::BufRef bad = probe;
        bad.ptr = nullptr;
        FUZZ_CHECK(!f.read(bad));
        FUZZ_CHECK(isFailureText(f.error().buf()));
        return;
    }
    // The destination ends with the last element's last byte, so the sanitizer
    // sees a write past it; the bytes inside it that no element covers (the
    // offset before the first element, the gaps of a wide stride) hold a mark
    // that the read must leave.
    constexpr unsigned char kMark = 0xA5;
    std::unique_ptr<unsigned char[]> dest(new unsigned char[layout.spanBytes]);
    std::memset(dest.get(), kMark, layout.spanBytes);
    qv::BufRef b = probe;
    // The view's ptr points offset bytes before the first element.
    b.ptr = dest.get();
    qv::BufRef const before = b;
    checkRead(f, f.read(b), f.format() == qv::File::Format::Text);
    FUZZ_CHECK(b.ptr == before.ptr && b.type == before.type && b.count == before.count &&
               b.stride == before.stride && b.offset == before.offset);
    for (std::uint64_t i = 0; i < offset; ++i) FUZZ_CHECK(dest[i] == kMark);
    if (layout.stride > layout.typeSize) {
        for (std::uint64_t e = 0; e + 1 < count; ++e) {
            std::uint64_t const gap = offset + e * layout.stride + layout.typeSize;
            for (std::uint64_t i = gap; i < offset + (e + 1) * layout.stride; ++i)
                FUZZ_CHECK(dest[i] == kMark);
        }
    }
}

inline void runFileReads(std::uint8_t const* data, std::size_t size, qv::File::Format format) {
    static char const* const path = "in.qv";
    Cursor in(data, size);
    unsigned const ops = in.take<std::uint8_t>() % 9;
    struct Op {
        std::uint8_t kind;
        std::int8_t type;
        std::uint16_t count;
        std::uint8_t stride, offset, compression, spare;
    };
    Op program[8];
    for (unsigned i = 0; i < ops; ++i) program[i] = in.take<Op>();

    std::string const contents(reinterpret_cast<char const*>(in.data()), in.size());
    {
        FILE* out = std::fopen(path, "wb");
        FUZZ_CHECK(out != nullptr);
        FUZZ_CHECK(std::fwrite(contents.data(), 1, contents.size(), out) == contents.size());
        FUZZ_CHECK(std::fclose(out) == 0);
    }

    // The decoders on the raw bytes.
    {
        qv::ds::Vector<unsigned char> v;
        for (char c : contents) v.push_back(static_cast<unsigned char>(c));
        qv::Compression c{};
        unsigned long long compressed = 0, uncompressed = 0;
        unsigned char* start = nullptr;
        if (qv::File::decodeRawFileData(v, c, compressed, uncompressed, start))
            FUZZ_CHECK(compressed == contents.size() - 21);
        if (contents.size() >= 21)
            (void)qv::File::decodeRawFileBlock(reinterpret_cast<unsigned char const*>(contents.data()), c,
                                               compressed, uncompressed, start);
    }

    qv::File f;
    FUZZ_CHECK(f.open(path, qv::File::Mode::Read, format));
    FUZZ_CHECK(f.len() == contents.size());
    for (unsigned i = 0; i < ops; ++i) {
        Op const& op = program[i];
        qv::Compression const c = op.compression & 1 ? qv::Compression::Zlib : qv::Compression::None;
        switch (op.kind % 30) {
        case 0: readValue<qv::String>(f); break;
        case 1: readValue<char>(f); break;
        case 2: readValue<bool>(f); break;
        case 3: readValue<short>(f); break;
        case 4: readValue<int>(f); break;
        case 5: readValue<long long>(f); break;
        case 6: readValue<unsigned long>(f); break;
        case 7: readValue<float>(f); break;
        case 8: readValue<double>(f); break;
        case 9: readValue<qv::math::VecT<2, double>>(f); break;
        case 10: readValue<qv::math::VecT<3, double>>(f); break;
        case 11: readValue<qv::math::VecT<4, double>>(f); break;
        case 12: readValue<qv::math::PosT<2, double>>(f); break;
        case 13: readValue<qv::math::PosT<3, double>>(f); break;
        case 14: readValue<qv::math::QuatT<double>>(f); break;
        case 15: readValue<qv::math::RgbaT<double>>(f); break;
        case 16: readValue<qv::math::MatT<3, double>>(f); break;
        case 17: readValue<qv::math::MatT<4, double>>(f); break;
        case 18: {
            (void)f.read();
            qv::StringIO s;
            checkRead(f, f.read(s), f.format() == qv::File::Format::Text);
            break;
        }
        case 19: readView(f, op.type, op.count, op.stride, op.offset); break;
        case 20: {
            qv::ds::Vector<unsigned char> v;
            if (op.count % 2) v.resize(op.count % 64);
            checkRead(f, f.read(v, c));
            break;
        }
        case 21: (void)f.seek(static_cast<long long>(op.count) - 8); break;
        case 22: (void)f.skip(static_cast<std::int8_t>(op.stride)); break;
        case 23:
            (void)f.peek();
            (void)f.flush();
            break;
        case 24: readValue<signed char>(f); break;
        case 25: readValue<unsigned char>(f); break;
        case 26: readValue<unsigned short>(f); break;
        case 27: readValue<unsigned int>(f); break;
        case 28: readValue<long>(f); break;
        default: readValue<unsigned long long>(f); break;
        }
        (void)f.pos();
        (void)f.eof();
    }
    FUZZ_CHECK(f.close());
    FUZZ_CHECK(slurp(path) == contents);
}

} // namespace fuzz
