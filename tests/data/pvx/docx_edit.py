# Edits a Word document as a user would, outside its fields: a paragraph
# before the first one and one at the end. Exits with 77 without python-docx.
import sys

try:
    import docx
except ImportError:
    sys.exit(77)

document = docx.Document(sys.argv[1])
document.paragraphs[0].insert_paragraph_before("Note added by the user")
document.add_paragraph("Closing line added by the user")
document.save(sys.argv[1])
