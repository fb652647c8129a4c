/*
 * Looks up sizes in a table indexed by type code, bounds-checked first.
 */
#include "imaging/tiff_field_types.h"

int TIFFTypeSize(uint16_t fieldType)
{
    static constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 1, 1, 8, 8, 8};
    return fieldType < sizeof kSizes / sizeof kSizes[0] ? kSizes[fieldType] : 0;
}
