// zlib and hexadecimal codecs, and the compressed byte-array text reader.
#include "qv/compress.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "qv/log.h"
#include "text/hex.h"

namespace qv {

char const hexMap[256][3] = {
    "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0a", "0b", "0c", "0d", "0e", "0f",
    "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1a", "1b", "1c", "1d", "1e", "1f",
    "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2a", "2b", "2c", "2d", "2e", "2f",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3a", "3b", "3c", "3d", "3e", "3f",
    "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4a", "4b", "4c", "4d", "4e", "4f",
    "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5a", "5b", "5c", "5d", "5e", "5f",
    "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6a", "6b", "6c", "6d", "6e", "6f",
    "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7a", "7b", "7c", "7d", "7e", "7f",
    "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8a", "8b", "8c", "8d", "8e", "8f",
    "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9a", "9b", "9c", "9d", "9e", "9f",
    "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "aa", "ab", "ac", "ad", "ae", "af",
    "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "ba", "bb", "bc", "bd", "be", "bf",
    "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "ca", "cb", "cc", "cd", "ce", "cf",
    "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "da", "db", "dc", "dd", "de", "df",
    "e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "ea", "eb", "ec", "ed", "ee", "ef",
    "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "fa", "fb", "fc", "fd", "fe", "ff",
};

namespace {

using Bytes = ds::Vector<unsigned char>;

// The largest output the codecs produce; zlib's classic uLong limit.
constexpr std::uint64_t kMaxOutput = 0xFFFFFFFEull;

// Deflate expands at most about 1032:1, so no valid stream of n bytes
// produces more than this. Untrusted sizes never allocate beyond it.
constexpr std::uint64_t inflateBound(std::uint64_t n) {
    return n > (UINT64_MAX - 64) / 1032 ? UINT64_MAX : 1032 * n + 64;
}

void encodeHexInto(unsigned char* out, unsigned char const* data, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        std::memcpy(out + 2 * i, hexMap[data[i]], 2);
    }
}

void decodeHexInto(unsigned char* out, unsigned char const* data, std::uint64_t bytes) {
    for (std::uint64_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<unsigned char>((impl::hexValueOrZero(data[2 * i]) << 4) |
                                            impl::hexValueOrZero(data[2 * i + 1]));
    }
}

// zlib counts in uInt; longer ranges are fed in pieces.
constexpr std::uint64_t kZChunk = UINT_MAX;

struct Inflated {
    Bytes bytes;            // the first min(produced, keep) bytes, exact size
    std::uint64_t produced; // the stream's full decompressed size
    bool ok;
};

// Inflates one whole zlib stream. The buffer starts at `first` bytes and
// doubles as needed; at most `keep` bytes are stored, the rest only counted,
// so a lying size can neither allocate much nor cost many passes. A stream
// that is corrupt, truncated or larger than kMaxOutput fails.
Inflated inflateStream(unsigned char const* in, std::uint64_t n, std::uint64_t first, std::uint64_t keep) {
    Inflated r{Bytes(), 0, false};
    if (n == 0) return r;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return r;

    keep = std::min(keep, kMaxOutput);
    std::uint64_t cap = std::min({first, keep, inflateBound(n)});
    if (cap == 0 && keep > 0) cap = std::min<std::uint64_t>(keep, 64);
    Bytes out(cap, false);
    unsigned char scratch[16384];
    std::uint64_t inLeft = n;
    unsigned char const* inNext = in;
    std::uint64_t stored = 0; // bytes written into out
    bool counting = cap == 0; // past keep: output goes to scratch
    int ret = Z_OK;

    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            std::uint64_t const piece = std::min(inLeft, kZChunk);
            zs.next_in = const_cast<unsigned char*>(inNext);
            zs.avail_in = static_cast<uInt>(piece);
            inNext += piece;
            inLeft -= piece;
        }
        if (!counting && stored == out.size()) {
            if (out.size() >= keep) {
                counting = true;
            } else {
                std::uint64_t const grown = std::min(std::max<std::uint64_t>(out.size() * 2, 64), keep);
                out.resize(grown);
            }
        }
        unsigned char* dst;
        std::uint64_t room;
        if (counting) {
            dst = scratch;
            room = sizeof scratch;
        } else {
            dst = out.data() + stored;
            room = std::min(out.size() - stored, kZChunk);
        }
        zs.next_out = dst;
        zs.avail_out = static_cast<uInt>(room);
        ret = inflate(&zs, Z_NO_FLUSH);
        std::uint64_t const wrote = room - zs.avail_out;
        r.produced += wrote;
        if (!counting) stored += wrote;
        if (r.produced > kMaxOutput) break;
        if (ret == Z_STREAM_END) {
            r.ok = true;
            break;
        }
        if (ret == Z_BUF_ERROR) {
            // No progress: either the input ran out before the stream ended
            // (truncated) or the output is full, which the next turn fixes.
            if (zs.avail_in == 0 && inLeft == 0) break;
            if (zs.avail_out != 0) break;
            continue;
        }
        if (ret != Z_OK) break;                                          // data, dictionary or memory error
        if (zs.avail_in == 0 && inLeft == 0 && zs.avail_out != 0) break; // truncated
    }
    inflateEnd(&zs);
    if (!r.ok) {
        r.produced = 0;
        return r;
    }
    if (stored == 0) {
        out.clear();
    } else if (stored != out.size()) {
        out.resize(stored); // exact block
    }
    r.bytes = std::move(out);
    return r;
}

} // namespace

