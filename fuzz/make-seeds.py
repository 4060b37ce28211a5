#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets (small valid files of each layout) under seeds/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def text(t):
    return u16(len(t)) + t


def record(texts):
    return u16(9991) + u16(len(texts)) + u16(len(texts)) + u16(1) + b''.join(text(t) for t in texts)


def header(first=0, last=0, creator=b'Quillary'):
    return u16(0xFEEF) + bytes([len(creator)]) + creator + bytes([first, last])


def collection(records, flag=1):
    return u16(len(records)) + u16(len(records)) + u16(1) + b''.join(records) + bytes([flag])


TRAILER = u16(0x9412) + bytes(range(1, 11))
FULL = [b'Ann', b'Adams', b'93/01/02', b'North', b'Sales', b'Clerk', b'(555) 123-4567', b'',
        b'ann.adams@example.com', b'Caf\xe9 \x80 5\r\nsecond line']

DATA_FILE = {
    'empty-book': header() + collection([]) + TRAILER,
    'two-records': header(1, 1) + collection([record(FULL), record([b'Bo', b'Berg'])]) + TRAILER,
    'no-trailer': header(4, 1) + collection([record(FULL)], flag=0),
    'no-header': collection([record([b'Cy', b'Cole', b'99/12/31'])]) + TRAILER,
    'few-and-many-texts': header(0, 1) + collection([record([b'Di']), record(FULL + [b'extra'])]),
}


def write(target, files):
    folder = os.path.join(HERE, 'seeds', target)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


write('data_file_fuzzer', DATA_FILE)
