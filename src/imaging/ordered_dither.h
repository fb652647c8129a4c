#pragma once

#include <array>
#include <cstdint>

// The standard 8 x 8 ordered-dither threshold matrix, values 0..63. Pixel (x, y) compares with element
// (x mod 8) x 8 + (y mod 8): the column picks the row of the table.

namespace ordered_dither_detail {
// Made by doubling from 2 x 2.
constexpr std::array<std::uint8_t, 64> MakeBayer()
{
    std::array<std::uint8_t, 64> m{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            int value = 0;
            for (int bit = 0; bit < 3; ++bit) {
                const int r = (row >> bit) & 1;
                const int c = (col >> bit) & 1;
                value |= (((r ^ c) << 1) | r) << (2 * (2 - bit));
            }
            m[row * 8 + col] = static_cast<std::uint8_t>(value);
        }
    return m;
}
}  // namespace ordered_dither_detail

inline constexpr std::array<std::uint8_t, 64> kBayerMatrix = ordered_dither_detail::MakeBayer();
static_assert(kBayerMatrix[0] == 0 && kBayerMatrix[1] == 32 && kBayerMatrix[2] == 8 && kBayerMatrix[7] == 42 &&
              kBayerMatrix[8] == 48 && kBayerMatrix[9] == 16 && kBayerMatrix[15] == 26 && kBayerMatrix[16] == 12 &&
              kBayerMatrix[56] == 63 && kBayerMatrix[63] == 21);

/// The matrix element that pixel (x, y) compares with.
inline constexpr int BayerThreshold(int x, int y)
{
    return kBayerMatrix[(x & 7) * 8 + (y & 7)];
}