Bytes compress(unsigned char const* data, unsigned long n, bool hex, Compression c) {
    if (c != Compression::Zlib) {
        logError("Invalid compression specified (only zlib currently supported).");
        return Bytes();
    }
    uLong const bound = compressBound(n);
    Bytes stream(bound, false);
    uLongf length = bound;
    if (compress2(stream.data(), &length, data, n, Z_DEFAULT_COMPRESSION) != Z_OK) return Bytes();
    if (hex) return encodeHex(stream.data(), length);
    if (length != bound) stream.resize(length);
    return stream;
}

Bytes compress(Bytes const& v, bool hex, Compression c) { return compress(v.data(), v.size(), hex, c); }

Bytes decompress(unsigned char const* data, unsigned long n, bool hex, unsigned long sizeHint) {
    Bytes decoded;
    if (hex) {
        decoded = decodeHex(data, n);
        data = decoded.data();
        n = decoded.size();
    }
    std::uint64_t const step = sizeHint != 0 ? sizeHint : n;
    if (step > kMaxOutput) return Bytes();
    Inflated r = inflateStream(data, n, step, kMaxOutput);
    return std::move(r.bytes);
}

Bytes decompress(Bytes const& v, bool hex, unsigned long sizeHint) {
    return decompress(v.data(), v.size(), hex, sizeHint);
}

namespace {

// One decimal header field through the library's integer parse; an empty
// field fails (an empty String would parse as "up to the NUL").
template <class T>
bool parseField(unsigned char const* p, std::uint64_t n, T& out) {
    if (n == 0) return false;
    return String::parse(String(reinterpret_cast<char const*>(p), n), out, String::Radix::Dec);
}

String lengthMismatch(std::uint64_t expected, std::uint64_t found) {
    return String::format("decompressed length mismatch, expected %llu, found %llu",
                          static_cast<unsigned long long>(expected), static_cast<unsigned long long>(found));
}

} // namespace

Bytes decompress(unsigned char const* text, unsigned long len, String& err, unsigned long expected) {
    err = String();
    auto fail = [&err]() {
        err = "invalid compressed byte array";
        return Bytes();
    };
    if (text == nullptr || len == 0 || text[0] == 0) return fail();

    std::uint64_t dots[4];
    int found = 0;
    for (std::uint64_t i = 0; i < len && found < 4; ++i) {
        if (text[i] == '.') dots[found++] = i;
    }
    if (found < 4) return fail();

    unsigned char method = 0;
    unsigned long long u = 0;
    unsigned long long h = 0;
    if (!parseField(text + dots[0] + 1, dots[1] - dots[0] - 1, method)) return fail();
    if (!parseField(text + dots[1] + 1, dots[2] - dots[1] - 1, u)) return fail();
    if (!parseField(text + dots[2] + 1, dots[3] - dots[2] - 1, h)) return fail();

    if (method == 0 || method >= 4) {
        logError("Invalid compression strategy specified: %llu.", static_cast<unsigned long long>(method));
        return fail();
    }
    if (method != static_cast<unsigned char>(Compression::Zlib)) {
        logError("Invalid compression specified (only zlib is currently supported).");
        return fail();
    }

    if (expected != 0 && expected != u) {
        err = lengthMismatch(expected, u);
        return Bytes();
    }

    // The digit count comes from the text: never read past what is there.
    unsigned char const* data = text + dots[3] + 1;
    std::uint64_t const present = len - dots[3] - 1;
    std::uint64_t const digits = std::min<std::uint64_t>(h, present);

    Bytes stream = decodeHex(data, digits);
    Inflated r{Bytes(), 0, false};
    if (u <= kMaxOutput) {
        std::uint64_t const step = u != 0 ? u : stream.size();
        // Bytes past U are only counted, for the exact "found N".
        r = inflateStream(stream.data(), stream.size(), step, u);
    }
    if (r.produced == u) return std::move(r.bytes);
    err = lengthMismatch(u, r.produced);
    return Bytes();
}

Bytes decompress(String text, String& err, unsigned long expected) {
    return decompress(reinterpret_cast<unsigned char const*>(text.buf()), text.len(), err, expected);
}

Bytes encodeHex(unsigned char const* data, unsigned long n) {
    if (n == 0) return Bytes();
    Bytes out(2 * static_cast<std::uint64_t>(n), false);
    encodeHexInto(out.data(), data, n);
    return out;
}

Bytes encodeHex(Bytes const& v) { return encodeHex(v.data(), v.size()); }

Bytes decodeHex(unsigned char const* data, unsigned long n) {
    std::uint64_t const bytes = n / 2;
    if (bytes == 0) return Bytes();
    Bytes out(bytes, false);
    decodeHexInto(out.data(), data, bytes);
    return out;
}

Bytes decodeHex(Bytes const& v) { return decodeHex(v.data(), v.size()); }

} // namespace qv
