// qv::File: compressed blocks, raw byte blocks, typed buffer views and the
// two decoders of a binary block in memory.
#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "files/file_body.h"
#include "qv/compress.h"
#include "text/format_double.h"

namespace qv {

namespace impl {

namespace {

using Bytes = ds::Vector<unsigned char>;

constexpr unsigned long long kHeaderSize = 21;

// Deflate expands at most about 1032:1: no valid stream of n bytes holds
// more than this, so a larger stored U is a lie (the codecs use this bound).
constexpr std::uint64_t inflateBound(std::uint64_t n) {
    return n > (UINT64_MAX - 64) / 1032 ? UINT64_MAX : 1032 * n + 64;
}

// Inflates one whole zlib stream into exactly u bytes: a stream that would
// give more fails, one that ends short gives what it holds. Time is linear in
// the stream, memory u bytes, whatever the stored lengths claim.
bool inflateExact(unsigned char const* in, std::uint64_t n, std::uint64_t u, Bytes& out) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return false;
    Bytes dst(u, false);
    std::uint64_t inLeft = n;
    std::uint64_t produced = 0;
    bool ended = false;
    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            std::uint64_t const piece = std::min<std::uint64_t>(inLeft, UINT_MAX);
            zs.next_in = const_cast<unsigned char*>(in + (n - inLeft));
            zs.avail_in = static_cast<uInt>(piece);
            inLeft -= piece;
        }
        unsigned char probe = 0;
        bool const full = produced == u;
        std::uint64_t const room = full ? 1 : std::min<std::uint64_t>(u - produced, UINT_MAX);
        zs.next_out = full ? &probe : dst.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        int const ret = inflate(&zs, Z_NO_FLUSH);
        std::uint64_t const wrote = room - zs.avail_out;
        if (full && wrote > 0) break; // more than u bytes
        produced += wrote;
        if (ret == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (ret != Z_OK && ret != Z_BUF_ERROR) break;
        // No input left and no end: a truncated stream.
        if (zs.avail_in == 0 && inLeft == 0 && (ret == Z_BUF_ERROR || zs.avail_out != 0)) break;
    }
    inflateEnd(&zs);
    if (!ended || produced == 0) return false;
    if (produced != u) dst.resize(produced);
    out = std::move(dst);
    return true;
}

qv::String decompressFailed(std::uint64_t d, std::uint64_t u) {
    return qv::String::format("Failed to decompress data (compressed size: %llu, decompressed size: %llu).",
                              static_cast<unsigned long long>(d), static_cast<unsigned long long>(u));
}

template <class T>
T load(unsigned char const* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Stored bools are 0 or 1; any other byte reads as true.
void normaliseBools(unsigned char* base, std::uint64_t count, std::uint64_t stride) {
    for (std::uint64_t i = 0; i < count; ++i) base[i * stride] = base[i * stride] != 0;
}

// One text token parsed into the component at p, through a copy so that an
// unaligned component is never accessed as T.
template <class T>
bool parseInto(qv::String const& text, unsigned char* p) {
    T v = load<T>(p);
    bool ok;
    if constexpr (std::is_integral_v<T>)
        ok = qv::String::parse(text, v, qv::String::Radix::Dec);
    else
        ok = qv::String::parse(text, v);
    std::memcpy(p, &v, sizeof v);
    return ok;
}

} // namespace

bool File::checkBufRef(BufRef& b, unsigned long& typeSize, unsigned long& typeElemSize,
                       unsigned long& typeElemCount) {
    BufRef::Layout layout;
    BufRef::Check const check = b.checkView(layout);
    typeSize = static_cast<unsigned long>(layout.typeSize);
    typeElemSize = static_cast<unsigned long>(layout.typeElemSize);
    typeElemCount = static_cast<unsigned long>(layout.typeElemCount);
    if (check != BufRef::Check::Ok) {
        error = BufRef::checkMessage(check);
        return false;
    }
    b.stride = layout.stride;
    return true;
}

// ---- blocks ----

bool File::writeLengthPrefixes(unsigned long long uncompressed, unsigned long long compressed) {
    auto mark = [this](char c) { return writeInternal(&c, 1); };
    return mark('.') && mark('1') && mark('.') && writeScalar(uncompressed) && mark('.') &&
           writeScalar(compressed) && mark('.');
}

bool File::readLengthPrefixes(unsigned long long& uncompressed, unsigned long long& compressed) {
    uncompressed = compressed = 0;
    if (!readGuard()) return false;
    auto next = [this](char& c) { return readInternal(&c, 1); };
    auto expect = [&next](char want) {
        char c = 0;
        return next(c) && c == want;
    };
    if (!expect('.') || !expect('1') || !expect('.')) return false;
    if (binary()) {
        auto length = [this](unsigned long long& v) { return readInternal(&v, sizeof v); };
        return length(uncompressed) && expect('.') && length(compressed) && expect('.');
    }
    // A text length ends at its '.'; 32 characters at most, so a corrupt
    // block cannot make this read on.
    auto field = [&next](unsigned long long& v) {
        char text[32];
        std::size_t n = 0;
        for (;;) {
            char c = 0;
            if (!next(c)) return false;
            if (c == '.') break;
            if (n == sizeof text) return false;
            text[n++] = c;
        }
        // An empty field is refused here: a String of length 0 would be the
        // text up to a NUL that the buffer does not hold.
        if (n == 0) return false;
        qv::String const digits(text, n);
        return !digits.isEmpty() && qv::String::parse(digits, v, qv::String::Radix::Dec);
    };
    return field(uncompressed) && field(compressed);
}

bool File::writeBlock(void const* data, unsigned long long n, Compression c) {
    if (!writeGuard()) return false;
    if (c == Compression::None) {
        if (!data && n > 0) {
            error = "Cannot write null data.";
            return false;
        }
        return writeInternal(data, n);
    }
    if (!data || n == 0) return writeLengthPrefixes(0, 0);
    Bytes const v = compress(static_cast<unsigned char const*>(data), n, !binary(), c);
    if (v.empty()) {
        error = "Compression failed.";
        return false;
    }
    if (!writeLengthPrefixes(n, v.size())) return false;
    return writeInternal(v.data(), v.size());
}

bool File::readBlock(ds::Vector<unsigned char>& v, Compression c) {
    if (!readGuard()) return false;
    if (c == Compression::None) {
        if (v.empty() && len > 0) {
            // The file may have shrunk since it was measured.
            if (!presentForAllocation(len)) {
                error = kBeyond;
                return false;
            }
            // Zeroed, so a failed read leaves no stale heap bytes behind.
            v.resize(len, true, 0);
        }
        return readInternal(v.data(), v.size());
    }
    v.clear();
    unsigned long long u = 0;
    unsigned long long d = 0;
    if (!readLengthPrefixes(u, d)) {
        error = "Failed to read un/compressed length.";
        return false;
    }
    if (d == 0) return true;
    if (d > remaining() || !presentForAllocation(d)) {
        error = "Failed to read compressed buffer.";
        return false;
    }
    Bytes zdata(d, false);
    if (!readInternal(zdata.data(), d)) {
        error = "Failed to read compressed buffer.";
        return false;
    }
    if (!binary()) zdata = decodeHex(zdata);
    if (u > inflateBound(zdata.size()) || !inflateExact(zdata.data(), zdata.size(), u, v)) {
        error = decompressFailed(d, u);
        return false;
    }
    return true;
}

// ---- typed buffer views ----

bool File::writeComponentText(unsigned char const* p, std::int32_t type) {
    auto integer = [this](auto v) {
        fmt::format_int const digits(v);
        return writeInternal(digits.data(), digits.size());
    };
    auto real = [this](double v, int decimals) {
        char text[kDoubleTextMax];
        return writeInternal(text, formatDoubleText(text, v, decimals));
    };
    switch (type) {
    case BufRef::Int16: return integer(load<short>(p));
    case BufRef::Int32: return integer(load<int>(p));
    case BufRef::Int64: return integer(load<long long>(p));
    case BufRef::UInt16: return integer(load<unsigned short>(p));
    case BufRef::UInt32: return integer(load<unsigned int>(p));
    case BufRef::UInt64: return integer(load<unsigned long long>(p));
    case BufRef::Float: return real(load<float>(p), 6);
    case BufRef::Double: return real(load<double>(p), 12);
    default: error = qv::String::format("Invalid typeElemType: %s", BufRef::typeName(type)); return false;
    }
}

bool File::writeView(BufRef b, bool compress) {
    if (!writeGuard()) return false;
    unsigned long size = 0;
    unsigned long elemSize = 0;
    unsigned long elemCount = 0;
    if (!checkBufRef(b, size, elemSize, elemCount)) return false;
    unsigned char const* const base = static_cast<unsigned char const*>(b.ptr) + b.offset;
    std::uint64_t const count = b.count;
    std::uint64_t const stride = b.stride;
    std::uint64_t const packed = count * size;

    if (elemSize == 1) {
        Compression const c = compress ? Compression::Zlib : Compression::None;
        if (stride == size) return writeBlock(base, packed, c);
        Bytes gathered(packed, false);
        for (std::uint64_t i = 0; i < count; ++i)
            std::memcpy(gathered.data() + i * size, base + i * stride, size);
        return writeBlock(gathered.data(), packed, c);
    }

    if (binary()) {
        // Packed components are the same bytes as one piece.
        if (stride == size) return writeInternal(base, packed);
        bool all = true;
        for (std::uint64_t i = 0; i < count; ++i) {
            for (std::uint64_t j = 0; j < elemCount; ++j) {
                unsigned char const* comp = base + i * stride + j * elemSize;
                if (elemSize == 8 || elemSize == 4 || elemSize == 2) {
                    if (!writeInternal(comp, elemSize)) all = false;
                } else {
                    error = qv::String::format("Invalid typeElemSize: %d", static_cast<int>(elemSize));
                    all = false;
                }
            }
        }
        return all;
    }

    std::int32_t const type = b.typeElemType();
    bool all = true;
    for (std::uint64_t i = 0; i < count; ++i) {
        for (std::uint64_t j = 0; j < elemCount; ++j) {
            if (i != 0 || j != 0) {
                char const blank = ' ';
                if (!writeInternal(&blank, 1)) all = false;
            }
            if (!writeComponentText(base + i * stride + j * elemSize, type)) all = false;
        }
    }
    return all;
}

bool File::readTextView(unsigned char* base, std::uint64_t count, std::uint64_t stride,
                        std::uint64_t elemSize, std::uint64_t elemCount, std::int32_t elemType) {
    // Tokens are parsed as they are read: the same components in the same
    // order as reading them all first, without holding them all. Parsing
    // moves no byte, so only the error text could tell the two apart, and
    // every token still tries its read: a failed block read is tried again.
    std::string token;
    bool atEnd = false;
    bool all = true;
    for (std::uint64_t i = 0; i < count; ++i) {
        for (std::uint64_t j = 0; j < elemCount; ++j) {
            token.clear();
            while (!atEnd) {
                char c = 0;
                if (!readInternal(&c, 1)) {
                    // At the end every later read fails the same way and
                    // leaves the same text, so those tokens are empty.
                    atEnd = remaining() == 0;
                    break;
                }
                if (c == ' ') break;
                token.push_back(c);
            }
            qv::String const text(token.c_str(), token.size());
            unsigned char* comp = base + i * stride + j * elemSize;
            bool ok;
            switch (elemType) {
            case BufRef::Bool: {
                bool v = *comp != 0;
                ok = qv::String::parse(text, v);
                if (ok) *comp = v ? 1 : 0;
                break;
            }
            case BufRef::Char: ok = parseInto<signed char>(text, comp); break;
            case BufRef::Byte: ok = parseInto<unsigned char>(text, comp); break;
            case BufRef::Int16: ok = parseInto<short>(text, comp); break;
            case BufRef::Int32: ok = parseInto<int>(text, comp); break;
            case BufRef::Int64: ok = parseInto<long long>(text, comp); break;
            case BufRef::UInt16: ok = parseInto<unsigned short>(text, comp); break;
            case BufRef::UInt32: ok = parseInto<unsigned int>(text, comp); break;
            case BufRef::UInt64: ok = parseInto<unsigned long long>(text, comp); break;
            case BufRef::Float: ok = parseInto<float>(text, comp); break;
            case BufRef::Double: ok = parseInto<double>(text, comp); break;
            default:
                error = qv::String::format("Invalid typeElemType: %s", BufRef::typeName(elemType));
                ok = false;
                break;
            }
            if (!ok) all = false;
        }
    }
    return all;
}

bool File::readView(BufRef const& view) {
    if (!readGuard()) return false;
    BufRef b = view;
    unsigned long size = 0;
    unsigned long elemSize = 0;
    unsigned long elemCount = 0;
    if (!checkBufRef(b, size, elemSize, elemCount)) return false;
    unsigned char* const base = static_cast<unsigned char*>(b.ptr) + b.offset;
    std::uint64_t const count = b.count;
    std::uint64_t const stride = b.stride;
    std::uint64_t const packed = count * size;
    bool const bools = b.typeElemType() == BufRef::Bool;

    if (elemSize == 1) {
        if (peek() == '.') {
            Bytes v;
            // A block shorter than the view fills nothing.
            if (!readBlock(v, Compression::Zlib) || v.size() < packed) {
                error =
                    qv::String::format("Decompression failed attempting to read %s[%llu] using stride %llu.",
                                       BufRef::typeName(b.type), static_cast<unsigned long long>(count),
                                       static_cast<unsigned long long>(stride));
                return false;
            }
            std::uint64_t const chunk = v.size() / count;
            if (chunk == size && stride == size) {
                std::memcpy(base, v.data(), packed);
            } else {
                for (std::uint64_t i = 0; i < count; ++i)
                    std::memcpy(base + i * stride, v.data() + i * chunk, size);
            }
            if (bools) normaliseBools(base, count, stride);
            return true;
        }
        if (stride == size) {
            std::uint64_t const before = pos;
            bool const ok = readInternal(base, packed);
            // Only what was read: elements a failed read did not reach keep
            // their bytes.
            if (bools) normaliseBools(base, ok ? count : pos - before, stride);
            return ok;
        }
    }

    if (binary()) {
        // Enough bytes left: packed components are one piece. Otherwise each
        // component is tried, and those before the end are filled.
        if (stride == size && packed <= remaining()) return readInternal(base, packed);
        bool all = true;
        for (std::uint64_t i = 0; i < count; ++i) {
            for (std::uint64_t j = 0; j < elemCount; ++j) {
                unsigned char* comp = base + i * stride + j * elemSize;
                if (elemSize == 8 || elemSize == 4 || elemSize == 2) {
                    unsigned char tmp[8];
                    if (readInternal(tmp, elemSize))
                        std::memcpy(comp, tmp, elemSize);
                    else
                        all = false;
                } else {
                    error = qv::String::format("Invalid typeElemSize: %d", static_cast<int>(elemSize));
                    all = false;
                }
            }
        }
        return all;
    }

    return readTextView(base, count, stride, elemSize, elemCount, b.typeElemType());
}

} // namespace impl

