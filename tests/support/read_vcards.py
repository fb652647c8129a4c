#!/usr/bin/python3
"""read_vcards.py FILE...  Reads each vCard file with an independent reader and prints, as JSON, one object per card:
its version and the values of its lines by name, each value as the reader understands it."""
import json
import sys

import vobject


def value_of(line):
    value = line.value
    if isinstance(value, vobject.vcard.Name):
        return [value.family, value.given, value.additional, value.prefix, value.suffix]
    if isinstance(value, vobject.vcard.Address):
        return [value.box, value.extended, value.street, value.city, value.region, value.code, value.country]
    if isinstance(value, list):
        return [str(item) for item in value]
    return str(value)


cards = []
for name in sys.argv[1:]:
    with open(name, encoding="utf-8") as file:
        for card in vobject.readComponents(file.read(), validate=False):
            lines = {}
            for line in card.getChildren():
                entry = {"value": value_of(line),
                         "params": {key.upper(): values for key, values in line.params.items()}}
                lines.setdefault(line.name.upper(), []).append(entry)
            cards.append({"file": name, "lines": lines})
json.dump(cards, sys.stdout)
