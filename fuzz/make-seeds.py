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


def words(values):
    return b''.join(u16(v) for v in values)


DEFAULT_WORDS = [1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0]
OTHER_WORDS = [0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1]
SCRAMBLE = [0x13, 0x07, 0x1A, 0x05, 0x11, 0x0E, 0x1C, 0x03, 0x16, 0x09, 0x1E, 0x0B]


def password_field(clear):
    stored = bytes(c ^ k for c, k in zip(clear, SCRAMBLE))
    return stored + bytes(13 - len(stored))


OPTIONS_FILE = {
    'defaults': words(DEFAULT_WORDS) + password_field(b''),
    'password': words(OTHER_WORDS) + password_field(b'Secret'),
    'full-password': words(DEFAULT_WORDS) + password_field(b'twelve chars'),
    'no-radio-set': words([0] * 24) + password_field(b'x'),
    'short': words(OTHER_WORDS[:9]),
    'long': words(OTHER_WORDS) + password_field(b'pw') + b'trailing bytes',
}


def list_file(items, capacity=None, step=1, flag=0):
    capacity = len(items) if capacity is None else capacity
    return u16(len(items)) + u16(capacity) + u16(step) + b''.join(text(t) for t in items) + \
        bytes([flag])


LIST_FILE = {
    'unknown-only': list_file([b'Unknown']),
    'several': list_file([b'', b'Marketing', b'Sales', b'Unknown', b'caf\xe9', b'sales'],
                         capacity=9, step=3),
    'unsorted-duplicates': list_file([b'Zeta', b'Alpha', b'Zeta', b'Beta']),
    'capacity-below-count': list_file([b'One', b'Two', b'Three'], capacity=1, step=0),
    'cut-short': list_file([b'North', b'South'])[:-4],
    'negative-count': u16(-2) + u16(1) + u16(1) + text(b'Lost') + b'\x00',
}


def colours(values):
    return b''.join(struct.pack('<I', v) for v in values)


COLOUR_FILE = {
    'defaults': colours([15, 11, 15, 3, 1, 1, 1, 15, 2, 15, 0, 12, 1, 1, 1, 1]),
    'all-numbers': colours(range(16)),
    'out-of-palette': colours([16, 255, 0xFFFFFFFF] + [7] * 13),
    'short': colours([4, 5, 6])[:10],
}


def settings(separator, delimiter, fields):
    mask = sum(1 << f for f in fields)
    return bytes([ord(separator), ord(delimiter) if delimiter else 0]) + u16(mask)


ALL = range(10)
DELIMITED_TEXT = {
    'tabs': settings('\t', None, ALL) + b'Ann\tAdams\t93/01/02\tNorth\tSales\tClerk\t555\t\ta@b.c\tx\t\r\n'
            b'Bo\tBerg\r\n\r\n\tx\r\n',
    'quoted': settings(',', '"', ALL) + b'"Ann","Ad""ams","","","","","","","","two\r\nlines",\r\n'
              b'"Bo"\r\n"Berg",\r\n',
    'names-only': settings(';', "'", [0, 1]) + b"x'Cy';'Cole';'extra'\r\n'Di'",
    'line-feeds': settings('\t', None, [1, 9]) + b'A\tB\nC\tD\n\x01\x7f\xe9\t\r\n',
}


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def bitmap(bits, width, height, palette, pixels, compression=0, header_size=40):
    offset = 14 + 40 + 4 * len(palette)
    info = u32(header_size) + u32(width) + u32(height) + u16(1) + u16(bits) + u32(compression) + \
        u32(len(pixels)) + u32(2835) + u32(2835) + u32(len(palette)) + u32(0)
    table = b''.join(bytes([c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0]) for c in palette)
    return b'BM' + u32(offset + len(pixels)) + u32(0) + u32(offset) + info + table + pixels


