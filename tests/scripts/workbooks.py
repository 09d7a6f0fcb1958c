#!/usr/bin/env python3
"""Workbooks for the import tests, written and read by openpyxl (an independent XLSX implementation).

  workbooks.py rows OUT JSON      sheets of rows: {"sheets": [{"name": "...", "rows": [[...], ...]}], "active": 0}
  workbooks.py excel_like OUT     what Excel writes: shared strings with rich-text runs and phonetic guides,
                                  inline strings, cached formula values, booleans, x14ac namespaces, a
                                  stale dimension, cells without r, formatted empty rows, second sheet active
  workbooks.py prefixed OUT       a small product sheet whose elements carry a namespace prefix
  workbooks.py bad KIND OUT       a damaged or foreign file (see bad())
  workbooks.py bad_all DIR        every one of them as DIR/KIND.xlsx
  workbooks.py hostile KIND OUT   a workbook made to exhaust memory (see hostile())
  workbooks.py inspect PATH       JSON of a workbook: sheets, active sheet, cells with types, header styles,
                                  column widths
"""
import io
import json
import re
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font, PatternFill


def save_rows(out, layout):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for sheet in layout["sheets"]:
        ws = wb.create_sheet(sheet["name"])
        for row in sheet["rows"]:
            ws.append(row)
    wb.active = layout.get("active", 0)
    wb.save(out)


def rewrite(path, changes, drop=()):
    """Rewrites parts of an archive: changes maps part name -> new bytes (or a function of the old text)."""
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    for name, change in changes.items():
        parts[name] = (change(parts[name].decode()) if callable(change) else change)
        if isinstance(parts[name], str):
            parts[name] = parts[name].encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            if name not in drop:
                z.writestr(name, data)


