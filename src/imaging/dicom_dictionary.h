#pragma once

#include <QtGlobal>

// The DICOM data dictionary: the value representation of each public tag, sorted by group and then element as
// unsigned numbers. The table is made at build time from the dictionary file of the DICOM toolkit's data package
// (cmake/dicom-dictionary.cmake says which entries it keeps). "xs" stands for a tag that may be "US" or "SS".
struct TDICOMDictionaryEntry {
    quint16 Group;
    quint16 Element;
    char VR[2];
};

extern const TDICOMDictionaryEntry kDICOMDictionary[];
extern const int kDICOMDictionarySize;

/// The dictionary's entry for the tag, found by halving, or null for a tag it does not know.
const TDICOMDictionaryEntry* LookupDICOMTag(quint16 group, quint16 element);
