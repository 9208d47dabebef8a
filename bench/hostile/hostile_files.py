"""The hostile input files: each case writes one file (or FIFO) into a folder.

Every case is generated, never committed: some are tens of megabytes. The
same cases, at the same sizes, are built by tests/support/HostileFiles.h for
the tests; keep the two in step when a case changes. The cases of the size
limits (tens to hundreds of megabytes, seconds each) are made here only.
"""

import os
import random
import struct
import zlib


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def _write_repeated(path, head, unit, count, tail=b""):
    """head + unit * count + tail, written in pieces: some are hundreds of MB."""
    with open(path, "wb") as f:
        f.write(head)
        block = 1 << 16
        for _ in range(count // block):
            f.write(unit * block)
        f.write(unit * (count % block) + tail)
    return path


_ROW = b"<tr><td>12345</td><td>some text here</td><td>3.14</td></tr>\n"


def _png(width=64, height=64):
    """A small valid PNG: a grey gradient."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    rows = b"".join(b"\0" + bytes((x * 4 + y) & 0xFF for x in range(width))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def _soup(size, seed):
    """Token soup: fragments of markup mixed with random bytes."""
    rng = random.Random(seed)
    tokens = [b"<table>", b"<tr>", b"<td>", b"</td>", b"</tr>", b"</table>", b"<th>",
              b"<tbody>", b"<thead>", b"<caption>", b"<colgroup>", b"<col>", b"<b>", b"</b>",
              b"<i>", b"</i>", b"<a href=x>", b"</a>", b"<p>", b"</p>", b"<div>", b"</div>",
              b"<select>", b"<option>", b"<svg>", b"</svg>", b"<math>", b"<template>",
              b"</template>", b"<!--", b"-->", b"<![CDATA[", b"]]>", b"&amp;", b"&#x",
              b"&#", b";", b"<script>", b"</script>", b"<style>", b"<textarea>", b"<br>",
              b"<frameset>", b"<form>", b"<li>", b"<pre>", b"<noscript>", b"<image>",
              b"<isindex>", b"<html>", b"<body>", b"<head>", b"\"", b"'", b"=", b" "]
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.6:
            out += rng.choice(tokens)
        else:
            out += bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 12)))
    return bytes(out[:size])


# name -> (what it is, writer(folder) -> path). Paths a case returns may hold
# any byte; the runner passes them as they are.
def _cases():
    c = {}

    def case(name, what):
        def register(fn):
            c[name] = (what, fn)
            return fn
        return register

    # ---- deep nesting ----
    @case("deep-divs", "100,000 nested div")
    def _(d):
        return _write(f"{d}/deep-divs.htm", b"<div>" * 100_000)

    @case("deep-table-tr-td", "20,000 nested table><tr><td")
    def _(d):
        return _write(f"{d}/deep-table-tr-td.htm", b"<table><tr><td>" * 20_000)

    @case("nested-unclosed-tables", "2,000 nested unclosed tables with rows")
    def _(d):
        return _write(f"{d}/nested-unclosed-tables.htm",
                      b"<table><tr><td>a<td>b<tr><td>c<td>" * 2_000)

    @case("li-dd-nesting", "100,000 li and dd that nest each other")
    def _(d):
        return _write(f"{d}/li-dd-nesting.htm",
                      b"<table><tr><td>" + b"<li>l<dd>d" * 50_000 + b"</table>")

    @case("deep-inline-in-cell", "100,000 nested b/i/span inside one cell")
    def _(d):
        return _write(f"{d}/deep-inline-in-cell.htm",
                      b"<table><tr><td>" + b"<b><i><span>" * 33_334 + b"deep</table>")

    @case("crawling-implied-ends", "300,000 p, li, dd, a, nobr, option keeping each other open")
    def _(d):
        return _write(f"{d}/crawling-implied-ends.htm",
                      b"<table><tr><td>" +
                      b"<p>p<li>l<dd>d<a href=x>a<nobr>n<option>o" * 50_000 +
                      b"</td></tr></table>")

    @case("captions-300k", "300,000 captions that close each other")
    def _(d):
        return _write(f"{d}/captions-300k.htm", b"<table>" + b"<caption>c" * 300_000 +
                      b"<tr><td>x</td></tr></table>")

    @case("ruby-300k", "300,000 ruby parts that close each other")
    def _(d):
        return _write(f"{d}/ruby-300k.htm", b"<table><tr><td><ruby>" +
                      b"<rb>a<rt>b<rp>c" * 100_000 + b"</ruby></td></tr></table>")

    # ---- huge or many of one thing ----
    @case("attribute-20mb", "a 20 MB attribute value")
    def _(d):
        return _write(f"{d}/attribute-20mb.htm",
                      b"<table><tr><td title=\"" + b"a" * (20 << 20) + b"\">x</td></tr></table>")

    @case("attributes-100k", "100,000 attributes on one cell")
    def _(d):
        attrs = b" ".join(b"a%d=v" % i for i in range(100_000))
        return _write(f"{d}/attributes-100k.htm",
                      b"<table><tr><td " + attrs + b">x</td></tr></table>")

    @case("duplicate-attributes-100k", "100,000 copies of one attribute on one cell")
    def _(d):
        return _write(f"{d}/duplicate-attributes-100k.htm",
                      b"<table><tr><td " + b"a=v " * 100_000 + b">x</td></tr></table>")

    @case("foster-parented-200k", "200,000 foster-parented elements")
    def _(d):
        return _write(f"{d}/foster-parented-200k.htm",
                      b"<table><tr><td>cell</td></tr>" + b"<span>f</span>" * 200_000 +
                      b"</table>")

    @case("td-without-tr-1m", "a million td with no tr")
    def _(d):
        return _write(f"{d}/td-without-tr-1m.htm", b"<table>" + b"<td>x" * 1_000_000 +
                      b"</table>")

    @case("tiny-tables-300k", "300,000 tables of one cell")
    def _(d):
        return _write(f"{d}/tiny-tables-300k.htm",
                      b"<table><tr><td>x</td></tr></table>" * 300_000)

    @case("cell-text-30mb", "one cell holding 30 MB of text")
    def _(d):
        return _write(f"{d}/cell-text-30mb.htm",
                      b"<table><tr><td>" + b"word " * (6 << 20) + b"</td></tr></table>")

    @case("long-line-10mb", "a 10 MB table on one line")
    def _(d):
        row = b"<tr><td>a&amp;b</td><td><b>bold</b></td><td>12345</td></tr>"
        return _write(f"{d}/long-line-10mb.htm",
                      b"<table>" + row * ((10 << 20) // len(row)) + b"</table>")

    @case("empty-rows-5m", "5 million empty tr (20 MB of bare tags)")
    def _(d):
        return _write(f"{d}/empty-rows-5m.htm", b"<table>" + b"<tr>" * 5_000_000 + b"</table>")

    @case("nested-tables-text", "200 nested tables around 10,000 rows")
    def _(d):
        inner = b"<table>" + b"<tr><td>x</td><td>y</td></tr>" * 10_000 + b"</table>"
        return _write(f"{d}/nested-tables-text.htm",
                      b"<table><tr><td>" * 200 + inner + b"</td></tr></table>" * 200)

    # ---- size: what each reader is given, and what is refused at once ----
    @case("stray-end-tags-60mb", "990 open span, then 8.5 million stray end tags")
    def _(d):
        return _write_repeated(f"{d}/stray-end-tags-60mb.htm", b"<span>" * 990, b"</div>\n",
                               8_500_000)

    @case("stray-end-tags-23mb", "the same, 3.4 million end tags: within the parser's size")
    def _(d):
        return _write_repeated(f"{d}/stray-end-tags-23mb.htm", b"<span>" * 990, b"</div>\n",
                               3_400_000)

    @case("parser-table-23mb", "a 23 MB table after an svg (the full parser's largest)")
    def _(d):
        return _write_repeated(f"{d}/parser-table-23mb.htm", b"<svg><div></div></svg><table>", _ROW,
                               (23 << 20) // len(_ROW), b"</table>")

    @case("parser-bare-rows-23mb", "an svg, then 23 MB of empty tr")
    def _(d):
        return _write_repeated(f"{d}/parser-bare-rows-23mb.htm", b"<svg><div></div></svg><table>", b"<tr>",
                               (23 << 20) // 4, b"</table>")

    @case("svg-page-99mb", "a 99 MB table with one svg")
    def _(d):
        return _write_repeated(f"{d}/svg-page-99mb.htm", b"<table>", _ROW,
                               (99 << 20) // len(_ROW), b"</table><svg><div></div></svg>")

    @case("plain-table-99mb", "a plain 99 MB table")
    def _(d):
        return _write_repeated(f"{d}/plain-table-99mb.htm", b"<table>", _ROW,
                               (99 << 20) // len(_ROW), b"</table>")

    @case("plain-table-400mb", "a plain 400 MB table")
    def _(d):
        return _write_repeated(f"{d}/plain-table-400mb.htm", b"<table>", _ROW,
                               (400 << 20) // len(_ROW), b"</table>")

    @case("nul-500mb", "500 MB of NUL bytes (a sparse file)")
    def _(d):
        path = f"{d}/nul-500mb.htm"
        with open(path, "wb") as f:
            f.truncate(500 << 20)
        return path
    # Each cell's text covers the cells nested in it; laid out again for every
    # enclosing cell, the empty elements would cost 240 walks each.
    @case("nested-tables-empty-21mb", "240 nested tables around 3 million empty i")
    def _(d):
        return _write(f"{d}/nested-tables-empty-21mb.htm",
                      b"<table><tr><td>" * 240 + b"x" + b"<i></i>" * 3_000_000 + b"y" +
                      b"</td></tr></table>" * 240)

    @case("nested-tables-empty-40mb", "240 nested tables around 3.6 million empty div")
    def _(d):
        return _write(f"{d}/nested-tables-empty-40mb.htm",
                      b"<table><tr><td>" * 240 + b"x" + b"<div></div>" * 3_600_000 + b"y" +
                      b"</td></tr></table>" * 240)

    # ---- broken or strange content ----
    @case("nul-1mb", "1 MB of NUL bytes")
    def _(d):
        return _write(f"{d}/nul-1mb.htm", b"\0" * (1 << 20))

    @case("unclosed-comment-10mb", "an unclosed comment over 10 MB")
    def _(d):
        return _write(f"{d}/unclosed-comment-10mb.htm",
                      b"<table><tr><td>before</td></tr></table><!--" +
                      b"<table><tr><td>x</td></tr></table>" * 330_000)

    @case("entity-flood", "10 MB of character references in cells")
    def _(d):
        refs = b"&amp;&lt;&nbsp;&notin;&NotNestedGreaterGreater;&#x1F600;&#0;&#xD800;&#99999999;&am"
        row = b"<tr><td>" + refs * 20 + b"</td></tr>"
        return _write(f"{d}/entity-flood.htm",
                      b"<table>" + row * ((10 << 20) // len(row)) + b"</table>")

    @case("token-soup-2mb", "2 MB of token soup mixed with random bytes")
    def _(d):
        return _write(f"{d}/token-soup-2mb.htm", _soup(2 << 20, 7))

    @case("invalid-utf8-declared", "declared UTF-8 with invalid bytes")
    def _(d):
        return _write(f"{d}/invalid-utf8-declared.htm",
                      b"<meta charset=utf-8><table><tr><td>\xff\xfe\xc3(\xed\xa0\x80"
                      b"\xf4\x90\x80\x80</td><td>ok \xc3\xa9</td></tr></table>")

    @case("utf16le-without-bom", "UTF-16LE text without a BOM")
    def _(d):
        return _write(f"{d}/utf16le-without-bom.htm",
                      "<table><tr><td>ä</td><td>b</td></tr></table>".encode("utf-16-le"))

    @case("unknown-meta-charset", "a meta charset naming no known encoding")
    def _(d):
        return _write(f"{d}/unknown-meta-charset.htm",
                      b"<meta charset=x-no-such-thing><table><tr><td>caf\xc3\xa9</td></tr>"
                      b"</table>")

    @case("utf16-meta-label", "a meta charset of utf-16 in an 8-bit file")
    def _(d):
        return _write(f"{d}/utf16-meta-label.htm",
                      b"<meta charset=utf-16><table><tr><td>a</td></tr></table>")

    @case("plaintext", "plaintext inside a cell, then more tables")
    def _(d):
        return _write(f"{d}/plaintext.htm",
                      b"<table><tr><td>a<plaintext></td><td>b</table><table><tr><td>c"
                      b"</td></tr></table>")

    @case("select-svg-math", "select, svg and math around tables")
    def _(d):
        return _write(f"{d}/select-svg-math.htm",
                      b"<select><table><tr><td>s</td></tr></table></select>"
                      b"<svg><table><tr><td>v</td></tr></table></svg>"
                      b"<math><mi><table><tr><td>m</td></tr></table></mi></math>"
                      b"<table><tr><td><svg><foreignObject><table><tr><td>f</td></tr></table>"
                      b"</foreignObject></svg></td></tr></table>")

    @case("cr-only-lines", "CR-only line ends")
    def _(d):
        return _write(f"{d}/cr-only-lines.htm",
                      b"<table>\r<tr>\r<td>a\rb</td>\r<td><pre>x\ry</pre></td>\r</tr>\r</table>\r")

    @case("frameset", "a frameset document with tables")
    def _(d):
        return _write(f"{d}/frameset.htm",
                      b"<frameset><frame src=x><table><tr><td>a</td></tr></table></frameset>")

    # ---- joined, not only stored (see JOINED) ----
    @case("wide-last-row-20k", "20,000 one-cell rows, the last of 20,000 cells, joined with itself")
    def _(d):
        return _write(f"{d}/wide-last-row-20k.htm",
                      b"<table>" + b"<tr><td>r" * 19_999 + b"<tr>" + b"<td>c" * 20_000 +
                      b"</table>")

    # ---- not HTML at all ----
    @case("png-renamed", "a PNG image renamed .htm")
    def _(d):
        return _write(f"{d}/png-renamed.htm", _png())

    @case("empty", "a 0-byte file")
    def _(d):
        return _write(f"{d}/empty.htm", b"")

    @case("fifo", "a FIFO with no writer")
    def _(d):
        path = f"{d}/fifo.htm"
        if os.path.exists(path):
            os.unlink(path)
        os.mkfifo(path)
        return path

    @case("odd-path", "a path with spaces, non-ASCII and a newline")
    def _(d):
        folder = f"{d}/a folder \u00e9\u00df \u2603"
        os.makedirs(folder, exist_ok=True)
        return _write(f"{folder}/t\u00e4ble one\nline two.htm",
                      b"<table><tr><td>odd</td></tr></table>")

    # ---- spanned cells: a few bytes asking for millions of positions ----
    @case("span-long-text-600k", "one 600,000-character cell, colspan=1000")
    def _(d):
        return _write(f"{d}/span-long-text-600k.htm",
                      b"<table><tr><td colspan=1000>" + b"z" * 600_000 + b"</td></tr></table>")

    @case("span-block-1000x20000", "one cell spanning 1000 x 20,000 positions")
    def _(d):
        return _write_repeated(f"{d}/span-block-1000x20000.htm",
                               b"<table><tr><td colspan=1000 rowspan=20000>x</td></tr>",
                               b"<tr></tr>", 19_999, b"</table>")

    @case("span-tall-columns", "1,000 cells each spanning 20,000 rows")
    def _(d):
        return _write_repeated(f"{d}/span-tall-columns.htm",
                               b"<table><tr>" + b"".join(b"<td rowspan=20000>c%d</td>" % i
                                                         for i in range(1000)) + b"</tr>",
                               b"<tr></tr>", 19_999, b"</table>")

    @case("span-blocks-of-text", "1,000 cells of 50 characters, each 1000 x 20 positions")
    def _(d):
        cells = b"".join(b"<tr><td colspan=1000 rowspan=20>t%05d" % i + b"y" * 44 +
                         b"</td></tr>" + b"<tr></tr>" * 19 for i in range(1000))
        return _write(f"{d}/span-blocks-of-text.htm", b"<table>" + cells + b"</table>")

    @case("deleted-before-load", "a file deleted before it is loaded")
    def _(d):
        path = _write(f"{d}/deleted.htm", b"<table><tr><td>x</td></tr></table>")
        os.unlink(path)
        return path

    return c


CASES = _cases()

# Cases whose cost is in joining rather than storing: the listing of a chosen
# table holds rows x columns texts, which `store` never makes. They are run
# as `join FILE FILE`; the test of the same file is in the join command's
# tests, not in tests/support/HostileFiles.h.
JOINED = {"wide-last-row-20k", "span-block-1000x20000", "span-tall-columns"}
