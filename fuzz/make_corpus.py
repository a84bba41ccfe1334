#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target under fuzz/corpus/<surface>/.

Each seed is a named case from the behaviour the target checks; rerun after
changing a target's input layout:  python3 fuzz/make_corpus.py
Files it does not name (crash inputs added by hand) are left in place.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def zhex(data):
    return zlib.compress(data, -1).hex()


def byte_array_text(data, prefix=b""):
    h = zhex(data).encode()
    return prefix + b".1.%d.%d." % (len(data), len(h)) + h


def log_seeds():
    return {
        "plain": b"hello",
        "info-tag": b"[INFO]x",
        "warn-tag-word": b"[WARN] word",
        "error-tag-alone": b"[ERROR]",
        "other-tag": b"[NOTE] x",
        "text-before-tag": b"x[INFO]y",
        "no-close": b"[INFO",
        "percent": b"%s %n %d %%",
        "banner-76": b"b" * 76,
        "banner-77": b"b" * 77,
        "empty": b"",
        "close-only": b"]",
        "utf8": "\u00e9t\u00e9 \u03bcs".encode(),
    }


def parse_seeds():
    seeds = {
        "bool-words": b" Yes ",
        "bool-upper": b"TRUE",
        "bool-newline": b"On\n",
        "char": b"a",
        "double": b"1.5",
        "double-exp": b"-2e3",
        "double-plus": b"+.5",
        "double-dangling-exp": b"1.5e",
        "double-minus-inside": b"1-2",
        "double-overflow": b"1e400",
        "double-underflow": b"4.9e-325",
        "double-long": b"0." + b"3" * 40,
        "float-halfway": b"1.1754947011469036e-38",
        "float-max-halfway": b"3.4028235677973366e38",
        "inf": b"-inf",
        "nan": b"nan",
        "int": b"42",
        "int-neg": b"-42",
        "int-suffix": b"42UL",
        "int-hex-path": b"0x0000002A",
        "int-hex-path-neg": b"-0x0000002A",
        "int-hex-path-suffix": b"0x0000002aLu",
        "int-narrow": b"0300",
        "int-wrap": b"18446744073709551617",
        "hex-narrow": b"1FF",
        "hex-neg": b"-0x7f",
        "hex-prefix-only": b"0xL",
        "hex-signed-form": b"0x-1f",
        "colour": b"0xFF00FF00",
        "minus": b"-",
    }
    # Binary doubles for the format/parse round trip (the first 8 bytes).
    for name, x in [("rt-third", 1e5 / 3), ("rt-big", 1.7976931348623157e308), ("rt-one-ulp", 1.0000000000000002),
                    ("rt-neg", -123456.789e10), ("rt-small", 2.5e-300)]:
        seeds[name] = struct.pack("<d", x)
    return seeds


def compressed_text_seeds():
    abc = b".1.3.22.789c4b4c4a0600024d0127"
    big = byte_array_text(b"\0" * 20000)
    return {
        "abc": b"\0" + abc,
        "abc-expected-3": bytes([1 + 3 * 3]) + abc,
        "abc-expected-4": bytes([1 + 3 * 4]) + abc,
        "abc-expected-u32": b"\x02" + struct.pack("<I", 3) + abc,
        "prefix": b"\0xyz" + abc,
        "three-dots": b"\0.1.3.22",
        "method-2": b"\0.2.3.22.",
        "method-7": b"\0.7.3.22.",
        "method-suffix": b"\0.1UL.3.22.789c4b4c4a0600024d0127",
        "length-too-big": b"\0.1.4.22.789c4b4c4a0600024d0127",
        "empty-array": b"\0.1.0.0.",
        "huge-length": b"\0.1.4294967295.22.789c4b4c4a0600024d0127",
        "wrapping-length": b"\0.1.18446744073709551619.22.789c4b4c4a0600024d0127",
        "huge-hex-count": b"\0.1.3.99999999999.789c4b4c",
        "odd-hex-count": b"\0.1.3.21.789c4b4c4a0600024d0127",
        "length-1-big-stream": b"\0" + big.replace(b".1.20000.", b".1.1.", 1),
        "zeros": b"\0" + big,
        "nul-inside": b"\0.1.3.22.789c4b4c\0a0600024d0127",
    }


def codecs_seeds():
    return {
        "empty": b"",
        "abc": b"abc",
        "zeros": b"\0" * 2000,
        "hex-lower": b"00abff",
        "hex-upper": b"00ABFF",
        "hex-odd": b"abc",
        "not-hex": b"zz",
        "stream": zlib.compress(b"abc" * 100),
        "stream-hex": zhex(b"abc" * 100).encode(),
        "bytes": bytes(range(256)),
    }


def utf8_seeds():
    return {
        "ascii": b"Hello, World",
        "latin": "a\u00e9".encode(),
        "bad-byte": b"a\xffb",
        "bad-byte-word-start": b"01234567\xffabcdefg",
        "emoji": b"\xf0\x9f\x98\x80",
        "truncated": b"\xc3",
        "overlong": b"\xc0\x80",
        "surrogate": b"\xed\xa0\x80",
        "above-max": b"\xf4\x90\x80\x80",
        "dotted-i": "\u0130stanbul \u00df \u01c5".encode(),
        "continuations": b"\x80\x80\xbf",
        "mixed": "x\u00e9\xff".encode("utf-8", "surrogateescape") + b"\xe2\x82" + "\u20ac".encode(),
        "utf16-pair": struct.pack("<HHH", 0xD83D, 0xDE00, 0x41),
        "utf16-lone": struct.pack("<HHH", 0xDE00, 0xD83D, 0x41),
        "utf32-values": struct.pack("<III", 0x110000, 0xD800, 0x1F600),
    }


