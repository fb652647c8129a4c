#!/usr/bin/env python3
"""Prints a workbook's sheets as JSON: a list of [sheet name, rows], each row a list of cell texts by column."""
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def column_number(reference):
    letters = re.match(r"[A-Z]+", reference).group(0)
    number = 0
    for letter in letters:
        number = number * 26 + ord(letter) - 64
    return number - 1


def text_of(element):
    return "".join(t.text or "" for t in element.iter("{%s}t" % NS["m"]))


with zipfile.ZipFile(sys.argv[1]) as book:
    shared = []
    if "xl/sharedStrings.xml" in book.namelist():
        shared = [text_of(si) for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", NS)]
    rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    sheets = []
    for sheet in ET.fromstring(book.read("xl/workbook.xml")).find("m:sheets", NS):
        root = ET.fromstring(book.read("xl/" + targets[sheet.get(REL)]))
        rows = []
        for row in root.iter("{%s}row" % NS["m"]):
            cells = []
            for cell in row.findall("m:c", NS):
                column = column_number(cell.get("r"))
                while len(cells) < column:
                    cells.append("")
                kind = cell.get("t")
                value = cell.find("m:v", NS)
                if kind == "s":
                    cells.append(shared[int(value.text)])
                elif kind == "inlineStr":
                    cells.append(text_of(cell.find("m:is", NS)))
                else:
                    cells.append(value.text if value is not None else "")
            rows.append(cells)
        sheets.append([sheet.get("name"), rows])
    json.dump(sheets, sys.stdout)
