# Writes a Word package that is valid apart from one hostile trait, with
# its zip structures written by hand so that sizes can be stated freely.
#   hostile_docx.py KIND OUT
# big-part      an extra XML part of 65 MiB of tiny tags
# big-package   an image of 1.1 GiB of zeros (1 MiB on disk)
# high-ratio    a main part of 2 MiB that packs 1000:1
# understated   a main part of 16 MiB whose sizes say 1000 bytes
# zip64         nothing hostile: sizes, offsets and counts in zip64 records
import struct, sys, zlib

TYPES = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         b'<Default Extension="xml" ContentType="application/xml"/>'
         b'<Override PartName="/word/document.xml" ContentType="application/'
         b'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
W = b'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
DOCUMENT = b'<w:document ' + W + b'><w:body><w:p><w:r><w:t>{{Client Name}}</w:t></w:r></w:p></w:body></w:document>'
MIB = 1 << 20


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def tags(size):
    filler = b'<a/>' * ((size - len(DOCUMENT)) // 4)
    return DOCUMENT.replace(b'</w:body>', filler + b'</w:body>')


def zeros(chunks):
    """Deflated zeros, one full-flushed MiB block repeated, with their CRC."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    zero = bytes(MIB)
    first = c.compress(zero) + c.flush(zlib.Z_FULL_FLUSH)
    block = c.compress(zero) + c.flush(zlib.Z_FULL_FLUSH)
    data = first + block * (chunks - 1) + c.flush()
    crc = 0
    for _ in range(chunks):
        crc = zlib.crc32(zero, crc)
    return data, crc, chunks * MIB


def entry(name, data):
    return name, deflate(data), zlib.crc32(data), len(data)


def write(path, entries):
    out, central = bytearray(), bytearray()
    for name, packed, crc, size in entries:
        offset = len(out)
        fields = struct.pack('<HHHHHIIIHH', 20, 0, 8, 0, 0, crc, len(packed), size, len(name), 0)
        out += b'PK\x03\x04' + fields + name + packed
        central += (b'PK\x01\x02' + struct.pack('<H', 20) + fields + struct.pack('<HHHII', 0, 0, 0, 0, offset)
                    + name)
    end = struct.pack('<HHHHIIH', 0, 0, len(entries), len(entries), len(central), len(out), 0)
    with open(path, 'wb') as f:
        f.write(out + central + b'PK\x05\x06' + end)


def write_zip64(path, entries):
    """Every size and offset only in the zip64 extra fields and end records."""
    wide = 0xFFFFFFFF
    out, central = bytearray(), bytearray()
    for name, packed, crc, size in entries:
        offset = len(out)
        local_extra = struct.pack('<HHQQ', 1, 16, size, len(packed))
        out += (b'PK\x03\x04' + struct.pack('<HHHHHIIIHH', 45, 0, 8, 0, 0, crc, wide, wide, len(name),
                                            len(local_extra)) + name + local_extra + packed)
        extra = struct.pack('<HHQQQ', 1, 24, size, len(packed), offset)
        central += (b'PK\x01\x02' + struct.pack('<HHHHHHIIIHHHHHII', 45, 45, 0, 8, 0, 0, crc, wide, wide, len(name),
                                                 len(extra), 0, 0, 0, 0, wide) + name + extra)
    end64_at = len(out) + len(central)
    end64 = b'PK\x06\x06' + struct.pack('<QHHIIQQQQ', 44, 45, 45, 0, 0, len(entries), len(entries), len(central),
                                         len(out))
    locator = b'PK\x06\x07' + struct.pack('<IQI', 0, end64_at, 1)
    end = b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, 0xFFFF, 0xFFFF, wide, wide, 0)
    with open(path, 'wb') as f:
        f.write(out + central + end64 + locator + end)


kind, path = sys.argv[1], sys.argv[2]
entries = [entry(b'[Content_Types].xml', TYPES)]
if kind == 'big-part':
    entries += [entry(b'word/document.xml', DOCUMENT), entry(b'word/bloat.xml', tags(65 * MIB))]
elif kind == 'big-package':
    data, crc, size = zeros(1100)
    entries += [entry(b'word/document.xml', DOCUMENT), (b'word/media/image1.png', data, crc, size)]
elif kind == 'high-ratio':
    entries += [entry(b'word/document.xml', tags(2 * MIB))]
elif kind == 'understated':
    name, packed, crc, size = entry(b'word/document.xml', tags(16 * MIB))
    entries += [(name, packed, crc, 1000)]
elif kind == 'zip64':
    write_zip64(path, entries + [entry(b'word/document.xml', DOCUMENT)])
    sys.exit(0)
else:
    sys.exit('unknown kind ' + kind)
write(path, entries)