// ---- decoders of a binary block in memory ----

bool File::decodeRawFileBlock(unsigned char const* p, Compression& c, unsigned long long& compressed,
                              unsigned long long& uncompressed, unsigned char*& data) {
    c = Compression::None;
    compressed = uncompressed = 0;
    data = nullptr;
    if (p[0] != '.') return false;
    int const method = p[1] - '0';
    if (method < 0 || method > 3) return false;
    c = static_cast<Compression>(method);
    if (p[2] != '.') return false;
    std::memcpy(&uncompressed, p + 3, 8);
    if (p[11] != '.') return false;
    std::memcpy(&compressed, p + 12, 8);
    if (p[20] != '.') return false;
    data = const_cast<unsigned char*>(p + impl::kHeaderSize);
    return true;
}

bool File::decodeRawFileData(ds::Vector<unsigned char> const& v, Compression& c,
                             unsigned long long& compressed, unsigned long long& uncompressed,
                             unsigned char*& data) {
    c = Compression::None;
    compressed = uncompressed = 0;
    data = nullptr;
    if (v.size() < impl::kHeaderSize) return false;
    return decodeRawFileBlock(v.data(), c, compressed, uncompressed, data) &&
           compressed == v.size() - impl::kHeaderSize;
}

} // namespace qv