FIVE = [0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF]
BITMAP_HEADER = {
    'one-bit': bitmap(1, 4, 2, [0, 0xFFFFFF], b'\x30\0\0\0\xA0\0\0\0'),
    'four-bits': bitmap(4, 4, 2, FIVE, b'\x01\x23\0\0\x12\x34\0\0'),
    'eight-bits': bitmap(8, 4, 2, FIVE, bytes([0, 1, 2, 3, 1, 2, 3, 4])),
    'rle8': bitmap(8, 4, 2, FIVE, bytes([0, 4, 0, 1, 2, 3, 0, 0, 1, 1, 1, 2, 1, 3, 1, 4, 0, 1]), 1),
    'twenty-four-bits': bitmap(24, 2, 2, [], bytes(range(16))),
    'top-down': bitmap(24, 2, -2, [], bytes(range(16))),
    'core-header': bitmap(8, 4, 2, FIVE, bytes(8), header_size=12),
    'cut': bitmap(24, 4, 4, [], bytes(48))[:80],
}


def colour_template(name, values):
    return u16(8995) + text(name) + colours(values)


COLOUR_TEMPLATE = {
    'two': u16(2) + u16(2) + u16(1) + colour_template(b'Blue', range(16)) +
    colour_template(b'ocean', [15, 11, 15, 3, 1, 1, 1, 15, 2, 15, 0, 12, 1, 1, 1, 1]) + b'\x00',
    'empty': u16(0) + u16(0) + u16(1) + b'\x00',
    'out-of-palette': u16(1) + u16(4) + u16(1) + colour_template(b'Odd \xe9', [16] * 16) + b'\x00',
    'cut': (u16(1) + u16(1) + u16(1) + colour_template(b'Cut', range(16)))[:40],
}


def report_template(name, group=255, order=1, flags=(1,) * 10 + (0, 1, 1, 0, 0, 1)):
    font = u16(81) + u16(0) * 3 + u16(400) + bytes([0, 0, 0, 0, 7, 2, 2, 2])
    return (u16(8990) + text(name) + b''.join(u16(f) for f in flags) + u16(group) + u16(order) +
            font + b'Times New Roman'.ljust(32, b'\x00'))


REPORT_TEMPLATE = {
    'two': u16(2) + u16(2) + u16(1) + report_template(b'by division', 3, 2) +
    report_template(b'Staff') + b'\x00',
    'empty': u16(0) + u16(0) + u16(1) + b'\x00',
    'wrong-tag': u16(1) + u16(1) + u16(1) + u16(9991) + report_template(b'x')[2:] + b'\x00',
    'cut': (u16(1) + u16(1) + u16(1) + report_template(b'Cut'))[:60],
}


CSV = {
    'headings': u16(0x3FF) + b'First Name,Last Name,Email,Notes\r\nAnn,Lee,a@x.org,"one\r\ntwo, ""three"""\r\n'
                b',Nobody,,\r\n',
    'synonyms-bom': u16(0x3FF) + b'\xef\xbb\xbfGiven Name,Surname,Job Title,Company\nRen\xc3\xa9,M\xc3\xbcller,Chef,Acme\n',
    'no-headings': u16(0x003) + b'Ann,Lee,extra\rBo,Berg\r\n',
    'code-page': u16(0x3FF) + b'First Name,Last Name\r\nRen\xe9,M\xfcller\r\n',
}

VCARD = {
    'version-4': u16(0x3FF) + b'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n'
                 b'ORG:;Sales;North\r\nTEL;TYPE=work,voice;VALUE=text:555\r\nNOTE:one\\ntwo\\, th\r\n'
                 b' ree\r\nX-QUILLARY-DATE:93/01/02\r\nANNIVERSARY:19930102\r\nEND:VCARD\r\n',
    'version-3': u16(0x3FF) + b'BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nitem1.EMAIL;TYPE=INTERNET:a@x\n'
                 b'TEL;TYPE=FAX:1\nPHOTO;ENCODING=b:AAAA\nEND:VCARD\n',
    'version-21': u16(0x00F) + b'BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xfcller;J\r\n'
                  b'NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9=\r\n=0D=0Ax\r\n'
                  b'AGENT:\r\nBEGIN:VCARD\r\nN:Spy;Sam\r\nEND:VCARD\r\nEND:VCARD\r\n',
}

