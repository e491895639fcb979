#!/usr/bin/python3
# Prints what openpyxl reads of a workbook as JSON: the sheet names and, per sheet, every cell's
# type and value, fill, number format, font, border, the merges, column widths and row heights.
import json
import sys

import openpyxl


def colour(c):
    if c is None or c.type != "rgb":
        return ""
    return c.rgb


def main(path):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": wb.sheetnames, "data": {}}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.__class__.__name__ == "MergedCell":
                    continue
                v = c.value
                kind = "s" if isinstance(v, str) else "n" if isinstance(v, (int, float)) else "b"
                side = c.border.top
                cells[c.coordinate] = {
                    "t": kind,
                    "v": v if v is not None else "",
                    "fill": colour(c.fill.fgColor) if c.fill.fill_type == "solid" else "",
                    "fmt": c.number_format,
                    "font": [c.font.name or "", c.font.sz or 0, bool(c.font.b), colour(c.font.color)],
                    "border": [side.style or "", colour(side.color)],
                    "wrap": bool(c.alignment.wrap_text),
                }
        out["data"][ws.title] = {
            "cells": cells,
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
            "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None},
            "maxRow": ws.max_row,
            "maxColumn": ws.max_column,
        }
    json.dump(out, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
