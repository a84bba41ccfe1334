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


def path_seeds():
    return {
        "unc": b"//srv/shr/dir/x.txt",
        "unc-share-only": b"\\\\srv\\shr",
        "unc-server-only": b"//srv",
        "root": b"/",
        "double-root": b"//",
        "dot-file": b"/x/.hidden.txt",
        "dot-end": b"n.",
        "blank": b"  ",
        "tar-gz": b"a.tar.gz",
        "windows": b"C:\\Users\\me\\file.txt",
        "trailing-slash": b"/usr/lib/",
        "scratch-file": b"f",
        "scratch-dir": b"d/",
        "link-loop": b"loop1/x",
        "dangling": b"dangle",
        "dotdot": b"d/../f",
        "join-pieces": b" a |/b/| c\\d ",
        "join-separators": b"/|/|//",
        "change-ext": b"//srv/shr|bak",
        "quotes": b"\"'a'\"",
    }


def env_seeds():
    return {
        "set": b"QVFZ_A\x01value",
        "set-unset": b"QVFZ_A\x01v\x01QVFZ_A\x01",
        "putenv-no-name": b"\x01\x01\x01\x01=secret-token\x01x",
        "putenv-no-equals": b"\x01\x01\x01\x01TOKEN:abc\x01defghij",
        "putenv-pair": b"\x01\x01\x01\x01QVFZ_B=\x01v=w",
        "name-with-equals": b"A=B\x01c",
        "blank-name": b" path\x01x",
        "path": b"\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01/nowhere\x01PATH",
        "empty-value": b"QVFZ_C\x01",
    }


def args_seeds():
    def case(adds, help, defs, args):
        out = bytes([adds]) + b"\0".join(help + [x for d in defs for x in d] + args)
        return out
    h = [b"App", b"app", b"1.0", b"<files>", b"app -i:a.png", b"(c) me"]
    return {
        "builtins": case(0, h, [], [b"prog", b"-v", b"--HELP", b"/?", b"-i:in.png", b"/o:out.png"]),
        "unknown": case(0, h, [], [b"prog", b"-x", b"--y:1", b"/z"]),
        "slash-path": case(0, h, [], [b"prog", b"/home/u/in.png", b"/tmp/a:b"]),
        "percent": case(1, [b"%s", b"%n", b"%d", b"%%", b"%x", b""], [[b"p", b"pct%s", b"<%s>", b"100%"]],
                        [b"prog", b"-p:%s", b"--%n", b"/pct%s:%d"]),
        "redefine": case(2, h, [[b"h", b"hilfe", b"", b"Hilfe."], [b"x", b"input", b"file", b"In."]],
                         [b"prog", b"-h", b"/hilfe", b"-x:f", b"--input:g"]),
        "trim": case(0, h, [], [b" prog ", b" -h ", b"\t-i: a \t"]),
        "empty": case(0, [b""] * 6, [], []),
        "values": case(1, h, [[b"n", b"name", b"v", b"N."]], [b"prog", b"-n:a", b"-n:", b"--NAME:b", b"/n:c", b"-i:a"]),
    }


def file_op(kind, type_code=0, count=0, stride=0, offset=0, compression=0):
    return struct.pack("<BbHBBBB", kind, type_code, count, stride, offset, compression, 0)


def file_program(ops, contents):
    return bytes([len(ops)]) + b"".join(ops) + contents


def binary_block(data, claimed_u=None, claimed_d=None):
    z = zlib.compress(data, 1)
    u = len(data) if claimed_u is None else claimed_u
    d = len(z) if claimed_d is None else claimed_d
    return b".1." + struct.pack("<Q", u) + b"." + struct.pack("<Q", d) + b"." + z


def text_block(data, claimed_u=None, claimed_d=None):
    h = zlib.compress(data, 1).hex().encode()
    u = len(data) if claimed_u is None else claimed_u
    d = len(h) if claimed_d is None else claimed_d
    return b".1.%d.%d." % (u, d) + h


def file_binary_seeds():
    rgba = bytes(range(256)) * 4
    return {
        "string": file_program([file_op(0)], struct.pack("<Q", 5) + b"hello"),
        "string-lying-length": file_program([file_op(0)], struct.pack("<Q", 1 << 62) + b"x"),
        "scalars": file_program([file_op(k) for k in range(1, 9)], bytes(range(64))),
        "scalars-other-widths": file_program([file_op(k) for k in range(24, 30)], bytes(range(64))),
        "math": file_program([file_op(k) for k in (9, 12, 16, 17)], struct.pack("<32d", *range(32))),
        "view-rgba8": file_program([file_op(19, 50, 256, 0, 0, 1)], binary_block(rgba)),
        "view-vec3f": file_program([file_op(19, 17, 4)], struct.pack("<12f", *range(12))),
        "view-strided": file_program([file_op(19, 5, 8, 12, 4)], bytes(range(64))),
        "bytes-block": file_program([file_op(20, 0, 0, 0, 0, 1)], binary_block(b"abc" * 100)),
        "bytes-raw": file_program([file_op(20, 0, 7)], b"raw bytes here"),
        "block-lying-u": file_program([file_op(20, 0, 0, 0, 0, 1)], binary_block(b"x" * 100, claimed_u=1 << 40)),
        "block-lying-d": file_program([file_op(20, 0, 0, 0, 0, 1)], binary_block(b"x" * 100, claimed_d=1 << 40)),
        "block-small-u": file_program([file_op(20, 0, 0, 0, 0, 1)], binary_block(b"\0" * 100000, claimed_u=1)),
        "seek-past-end": file_program([file_op(21, 0, 200), file_op(4), file_op(23), file_op(22, 0, 0, 0x80)], b"abcd"),
        "raw-block-header": file_program([], binary_block(b"hello")),
    }


