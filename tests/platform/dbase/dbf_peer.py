#!/usr/bin/env python3
"""Independent peer for the dBase table tests.

  read PATH    prints, as JSON, what dbfread reads in the table (its rows and
               its deleted rows) and what python-dbf counts in it (rows,
               deleted rows; python-dbf opens no dBase IV table with memo)
  write3 PATH  writes a dBase III table with memo through python-dbf
  write4 PATH  lays out a dBase IV table with its memo file byte by byte
               (python-dbf cannot write dBase IV memos); `read` confirms it
"""
import datetime
import decimal
import json
import os
import struct
import sys

FIELDS = 'NOM C(11); NB N(5,0); PRIX N(8,2); JOUR D; OK L; NOTE M'
LONG_MEMO = 'Ligne {:02d} : données de contrôle éèàç\r\n'
ROWS = [
    ('Indifférent', 42, 3.5, datetime.date(2024, 2, 29), True, 'Première ligne\r\nSeconde « € »'),
    ('Arrêt', -7, -0.25, None, False, None),
    ('Long mémo', 0, 1234.5, datetime.date(1999, 12, 31), None,
     ''.join(LONG_MEMO.format(i) for i in range(20))),
]
DELETED = ('Effacé', 1, 1.0, datetime.date(2000, 1, 1), True, 'mémo effacé')


def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return float(value)
    return value


def read(path):
    import dbf
    import dbfread
    table = dbfread.DBF(path, encoding='cp1252', char_decode_errors='strict', load=True)
    counted = deleted = None
    if table.header.dbversion != 0x8B:  # python-dbf opens no dBase IV table with memo
        other = dbf.Table(path)
        other.open(dbf.READ_ONLY)
        try:
            counted = len(other)
            deleted = sum(1 for record in other if dbf.is_deleted(record))
        finally:
            other.close()
    print(json.dumps({
        'fields': [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
        'records': [{k: plain(v) for k, v in r.items()} for r in table.records],
        'deleted': [{k: plain(v) for k, v in r.items()} for r in table.deleted],
        'dbf_count': counted,
        'dbf_deleted': deleted,
    }, ensure_ascii=False))


def write3(path):
    import dbf
    table = dbf.Table(path, FIELDS, dbf_type='db3', codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for row in ROWS[:2] + [DELETED] + ROWS[2:]:
        table.append(tuple('' if v is None and i == 5 else v for i, v in enumerate(row)))
    dbf.delete(table[2])
    table.close()


def write4(path):
    specs = [('NOM', b'C', 11, 0), ('NB', b'N', 5, 0), ('PRIX', b'N', 8, 2),
             ('JOUR', b'D', 8, 0), ('OK', b'L', 1, 0), ('NOTE', b'M', 10, 0)]
    block = 512
    memo = bytearray(block)
    records = []
    for deleted, row in [(False, ROWS[0]), (False, ROWS[1]), (True, DELETED), (False, ROWS[2])]:
        nom, nb, prix, jour, ok, note = row
        ref = b''
        if note:
            text = note.encode('cp1252')
            ref = str(len(memo) // block).encode()
            # Marker, length with the eight header bytes, text, end mark.
            entry = b'\xff\xff\x08\x00' + struct.pack('<I', 8 + len(text)) + text + b'\x1f'
            memo += entry + bytes(-len(entry) % block)
        records.append((b'*' if deleted else b' ')
                       + nom.encode('cp1252').ljust(11)
                       + str(nb).encode().rjust(5)
                       + ('%.2f' % prix).encode().rjust(8)
                       + (jour.strftime('%Y%m%d').encode() if jour else b' ' * 8)
                       + {True: b'T', False: b'F', None: b'?'}[ok]
                       + ref.rjust(10))
    struct.pack_into('<I', memo, 0, len(memo) // block)
    struct.pack_into('<H', memo, 20, block)
    header_length = 32 + 32 * len(specs) + 1
    header = struct.pack('<BBBBIHH20x', 0x8B, 124, 5, 17, len(records), header_length, len(records[0]))
    for name, kind, width, decimals in specs:
        header += name.encode().ljust(11, b'\0') + kind + bytes(4) + bytes([width, decimals]) + bytes(14)
    with open(path, 'wb') as f:
        f.write(header + b'\r' + b''.join(records) + b'\x1a')
    with open(os.path.splitext(path)[0] + '.dbt', 'wb') as f:
        f.write(memo)


if __name__ == '__main__':
    {'read': read, 'write3': write3, 'write4': write4}[sys.argv[1]](sys.argv[2])
