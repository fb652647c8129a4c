#include "imaging/bitmap.h"

#include <stdexcept>

// Whole copies between pictures are being written; until they land, asking for one is a programming error.

void TPVBitmap::Assign(TPVBaseBitmap&)
{
    throw std::logic_error("TPVBitmap::Assign is not available yet");
}

void TPVBitmap::AssignImage(TPVBaseBitmap&)
{
    throw std::logic_error("TPVBitmap::AssignImage is not available yet");
}