def excel_like(out):
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "Cover"
    cover["A1"] = "not this sheet"
    ws = wb.create_sheet("Data")
    ws.append(["SKU", "Barcode", "Name", "Price", "Active", "Total"])
    ws.append(["A-1", 5012345678900, "Rich name", 2.5, True, "=D2*2"])
    ws.append(["A-2", "0042", "  padded  ", 0.1, False, "=D3*2"])
    ws.append(["A-3", None, "Tab\there", 1e20, None, None])
    ws["B2"].font = Font(bold=True)
    # Formatted cells far below the data, holding nothing.
    for r in range(10, 13):
        ws.cell(row=r, column=1).font = Font(italic=True)
    wb.active = 1
    wb.save(out)

    # Excel keeps texts in a shared table; the first one in two runs, one with a phonetic guide.
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
           '<si><t>SKU</t></si>'
           '<si><r><rPr><b/><sz val="11"/></rPr><t>A-</t></r><r><t xml:space="preserve">1</t></r>'
           '<rPh sb="0" eb="1"><t>phonetic</t></rPh></si>'
           '<si><t>A-2_x000D_</t></si></sst>')

    def sheet(text):
        text = text.replace('<c r="A1" t="inlineStr"><is><t>SKU</t></is></c>', '<c r="A1" t="s"><v>0</v></c>')
        text = text.replace('<c r="A2" t="inlineStr"><is><t>A-1</t></is></c>', '<c r="A2" s="1" t="s"><v>1</v></c>')
        text = text.replace('<c r="A3" t="inlineStr"><is><t>A-2</t></is></c>', '<c r="A3" t="s"><v>2</v></c>')
        # Rich text inline, as some writers do.
        text = re.sub(r'<c r="C2" t="inlineStr"><is><t>Rich name</t></is></c>',
                      '<c r="C2" t="inlineStr"><is><r><t>Rich </t></r><r><rPr><i/></rPr><t>name</t></r></is></c>', text)
        # Cached results of the formulas, one of them a text result.
        text = re.sub(r'<c r="F2"><f>(.*?)</f><v\s*/?>(</v>)?', r'<c r="F2"><f>\1</f><v>5</v>', text)
        text = re.sub(r'<c r="F3"><f>(.*?)</f><v\s*/?>(</v>)?', r'<c r="F3" t="str"><f>\1</f><v>zero</v>', text)
        # Cells of row 4 without references.
        text = re.sub(r'(<row r="4"[^>]*>)(.*?)</row>',
                      lambda m: m.group(1) + re.sub(r' r="[A-Z]+4"', '', m.group(2)) + '</row>', text)
        text = re.sub(r'<dimension ref="[^"]*"/>', '<dimension ref="A1:B2"/>', text)
        text = text.replace(
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"',
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" '
            'xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"', 1)
        text = re.sub(r'<row r="(\d+)"', r'<row r="\1" spans="1:6" x14ac:dyDescent="0.25"', text)
        return text

    def rels(text):
        return text.replace('</Relationships>',
                            '<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                            'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')

    def types(text):
        return text.replace('</Types>',
                            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                            'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')

    rewrite(out, {"xl/worksheets/sheet2.xml": sheet, "xl/sharedStrings.xml": sst,
                  "xl/_rels/workbook.xml.rels": rels, "[Content_Types].xml": types})


def small_valid(out):
    save_rows(out, {"sheets": [{"name": "Products", "rows": [["SKU", "Name", "Cost Price", "Sale Price"],
                                                             ["B-1", "Bread", 1, 2]]}]})


def prefixed(out):
    """The main namespace under a prefix (x:worksheet, x:c, ...) in the workbook and the sheet, as some
    generators write it."""
    small_valid(out)

    def prefix(text):
        main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
        text = re.sub(r"<(/?)([A-Za-z]\w*)([\s/>])", r"<\1x:\2\3", text)
        return text.replace(main, main.replace("xmlns=", "xmlns:x="))

    rewrite(out, {"xl/workbook.xml": prefix, "xl/worksheets/sheet1.xml": prefix})


def patch_sizes(data, size):
    """Claims an unpacked size for every entry in both the local headers and the central directory."""
    b = bytearray(data)
    for sig, off in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        i = b.find(sig)
        while i >= 0:
            b[i + off:i + off + 4] = size.to_bytes(4, "little")
            i = b.find(sig, i + 4)
    return bytes(b)


def patch_entry_size(data, name, size):
    """Claims an unpacked size for one entry, in its local header and in the central directory."""
    b = bytearray(data)
    raw = name.encode()
    for sig, off, name_at in ((b"PK\x03\x04", 22, 30), (b"PK\x01\x02", 24, 46)):
        i = b.find(sig)
        while i >= 0:
            if b[i + name_at:i + name_at + len(raw)] == raw:
                b[i + off:i + off + 4] = size.to_bytes(4, "little")
            i = b.find(sig, i + 4)
    return bytes(b)


def streamed_sheet(out, head, fill, count, tail):
    """A product workbook whose sheet is head + fill * count + tail, streamed into the archive."""
    small_valid(out)
    with zipfile.ZipFile(out) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for name, data in parts.items():
            if name != "xl/worksheets/sheet1.xml":
                z.writestr(name, data)
        with z.open("xl/worksheets/sheet1.xml", "w") as w:
            w.write(head.encode())
            chunk = (fill * (1 << 20)).encode()
            for _ in range(count):
                w.write(chunk)
            w.write(tail.encode())


SHEET_HEAD = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
              '<row r="1"><c r="A1" t="inlineStr"><is><t>SKU</t></is></c><c r="B1" t="inlineStr"><is><t>Name</t></is></c>'
              '<c r="C1" t="inlineStr"><is><t>Cost Price</t></is></c><c r="D1" t="inlineStr"><is><t>Sale Price</t></is></c></row>')
SHEET_TAIL = ('<row r="3"><c r="A3" t="inlineStr"><is><t>OK-1</t></is></c><c r="B3" t="inlineStr"><is><t>Fine</t></is></c>'
              '<c r="C3"><v>1</v></c><c r="D3"><v>2</v></c></row></sheetData></worksheet>')


