"""Prints, as JSON, the columns and rows of dBase tables as dbfread reads them.

Usage: dbf_dump.py TABLE.DBF...
Each table maps to {"fields": [[name, type, length, decimals], ...],
"records": [{column: value}, ...]}; dates print as YYYY-MM-DD.
"""
import json
import sys

import dbfread

tables = {}
for path in sys.argv[1:]:
    table = dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict", load=True)
    tables[path] = {
        "fields": [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
        "records": [dict(record) for record in table.records],
    }
json.dump(tables, sys.stdout, default=str, ensure_ascii=False)
