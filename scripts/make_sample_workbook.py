#!/usr/bin/python3
"""Writes the sample workbook Pavox's run command syncs: resources/pavox/sample-workbook.xlsx.

A "Project Info" sheet in the tool's layout: the "Custom" and "Category" columns
left of "Field Name", then one column per project. The first project's number
is the one the stand-in project carries, so the run syncs that column. It has
standard rows, a Name Order, custom rows for a group the project lacks, an
empty cell over a filled field, a number, a date and a row spelled loosely.
Run with /usr/bin/python3 (python3-openpyxl).
"""
import argparse
import datetime
import os

ROWS = [
    # Custom, Category, Field Name, then one value per project
    ("Standard", "Project Details", "Project Name", "Villa Sol", "Barn Loft", "Harbour Office"),
    ("Standard", "Project Details", "Project Number", "VS-2026-01", "BL-2025-07", "HO-2026-03"),
    ("Standard", "Project Details", "Project Status", "Design Development", "Built", "Concept"),
    ("Standard", "Project Details", "Notes", None, "Listed building", "Tender in May"),
    ("Standard", "Site Details", "Site Address1", "12 Chemin des Vignes", "3 Old Mill Lane", "Pier 4"),
    ("Standard", "Site Details", "Site City", "Lausanne", "Hexham", "Bergen"),
    ("Standard", "Site Details", "Site  postcode", "1003", "NE46 1AB", "5003"),
    ("Standard", "Client Details", "Client Given Name", "Ana", "Tom", "Ingrid"),
    ("Standard", "Client Details", "Client Family Name", "Moreau", "Hale", "Dahl"),
    ("Standard", "Client Details", "Client Name Order", "Family Name First", "Given Name First", "Given Name First"),
    ("Standard", "Client Details", "Client Full Name", "Ana Moreau", "Tom Hale", "Ingrid Dahl"),
    ("Custom", "Permits", "Permit Number", "VD-88123", "NB/25/0117", "BG-2026-44"),
    ("Custom", "Permits", "Permit Date", datetime.date(2026, 3, 14), datetime.date(2025, 9, 2), None),
    ("Custom", "Permits", "Floor Area m2", 412.5, 180, 2400),
    ("Custom", "Project Details", "Architect of Record", "KESTRIX Atelier", "KESTRIX Atelier", "Nordvik AS"),
]


def main():
    import openpyxl  # here, so that --help answers without it

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Project Info"
    sheet.append(["Custom", "Category", "Field Name", "Villa Sol", "Barn Loft", "Harbour Office"])
    for row in ROWS:
        sheet.append(list(row))
    for r in range(2, sheet.max_row + 1):
        cell = sheet.cell(row=r, column=4)
        if isinstance(cell.value, datetime.date):
            for c in range(4, 7):
                sheet.cell(row=r, column=c).number_format = "d mmmm yyyy"
        if isinstance(cell.value, float):
            for c in range(4, 7):
                sheet.cell(row=r, column=c).number_format = "#,##0.0"
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pavox", "sample-workbook.xlsx")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    book.save(out)


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    main()