def string_ops_seeds():
    def case(flags, c, *pieces):
        return bytes([flags, ord(c) if isinstance(c, str) else c]) + b"\0".join(pieces)

    return {
        "find-byte": case(0, "b", b"abcb", b"b", b"x"),
        "find-folded": case(1, "B", b"aBcb", b"BC", b"x"),
        "rfind-long-needle": case(0, "a", b"ab", b"abc", b""),
        "replace-shrinks": case(2, "a", b"aaaa", b"aa", b"a"),
        "replace-grows": case(2, "a", b"aab", b"ab", b"bbaa"),
        "replace-contains": case(2, "a", b"a", b"a", b"aa"),
        "replace-byte-delete": case(0, "a", b"banana", b"x", b""),
        "split": case(0, ",", b",a,,b,", b",", b""),
        "split-folded": case(1, "x", b"aXbxc", b"x", b""),
        "split-bytes": case(0, 0, b"ab", b"", b""),
        "trim": case(4, " ", b" \t x \r\n", b"/", b"."),
        "trim-sets": case(0, "/", b"//a..", b"/", b"."),
        "natural": case(0, "e", b"frame9", b"frame10", b" frame2 ", b"FRAME2", b"a007", b"a7", b"file",
                        b"file1", b"File2", b"file10"),
        "natural-cycle": case(0, "a", b"a2", b"a10", b"a1b", b"a2", b"a10", b"a1b"),
        "natural-long-number": case(0, "1", b"n123456789012345678901234", b"n1", b"N2"),
        "high-bytes": case(1, 0xC3, "\u00e9A\u00c9a".encode(), "\u00e9".encode(), b"E"),
        "transforms": case(1, "/", b'a "q//" \\ b // c\n/* d */ e \\xZZ \\x41 myName  isHere', b"aB",
                           struct.pack("<d", 1.4)),
        "transforms-huge-count": case(0, "x", b"file", b"9 lives", struct.pack("<d", -3.3e300)),
        # Findings: each pass of a repeated replace rebuilds the needle, so the
        # text grows geometrically over the length + 1 passes allowed.
        "finding-replace-repeat-grows": case(2, "a", b"x" * 20 + b"aaab", b"ab", b"bbaa"),
    }


def render_seeds():
    def view(code, count, stride, offset, mode, payload):
        return struct.pack("<bHBBB", code, count, stride, offset, mode) + payload

    return {
        "int32": view(5, 3, 0, 0, 0, struct.pack("<iii", 1, -2, 3)),
        "vec2f": view(13, 2, 0, 0, 0, struct.pack("<ffff", 0.5, 1, 2, 3.25)),
        "bytes-compressed": view(3, 3, 0, 0, 1, b"abc"),
        "bytes-plain": view(3, 3, 0, 0, 0, b"abc"),
        "bool": view(1, 2, 0, 0, 0, b"\x01\x00"),
        "pointers": view(12, 3, 0, 0, 0, b"\0" * 24),
        "null-code": view(0, 2, 0, 0, 0, b"\0" * 16),
        "bad-code": view(60, 2, 0, 0, 0, b"\0" * 16),
        "negative-code": view(-1, 2, 0, 0, 0, b"\0" * 16),
        "count-0": view(5, 0, 0, 0, 0, b"\0" * 16),
        "strided": view(4, 3, 5, 1, 0, bytes(range(16))),
        "strided-rgb8": view(35, 2, 4, 0, 1, bytes(range(8))),
        "overlapping": view(6, 4, 1, 0, 0, bytes(range(16))),
        "doubles": view(11, 4, 0, 0, 0, struct.pack("<dddd", float("nan"), float("-inf"), -0.0, 1e300)),
        "floats-odd-offset": view(10, 2, 0, 3, 0, b"\0\0\0" + struct.pack("<ff", 1e-6, -2.5)),
        "obbd": view(52, 1, 0, 0, 0, struct.pack("<19d", *range(19))),
        "wrap-count": view(5, 1, 0, 0, 2 | 4, b"\0" * 8),
        "wrap-offset": view(38, 1, 0, 0, 2, b"\0" * 8),
        "too-short": view(43, 1, 0, 0, 0, b"\0" * 8),
        "argb8": view(58, 2, 0, 0, 0, b"\x01\x02\x03\x04\xff\xfe\xfd\xfc"),
    }


SURFACES = {
    "parse": parse_seeds,
    "compressed_text": compressed_text_seeds,
    "codecs": codecs_seeds,
    "utf8": utf8_seeds,
    "string_ops": string_ops_seeds,
    "render": render_seeds,
    "log": log_seeds,
}


def main():
    for surface, make in SURFACES.items():
        out = os.path.join(HERE, "corpus", surface)
        os.makedirs(out, exist_ok=True)
        for name, data in make().items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
