#pragma once

#include <utility>

// Exchanging two properties of one type, as the view's layer exchange does for every property of two layers:
// numbers, flags, small records and byte strings alike. A byte string exchanges its reference; the text is not
// copied.

template <typename T>
void SwapValues(T& a, T& b)
{
    using std::swap;
    swap(a, b);
}
