#!/usr/bin/env python3
"""Writes the country list that the blocked-countries picker offers: one country name a line, in alphabetical order.

    countries.py ISO_3166_1_JSON LOOKUP_TXT OUTPUT

A member's country is the one that the lookup table guesses from the address, and a country is blocked by its name,
so each country takes the name that the lookup table's source gives it; a country missing there takes the short
name that people use ("Bolivia", not "Bolivia, Plurinational State of").
"""
import json
import sys
import unicodedata


def sort_key(name):
    # Accented letters sort with their base letter, so that "Åland Islands" stands among the A's.
    plain = unicodedata.normalize("NFKD", name)
    return "".join(c for c in plain if not unicodedata.combining(c)).casefold()


def lookup_names(path):
    """The country names of the lookup table's source by their two-letter code."""
    names = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 5 and fields[0] == "country":
                code = fields[4].split(",")[0]
                names[code] = fields[1]
    return names


def main(source, lookup, target):
    with open(source, encoding="utf-8") as file:
        entries = json.load(file)["3166-1"]
    guessed = lookup_names(lookup)
    names = {guessed.get(entry["alpha_2"]) or entry.get("common_name", entry["name"]) for entry in entries}
    with open(target, "w", encoding="utf-8", newline="\n") as file:
        file.write("".join(name + "\n" for name in sorted(names, key=sort_key)))


if __name__ == "__main__":
    main(*sys.argv[1:])
