# Prints what python-docx reads from a Word document: body paragraphs, table
# cells, headers and footers, one per line, into the file given second.
# Exits with 77 when python-docx is not installed.
import sys

try:
    import docx
except ImportError:
    sys.exit(77)

document = docx.Document(sys.argv[1])
lines = [p.text for p in document.paragraphs]
for table in document.tables:
    for row in table.rows:
        lines.extend(cell.text for cell in row.cells)
for section in document.sections:
    for part in (section.header, section.footer):
        lines.extend(p.text for p in part.paragraphs)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\n".join(lines))
