#!/usr/bin/python3
# Prints what xlrd reads of an Excel 97-2003 workbook as JSON: the sheet names and, per sheet,
# every cell's type and value, fill, number format, font, border, line wrap, the merges, column
# widths (characters) and row heights (points). Colours are "FFRRGGBB" from the workbook's palette.
import json
import sys

import xlrd

LINES = {0: "", 1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick", 6: "double"}


def letters(column):
    s = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        s = chr(65 + rest) + s
    return s


def colour(book, index):
    rgb = book.colour_map.get(index)
    return "FF%02X%02X%02X" % rgb if rgb else ""


def main(path):
    with open(path, "rb") as f:
        if f.read(8) != b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
            sys.exit(path + ": not an Excel 97-2003 workbook (no compound file)")
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {"sheets": book.sheet_names(), "data": {}}
    for ws in book.sheets():
        cells = {}
        for r in range(ws.nrows):
            for c in range(ws.ncols):
                cell = ws.cell(r, c)
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                kind = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n"}.get(cell.ctype, "b")
                fill = colour(book, xf.background.pattern_colour_index) if xf.background.fill_pattern == 1 else ""
                cells[letters(c) + str(r + 1)] = {
                    "t": kind,
                    "v": cell.value if kind != "b" else "",
                    "fill": fill,
                    "fmt": book.format_map[xf.format_key].format_str,
                    "font": [font.name, font.height / 20, bool(font.bold), colour(book, font.colour_index)],
                    "border": [LINES.get(xf.border.top_line_style, "?"),
                               colour(book, xf.border.top_colour_index) if xf.border.top_line_style else ""],
                    "wrap": bool(xf.alignment.text_wrapped),
                }
        out["data"][ws.name] = {
            "cells": cells,
            "merged": sorted("%s%d:%s%d" % (letters(c0), r0 + 1, letters(c1 - 1), r1)
                             for r0, r1, c0, c1 in ws.merged_cells),
            "widths": {letters(c): info.width / 256 for c, info in ws.colinfo_map.items()},
            "heights": {str(r + 1): info.height / 20 for r, info in ws.rowinfo_map.items()},
            "maxRow": ws.nrows,
            "maxColumn": ws.ncols,
        }
    json.dump(out, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
