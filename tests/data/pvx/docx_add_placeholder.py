# Copies a Word document or template with python-docx, adding a paragraph
# that holds the placeholder {{Project Number}} at the end of the body.
#   docx_add_placeholder.py IN OUT
# Exits with 77 without python-docx, with 3 when python-docx cannot open IN.
import sys

try:
    from docx.opc.part import PartFactory
    from docx.package import Package
    from docx.parts.document import DocumentPart
except ImportError:
    sys.exit(77)

# python-docx opens only documents; a template's main part is read the same way.
TEMPLATE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml'
PartFactory.part_type_for[TEMPLATE] = DocumentPart
try:
    document = Package.open(sys.argv[1]).main_document_part.document
except Exception as error:
    print(error, file=sys.stderr)
    sys.exit(3)
document.add_paragraph("Number: {{Project Number}}")
document.save(sys.argv[2])
