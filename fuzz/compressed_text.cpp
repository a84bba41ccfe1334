// Fuzz target: the reader of the compressed byte-array text, given arbitrary
// bytes and an arbitrary expected length. Run with -malloc_limit_mb=512: a short
// header must never make the reader allocate what its data cannot produce.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "qv/compress.h"
#include "qv/log.h"
#include "qv/string.h"

namespace {

// Every outcome is one of three: the data with an empty error text; an empty
// result with "invalid compressed byte array"; or an empty result with the
// length mismatch text, whose two numbers differ. A result with an empty error
// has the expected length whenever one was asked for.
void checkOutcome(qv::ds::Vector<unsigned char> const& v, qv::String const& err, unsigned long expected) {
    if (err.isEmpty()) {
        if (expected != 0) FUZZ_CHECK(v.size() == expected);
        return;
    }
    FUZZ_CHECK(v.size() == 0);
    if (err == "invalid compressed byte array") return;
    unsigned long long want = 0, found = 0;
    int n = 0;
    int fields = std::sscanf(err.buf(), "decompressed length mismatch, expected %llu, found %llu%n", &want,
                             &found, &n);
    FUZZ_CHECK(fields == 2);
    FUZZ_CHECK(static_cast<size_t>(n) == err.len());
    FUZZ_CHECK(want != found);
    if (expected != 0 && want != expected) FUZZ_CHECK(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz::quietLog();

    // First byte picks the expected length: 0 (none), a small count, or a
    // count read from the next four bytes.
    fuzz::Cursor in(data, size);
    uint8_t mode = in.take<uint8_t>();
    unsigned long expected = 0;
    if (mode % 3 == 1) expected = mode / 3;
    if (mode % 3 == 2) expected = in.take<uint32_t>();

    // The raw form reads exactly len bytes, NUL bytes included: give it a block
    // of exactly that size so any read past it is caught.
    std::string raw(reinterpret_cast<char const*>(in.data()), in.size());
    unsigned char* block = new unsigned char[raw.size() ? raw.size() : 1];
    std::memcpy(block, raw.data(), raw.size());
    qv::String err("stale");
    qv::ds::Vector<unsigned char> v = qv::decompress(block, raw.size(), err, expected);
    checkOutcome(v, err, expected);
    delete[] block;

    // The String form sees the text up to its first NUL.
    qv::String text(raw.c_str());
    qv::String err2("stale");
    qv::ds::Vector<unsigned char> w = qv::decompress(text, err2, expected);
    checkOutcome(w, err2, expected);
    // Without a NUL in the input both forms read the same bytes.
    if (text.len() == raw.size()) {
        FUZZ_CHECK(err == err2);
        FUZZ_CHECK(v.size() == w.size());
        FUZZ_CHECK(v.size() == 0 || std::memcmp(v.data(), w.data(), v.size()) == 0);
    }
    return 0;
}
