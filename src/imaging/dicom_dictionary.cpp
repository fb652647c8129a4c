/*
 * Looks a tag up by binary search over a table that must be sorted by the same 32-bit key, with
 * the group in the high half.
 */
#include "imaging/dicom_dictionary.h"

#include <algorithm>

const TDICOMDictionaryEntry* LookupDICOMTag(quint16 group, quint16 element)
{
    const quint32 key = (quint32{group} << 16) | element;
    const auto keyOf = [](const TDICOMDictionaryEntry& entry) { return (quint32{entry.Group} << 16) | entry.Element; };
    const TDICOMDictionaryEntry* end = kDICOMDictionary + kDICOMDictionarySize;
    const TDICOMDictionaryEntry* found =
        std::lower_bound(kDICOMDictionary, end, key,
                         [&](const TDICOMDictionaryEntry& entry, quint32 wanted) { return keyOf(entry) < wanted; });
    // The search stops at the first key not below the wanted one, so for an unknown tag it lands
    // on a neighbour or the end.
    return found != end && keyOf(*found) == key ? found : nullptr;
}
