# Reads a workbook back the way a spreadsheet program sees it, for the ledger export tests:
# one line of JSON with the number of sheets, the first sheet's used range and every cell that
# exists on it. A cell kind is "s" text, "n" number, "e" an empty text cell (text format,
# nothing in it) or "b" another blank.
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for cell in sheet._cells.values():
    value = cell.value
    if value is None:
        cells[cell.coordinate] = ["e" if cell.number_format == "@" else "b", ""]
    elif isinstance(value, str):
        cells[cell.coordinate] = ["s", value]
    elif isinstance(value, (int, float)) and not isinstance(value, bool):
        cells[cell.coordinate] = ["n", value]
    else:
        cells[cell.coordinate] = ["o", str(value)]
print(json.dumps({"sheets": len(book.worksheets), "dimensions": sheet.dimensions, "cells": cells},
                 ensure_ascii=False))