def file_text_seeds():
    return {
        "whole": file_program([file_op(18)], b"some text\nwith lines"),
        "string": file_program([file_op(0)], b"hello"),
        "view-int32": file_program([file_op(19, 5, 4)], b"1 2 3 -4"),
        "view-doubles": file_program([file_op(19, 11, 3)], b"1.5 -2e3 nan"),
        "view-block": file_program([file_op(19, 3, 11, 0, 0, 1)], text_block(b"hello world")),
        "bytes-block": file_program([file_op(20, 0, 0, 0, 0, 1)], text_block(b"abc" * 50)),
        "block-lying-u": file_program([file_op(20, 0, 0, 0, 0, 1)], text_block(b"x" * 10, claimed_u=1 << 40)),
        "block-odd-d": file_program([file_op(20, 0, 0, 0, 0, 1)], text_block(b"x" * 10, claimed_d=7)),
        "math-text": file_program([file_op(9), file_op(15)], b"1 2 3 4"),
        "scalars-other-widths": file_program([file_op(k) for k in range(24, 30)], b"-1 255 65535 7 -9 18446744073709551615"),
        "view-strided": file_program([file_op(19, 5, 3, 12, 4)], b"1 2 3"),
        "peek-end": file_program([file_op(23), file_op(21, 0, 20), file_op(23)], b"ab"),
    }


def zip_bytes(entries):
    import io
    import zipfile
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
            info.compress_type = method
            if name.endswith("/"):
                info.external_attr = 0x10
            z.writestr(info, data)
    return buf.getvalue()


def zip_entry(flags, name, data):
    return bytes([flags, len(name)]) + name + struct.pack("<H", len(data)) + data


def zip_read_seeds():
    import zipfile
    st, df, bz, lz = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED, zipfile.ZIP_BZIP2, zipfile.ZIP_LZMA
    raw = lambda entries: b"\0" + zip_bytes(entries)
    listed = lambda *entries: b"\1" + b"".join(entries)
    return {
        "raw-plain": raw([("scene.zsa", b"scene", df), ("res/wood.png", b"png" * 40, df), ("scene.zsx", b"x", st)]),
        "raw-dirs": raw([("res/", b"", st), ("res/sub/", b"", st), ("res/sub/a.txt", b"a", df)]),
        "raw-dotdot": raw([("../evil.txt", b"e", st), ("res/../../evil2.txt", b"e", df), ("a..b.png", b"ok", st)]),
        "raw-backslash": raw([("..\\evil.txt", b"e", st), ("res\\x.png", b"x", st)]),
        "raw-absolute": raw([("/abs.txt", b"a", st)]),
        "raw-zsx-case": raw([("deep/Doc.ZSX", b"zsx", df)]),
        "raw-own-name": raw([("in.zsa", b"not the archive", st), ("keep", b"other", st)]),
        "raw-bzip2-lzma": raw([("b.txt", b"b" * 100, bz), ("l.txt", b"l" * 100, lz), ("s.txt", b"s", st)]),
        "raw-through-link": raw([("lnk/escape.txt", b"e", st), ("lnk/", b"", st)]),
        "raw-duplicates": raw([("d.txt", b"1", st), ("d.txt", b"2", st)]),
        "raw-empty": b"\0" + b"PK\x05\x06" + b"\0" * 18,
        "raw-short": b"\0PK\x03\x04",
        "list-methods": listed(zip_entry(0, b"a.txt", b"stored"), zip_entry(1, b"b.txt", b"deflated" * 9),
                               zip_entry(2, b"c.txt", b"bzip2"), zip_entry(3, b"d.txt", b"pkware"),
                               zip_entry(11, b"e.txt", b"aes")),
        "list-hostile": listed(zip_entry(0x10, b"up.txt", b"u"), zip_entry(0x20, b"bs.txt", b"b"),
                               zip_entry(0x30, b"abs.txt", b"a"), zip_entry(0x48, b"doc", b"z"),
                               zip_entry(0x50, b"", b"own"), zip_entry(0x60, b"x.png", b"x"),
                               zip_entry(0x70, b"y.png", b"y")),
        "list-dirs": listed(zip_entry(0x0C, b"d", b""), zip_entry(0x04, b"flagged", b"data"),
                            zip_entry(0x0C, b"lnk", b"")),
    }


SURFACES = {
    "parse": parse_seeds,
    "compressed_text": compressed_text_seeds,
    "codecs": codecs_seeds,
    "utf8": utf8_seeds,
    "string_ops": string_ops_seeds,
    "render": render_seeds,
    "log": log_seeds,
    "path": path_seeds,
    "env": env_seeds,
    "args": args_seeds,
    "file_binary": file_binary_seeds,
    "file_text": file_text_seeds,
    "zip_read": zip_read_seeds,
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
