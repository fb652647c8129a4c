#pragma once

#include "imaging/convolution_filter.h"

#include <QString>

// The process-wide list of named 3 x 3 filters that the processing dialogs offer. The processing unit's start-up
// fills it with the nine built-in filters and its shutdown empties it; a registration keeps its own copy of the
// record, so the caller's record may change afterwards. It belongs to the GUI thread and has no lock.
//
// Built in, in this order: 0 "None" (the identity with divisor 0), 1 "Blur" (nine ones over 9, the quick blur of the
// soft shadows), 2 "Edges", 3 "Emboss", 4 to 6 "High Pass 1" to "High Pass 3", 7 "Low Pass 1" (nine ones over 10)
// and 8 "Low Pass 2" (1 2 1 / 2 4 2 / 1 2 1 over 16). Their names are translatable texts.

inline constexpr int kBuiltInFilterCount = 9;

/// Appends a copy of the filter under the name and gives its index.
int RegisterFilter3x3(const TFilter3x3& filter, const QString& name);
/// The registered record, owned by the registry; index must be below Filter3x3Count.
const TFilter3x3& GetFilter3x3(int index);
QString GetFilter3x3Name(int index);
int Filter3x3Count();
/// The name of built-in filter 0 to 8 in the language in effect; empty for any other index.
QString BuiltInFilterName(int index);
/// The record of built-in filter 0 to 8; the identity for any other index.
TFilter3x3 BuiltInFilter(int index);
/// Empties the registry and registers the nine built-in filters in their order.
void InitFilterRegistry();
void FreeFilterRegistry();
/// Each coefficient in record order followed by "/" and the divisor, run together: "1/91/9…" for the blur.
QString FilterSignature(const TFilter3x3& filter);
