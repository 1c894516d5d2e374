#!/usr/bin/python3
"""Writes the sample Word template of Pavox's run command: resources/pavox/sample-template.docx.

A short letter as a user writes one in Word: placeholders for fields of the
sample workbook in the header, the body and a table, one of them split over
two runs by a change of formatting (as Word stores a name retyped in bold),
and one field the workbook does not have. Run with /usr/bin/python3
(python3-docx).
"""
import argparse
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "pavox", "sample-template.docx")


def main():
    import docx  # here, so that --help answers without it
    from docx.shared import Pt

    document = docx.Document()
    document.sections[0].header.paragraphs[0].text = "{{Project Name}} \u00b7 {{Project Number}}"
    document.add_heading("Project letter", level=1)
    document.add_paragraph("Dear {{Client Full Name}},")
    intro = document.add_paragraph("We are pleased to confirm the next stage of ")
    intro.add_run("{{Project")
    bold = intro.add_run(" Name}}")
    bold.bold = True
    intro.add_run(" at {{Site Address1}}, {{Site City}}.")
    document.add_paragraph("Status: {{Project Status}}")
    table = document.add_table(rows=3, cols=2)
    for row, (label, field) in enumerate([("Permit", "{{Permit Number}}"), ("Floor area (m\u00b2)", "{{Floor Area m2}}"),
                                          ("Architect", "{{Architect of Record}}")]):
        table.cell(row, 0).text = label
        table.cell(row, 1).text = field
    closing = document.add_paragraph("Kind regards, {{Office Contact}}")
    closing.runs[0].font.size = Pt(11)
    document.save(OUT)


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    main()
