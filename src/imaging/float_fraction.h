#pragma once

#include <cstdint>

// A value as the fraction of two signed 32-bit numbers, for the rational fields of picture files. The fraction is the
// last convergent of the value's continued fraction that either lies within the tolerance or is the last whose
// numerator and denominator both fit in 32 bits.
//
// A value too large for a 32-bit numerator (from 2^31 up, whole or not, and infinity) gives ±999999999/1, the largest
// fraction the format's writers use, rather than a numerator cut to its low bits; NaN gives 0/1. A value below 1E-19
// in magnitude that is not 0 gives ±1/999999999.

void FloatToFraction(double value, double tolerance, int32_t& numerator, int32_t& denominator);
