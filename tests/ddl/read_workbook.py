#!/usr/bin/python3
"""Prints, as JSON, what a spreadsheet reader independent of the program sees
in workbooks: for each book named on the command line, its sheets in order,
each with its name and its rows of cells. A cell is null when empty, else
[kind, text]: kind "n" (a number; the text is the shortest that reads back as
the same double), "s" (text), "d" (a date cell; yyyy/mm/dd hh:mm:ss) or "b".
Empty cells at the end of a row and empty rows at the end of a sheet are left
out.

Exit status 77, with the reason on stderr, when the reader (Debian's
python3-openpyxl) cannot be imported; VELD_XLSX_READER_MODULE names the module
looked for in its place (a name that does not exist shows how a machine
without it is reported).
"""

import datetime
import importlib
import json
import os
import sys

sys.dont_write_bytecode = True


def cell(value):
    if value is None or value == "":
        return None
    if isinstance(value, bool):
        return ["b", "TRUE" if value else "FALSE"]
    if isinstance(value, datetime.datetime):
        return ["d", value.strftime("%Y/%m/%d %H:%M:%S")]
    if isinstance(value, datetime.date):
        return ["d", value.strftime("%Y/%m/%d 00:00:00")]
    if isinstance(value, int):
        return ["n", str(value)]
    if isinstance(value, float):
        return ["n", repr(value)]
    return ["s", str(value)]


def main():
    module = os.environ.get("VELD_XLSX_READER_MODULE", "openpyxl")
    try:
        reader = importlib.import_module(module)
    except ImportError as e:
        print(f"{module} cannot be imported by {sys.executable} (Debian's python3-openpyxl; "
              f"bash scripts/deps.sh installs it): {e}", file=sys.stderr)
        return 77
    books = []
    for path in sys.argv[1:]:
        book = reader.load_workbook(path, data_only=True)
        sheets = []
        for sheet in book.worksheets:
            rows = []
            for row in sheet.iter_rows(values_only=True):
                cells = [cell(v) for v in row]
                while cells and cells[-1] is None:
                    cells.pop()
                rows.append(cells)
            while rows and not rows[-1]:
                rows.pop()
            sheets.append({"name": sheet.title, "rows": rows})
        books.append({"path": path, "sheets": sheets})
    json.dump(books, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