def raw_sheet(out, rows):
    """A workbook whose only sheet holds the rows as inline texts and numbers, written without openpyxl."""
    from xml.sax.saxutils import escape
    cells = []
    for r, row in enumerate(rows, 1):
        cs = []
        for c, v in enumerate(row):
            ref = "%s%d" % (chr(ord("A") + c), r)
            if v is None:
                continue
            if isinstance(v, str):
                cs.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(v)))
            else:
                cs.append('<c r="%s"><v>%s</v></c>' % (ref, v))
        cells.append('<row r="%d">%s</row>' % (r, "".join(cs)))
    small_valid(out)
    rewrite(out, {"xl/worksheets/sheet1.xml": '<worksheet xmlns="http://schemas.openxmlformats.org/'
                  'spreadsheetml/2006/main"><sheetData>' + "".join(cells) + "</sheetData></worksheet>"})


def hostile(kind, out):
    emoji = "\U0001F34E"
    if kind == "long_cells":
        # At Excel's cell limit of 32,767 characters (an emoji is one), and one past it (openpyxl would cut
        # them, so the sheet is written directly).
        raw_sheet(out, [["SKU", "Name", "Category", "Cost Price", "Sale Price"],
                        ["AT-LIMIT", "n" * 32767, emoji * 32767, 1, 2],
                        ["NAME-PAST", "n" * 32768, None, 1, 2],
                        ["CAT-PAST", "Fine", emoji * 32768, 1, 2]])
    elif kind == "long_supplier":
        raw_sheet(out, [["Name", "Address"], ["Far Away Ltd", "a" * 40000], ["Near Ltd", "Main Street"]])
    elif kind == "many_rows":
        # 3,000 products with 400-character names in new categories: a few megabytes once stored.
        raw_sheet(out, [["SKU", "Name", "Category", "Cost Price", "Sale Price"]]
                  + [["F-%d" % i, "Product %d " % i + "x" * 400, "Cat %d" % i, 1, 2] for i in range(3000)])
    elif kind == "name_100mb":
        # A 100 MB name in row 2 (about 100 kB packed); row 3 is an ordinary product.
        streamed_sheet(out, SHEET_HEAD + '<row r="2"><c r="A2" t="inlineStr"><is><t>LONG-1</t></is></c>'
                       '<c r="B2" t="inlineStr"><is><t>', "A", 100,
                       '</t></is></c><c r="C2"><v>1</v></c><c r="D2"><v>2</v></c></row>' + SHEET_TAIL)
    elif kind == "declares_1000_bytes":
        # The sheet says it unpacks to 1,000 bytes and unpacks to 300 MB.
        streamed_sheet(out, SHEET_HEAD + '<row r="2"><c r="A2" t="inlineStr"><is><t>', "A", 300,
                       '</t></is></c></row>' + SHEET_TAIL)
        data = open(out, "rb").read()
        open(out, "wb").write(patch_entry_size(data, "xl/worksheets/sheet1.xml", 1000))
    elif kind == "many_long_runs":
        # One shared text of 2,000 runs of 40,000 characters each (80 million characters, 80 kB packed).
        streamed_sheet(out, SHEET_HEAD, " ", 0, SHEET_TAIL)
        run = "<r><t>" + "B" * 40000 + "</t></r>"
        rewrite(out, {"xl/sharedStrings.xml":
                      '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si>'
                      + run * 2000 + "</si></sst>",
                      "xl/worksheets/sheet1.xml": lambda t: t.replace(
                          SHEET_TAIL, '<row r="2"><c r="A2" t="inlineStr"><is><t>LONG-2</t></is></c>'
                          '<c r="B2" t="s"><v>0</v></c><c r="C2"><v>1</v></c><c r="D2"><v>2</v></c></row>' + SHEET_TAIL),
                      "xl/_rels/workbook.xml.rels": lambda t: t.replace(
                          "</Relationships>", '<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/'
                          'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
                      if "sharedStrings" not in t else t})
    else:
        raise SystemExit("unknown kind " + kind)


BAD_KINDS = ("not_zip", "empty_file", "zip_without_workbook", "truncated", "not_well_formed", "sheet_points_nowhere",
             "no_sheets", "bad_shared_index", "huge_entry", "beyond_last_column", "beyond_last_row", "inflates_big")


def bad(kind, out):
    if kind == "not_zip":
        open(out, "wb").write(b"SKU,Name,Cost Price,Sale Price\nB-1,Bread,1,2\n")
    elif kind == "empty_file":
        open(out, "wb").write(b"")
    elif kind == "zip_without_workbook":
        with zipfile.ZipFile(out, "w") as z:
            z.writestr("readme.txt", "hello")
    elif kind == "truncated":
        small_valid(out)
        data = open(out, "rb").read()
        open(out, "wb").write(data[: len(data) // 2])
    elif kind == "not_well_formed":
        small_valid(out)
        rewrite(out, {"xl/worksheets/sheet1.xml": lambda t: t.replace("</sheetData>", "<row><c></sheetData>")})
    elif kind == "sheet_points_nowhere":
        small_valid(out)
        rewrite(out, {}, drop=("xl/worksheets/sheet1.xml",))
    elif kind == "no_sheets":
        small_valid(out)
        rewrite(out, {"xl/workbook.xml": lambda t: re.sub(r"<sheets>.*</sheets>", "<sheets/>", t)})
    elif kind == "bad_shared_index":
        small_valid(out)
        rewrite(out, {"xl/worksheets/sheet1.xml":
                      lambda t: t.replace('<c r="A2" t="inlineStr"><is><t>B-1</t></is></c>', '<c r="A2" t="s"><v>7</v></c>')})
    elif kind == "huge_entry":
        # An entry whose headers say it unpacks to 3 GiB.
        small_valid(out)
        data = open(out, "rb").read()
        open(out, "wb").write(patch_sizes(data, 3 << 30))
    elif kind == "beyond_last_column":
        small_valid(out)
        rewrite(out, {"xl/worksheets/sheet1.xml":
                      lambda t: t.replace("</row></sheetData>", '<c r="XFE2"><v>1</v></c></row></sheetData>')})
    elif kind == "beyond_last_row":
        small_valid(out)
        rewrite(out, {"xl/worksheets/sheet1.xml":
                      lambda t: t.replace("</sheetData>", '<row r="1048577"><c r="A1048577"><v>1</v></c></row></sheetData>')})
    elif kind == "inflates_big":
        # 3 MiB of blanks inside the sheet; tests lower the unpack limit to see it refused while streaming.
        small_valid(out)
        rewrite(out, {"xl/worksheets/sheet1.xml": lambda t: t.replace("<sheetData>", "<sheetData>" + " " * (3 << 20))})
    else:
        raise SystemExit("unknown kind " + kind)


def inspect(path):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": wb.sheetnames, "active": wb.active.title, "cells": {}, "widths": {}, "header_style": []}
    for ws in wb.worksheets:
        cells = []
        for row in ws.iter_rows():
            cells.append([{"type": type(c.value).__name__, "value": c.value} for c in row])
        out["cells"][ws.title] = cells
        out["widths"][ws.title] = {k: v.width for k, v in ws.column_dimensions.items()}
        style = []
        for c in ws[1]:
            style.append({"bold": bool(c.font.b), "color": (c.font.color.rgb if c.font.color is not None else None),
                          "fill": c.fill.fgColor.rgb, "pattern": c.fill.fill_type})
        out["header_style"].append(style)
    print(json.dumps(out, default=str))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "rows":
        save_rows(sys.argv[2], json.loads(sys.argv[3]))
    elif cmd == "excel_like":
        excel_like(sys.argv[2])
    elif cmd == "bad":
        bad(sys.argv[2], sys.argv[3])
    elif cmd == "hostile":
        hostile(sys.argv[2], sys.argv[3])
    elif cmd == "prefixed":
        prefixed(sys.argv[2])
    elif cmd == "bad_all":
        for kind in BAD_KINDS:
            bad(kind, "%s/%s.xlsx" % (sys.argv[2], kind))
    elif cmd == "inspect":
        inspect(sys.argv[2])
    else:
        raise SystemExit("unknown command " + cmd)
