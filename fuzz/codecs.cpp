// Fuzz target: the zlib and hex codecs. Compression round trips the input in
// both forms; decompression and hex decoding take the input as arbitrary data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "check.h"
#include "qv/compress.h"
#include "qv/log.h"

namespace {

using Bytes = qv::ds::Vector<unsigned char>;

bool sameBytes(Bytes const& v, uint8_t const* data, size_t size) {
    return v.size() == size && (size == 0 || std::memcmp(v.data(), data, size) == 0);
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz::quietLog();

    // The input in a block of exactly its size, so a read past it is caught.
    std::vector<unsigned char> input(data, data + size);
    unsigned char const* p = input.empty() ? nullptr : input.data();
    if (!p) p = reinterpret_cast<unsigned char const*>("");

    // Round trip: decompressing the stream, raw or as hex, with the exact size
    // as hint or with no hint, gives the input back; the hex form is exactly
    // twice the stream's length and lowercase.
    Bytes z = qv::compress(p, size, false, qv::Compression::Zlib);
    FUZZ_CHECK(z.size() > 0);
    FUZZ_CHECK(sameBytes(qv::decompress(z, false, size), data, size));
    FUZZ_CHECK(sameBytes(qv::decompress(z, false, 0), data, size));
    Bytes zh = qv::compress(p, size, true, qv::Compression::Zlib);
    FUZZ_CHECK(zh.size() == 2 * z.size());
    for (uint64_t i = 0; i < zh.size(); ++i) {
        unsigned char c = zh[i];
        FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    }
    FUZZ_CHECK(sameBytes(qv::decompress(zh, true, size), data, size));

    // Only zlib is a method: any other gives an empty result.
    FUZZ_CHECK(qv::compress(p, size, false, qv::Compression::None).size() == 0);

    // Arbitrary bytes as a stream, raw and as hex, with a small hint taken from
    // the input: any result, but no crash, no read past the input, and no
    // endless retry when the hint is far too small.
    unsigned long hint = size ? data[0] : 0;
    Bytes d = qv::decompress(p, size, false, hint);
    (void)d;
    Bytes dh = qv::decompress(p, size, true, hint);
    (void)dh;

    // Hex: n / 2 bytes, each pair read high digit first with non-digits as 0;
    // encoding and decoding round trip.
    Bytes h = qv::decodeHex(p, size);
    FUZZ_CHECK(h.size() == size / 2);
    for (size_t i = 0; i < size / 2; ++i)
        FUZZ_CHECK(h[i] == ((hexValue(data[2 * i]) << 4) | hexValue(data[2 * i + 1])));
    Bytes e = qv::encodeHex(p, size);
    FUZZ_CHECK(e.size() == 2 * size);
    FUZZ_CHECK(sameBytes(qv::decodeHex(e), data, size));
    return 0;
}
