#!/usr/bin/env python3
"""Writes the country list that the blocked-countries picker offers: one country name a line, in alphabetical order.

    countries.py ISO_3166_1_JSON OUTPUT

The names are the short ones that people use ("Bolivia", not "Bolivia, Plurinational State of").
"""
import json
import sys
import unicodedata


def sort_key(name):
    # Accented letters sort with their base letter, so that "Åland Islands" stands among the A's.
    plain = unicodedata.normalize("NFKD", name)
    return "".join(c for c in plain if not unicodedata.combining(c)).casefold()


def main(source, target):
    with open(source, encoding="utf-8") as file:
        entries = json.load(file)["3166-1"]
    names = sorted({entry.get("common_name", entry["name"]) for entry in entries}, key=sort_key)
    with open(target, "w", encoding="utf-8", newline="\n") as file:
        file.write("".join(name + "\n" for name in names))


if __name__ == "__main__":
    main(*sys.argv[1:])