MULTISTATUS = {
    'sync-report': b'<?xml version="1.0" encoding="utf-8"?>\n<multistatus xmlns="DAV:" '
                   b'xmlns:C="urn:ietf:params:xml:ns:carddav"><sync-token>t/1</sync-token>'
                   b'<response><href>/a/b/c.vcf</href><propstat><prop><getetag>"e"</getetag>'
                   b'<C:address-data><![CDATA[BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n]]>'
                   b'</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>'
                   b'</response><response><href>/a/b/d.vcf</href><status>HTTP/1.1 404 Not Found'
                   b'</status></response></multistatus>',
    'discovery': b'<ns0:multistatus xmlns:ns0="DAV:" xmlns:ns1="urn:ietf:params:xml:ns:carddav">'
                 b'<ns0:response><ns0:href>/user/</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 '
                 b'200 OK</ns0:status><ns0:prop><ns0:resourcetype><ns0:principal /><ns1:addressbook'
                 b' /></ns0:resourcetype><ns0:current-user-principal><ns0:href>/user/</ns0:href>'
                 b'</ns0:current-user-principal><ns1:addressbook-home-set><ns0:href>/user/c/'
                 b'</ns0:href></ns1:addressbook-home-set><ns0:supported-report-set>'
                 b'<ns0:supported-report><ns0:report><ns0:sync-collection /></ns0:report>'
                 b'</ns0:supported-report></ns0:supported-report-set></ns0:prop></ns0:propstat>'
                 b'</ns0:response></ns0:multistatus>',
}


def u64(v):
    return struct.pack('<Q', v)


def sync_state(scope, cookie, records):
    out = b'QSYN' + u16(1) + u16(0) + text(scope) + text(cookie) + struct.pack('<I', len(records))
    for rid, key, stamp, texts in records:
        out += u64(rid) + text(key) + text(stamp) + b''.join(text(t) for t in texts)
    return out


SYNC_STATE = {
    'first-sync': sync_state(b'ldap://127.0.0.1:3890\ndc=example,dc=org\n', b'', []),
    'two-records': sync_state(b'ldap://127.0.0.1:3890\ndc=example,dc=org\n(ou=Sales)',
                              b'rid=000,csn=20261231090000.000000Z#000000#000#000000',
                              [(3, b'uid=3,dc=example,dc=org', b'20261231090000Z', FULL),
                               (7, b'cn=Bo Berg,dc=example,dc=org', b'20261231090001Z',
                                [b'Bo', b'Berg'] + [b''] * 8)]),
}

CARDDAV_CARD = {
    'phone-3': b'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:0f0e\r\nN:Lee;Ann;;Dr.;\r\nFN:Ann Lee\r\n'
               b'TEL;TYPE=CELL:1\r\nTEL;TYPE=WORK,FAX:2\r\nitem1.EMAIL;TYPE=WORK:a@x\r\n'
               b'ADR;TYPE=HOME:;;1 Elm St;Town;;;\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\n'
               b'NOTE:long\r\n  folded\r\nEND:VCARD\r\n',
    'book-4': b'BEGIN:VCARD\nVERSION:4.0\nUID:urn:uuid:e995\nFN:Bo Ek\nN:Ek;Bo;;;\nORG:;S;N\n'
              b'TITLE:Clerk\nX-QUILLARY-DATE:93/01/02\nANNIVERSARY:19930102\nEND:VCARD\n',
}


def write(target, files):
    folder = os.path.join(HERE, 'seeds', target)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


write('data_file_fuzzer', DATA_FILE)
write('options_file_fuzzer', OPTIONS_FILE)
write('list_file_fuzzer', LIST_FILE)
write('colour_file_fuzzer', COLOUR_FILE)
write('delimited_text_fuzzer', DELIMITED_TEXT)
write('bitmap_header_fuzzer', BITMAP_HEADER)
write('colour_template_fuzzer', COLOUR_TEMPLATE)
write('report_template_fuzzer', REPORT_TEMPLATE)
write('csv_fuzzer', CSV)
write('vcard_fuzzer', VCARD)
write('sync_state_fuzzer', SYNC_STATE)
write('webdav_multistatus_fuzzer', MULTISTATUS)
write('carddav_card_fuzzer', CARDDAV_CARD)
