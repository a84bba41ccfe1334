// Byte codecs: zlib compression with an optional lowercase hexadecimal form,
// plain hexadecimal encoding, and the reader of the compressed byte-array text
// ".1.<length>.<hex count>.<hex digits>" in which the library stores bytes
// inside text.
//
// Failure gives an empty vector. Only an invalid compression method is logged
// (at the error level); the text reader reports why it failed through its err
// argument. Decompression never trusts a length it is given beyond what the
// compressed data can expand to. No state: every function may run on any
// thread at once.
#pragma once

#include <cstdint>

#include "qv/string.h"
#include "qv/vector.h"

namespace qv {

enum class Compression : unsigned char {
    None = 0, // stored unchanged; rejected by the codecs
    Zlib = 1, // an RFC 1950 stream, the one method the codecs accept
};

// Entry i is the two-character lowercase hexadecimal text of i: "00" ... "ff".
extern char const hexMap[256][3];

// The zlib stream (default level) of the n bytes, or its hexadecimal text when
// hex is true; empty on failure or for a method other than Zlib (logged).
ds::Vector<unsigned char> compress(unsigned char const* data, unsigned long n, bool hex = false,
                                   Compression c = Compression::Zlib);
ds::Vector<unsigned char> compress(ds::Vector<unsigned char> const& v, bool hex = false,
                                   Compression c = Compression::Zlib);

// The bytes of a zlib stream given as bytes, or as hexadecimal text when hex is
// true (an odd last digit is ignored); empty on failure. sizeHint, the expected
// size, is only a first guess: the buffer grows as the stream needs.
ds::Vector<unsigned char> decompress(unsigned char const* data, unsigned long n, bool hex = false,
                                     unsigned long sizeHint = 0);
ds::Vector<unsigned char> decompress(ds::Vector<unsigned char> const& v, bool hex = false,
                                     unsigned long sizeHint = 0);

// The bytes of a compressed byte-array text; any prefix before the first '.'
// is ignored. On failure the result is empty and err says why:
// "invalid compressed byte array" or
// "decompressed length mismatch, expected E, found N". A non-zero expected
// must equal the text's own length. ".1.0.0." is a valid empty array.
ds::Vector<unsigned char> decompress(unsigned char const* text, unsigned long len, String& err,
                                     unsigned long expected = 0);
ds::Vector<unsigned char> decompress(String text, String& err, unsigned long expected = 0);

// 2n lowercase hexadecimal characters, high digit first; no NUL.
ds::Vector<unsigned char> encodeHex(unsigned char const* data, unsigned long n);
ds::Vector<unsigned char> encodeHex(ds::Vector<unsigned char> const& v);

// n / 2 bytes; an odd last character is ignored and non-digits count as 0:
// "abc" -> {0xab}, "zz" -> {0x00}.
ds::Vector<unsigned char> decodeHex(unsigned char const* data, unsigned long n);
ds::Vector<unsigned char> decodeHex(ds::Vector<unsigned char> const& v);

} // namespace qv
