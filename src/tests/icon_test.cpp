/*
 * Covers two icon helpers: nearestIcon, which returns an index into the list, and packRgba, which
 * turns rows of pixels into tightly packed RGBA.
 */
#include <gtest/gtest.h>

#include "core/icon.hpp"

namespace qv {
namespace {

TEST(WindowIcon, TakesTheSizeNearestTheSystemIconSize) {
  const std::uint8_t none[1] = {};
  const std::vector<IconPng> icons{{16, none}, {24, none}, {32, none}, {48, none}, {64, none}, {256, none}};
  // Ties go to the larger icon: 40 is 8 away from both 32 and 48 and gets 48.
  const std::vector<std::pair<int, int>> cases{{48, 48}, {32, 32},    {40, 48},  {1, 16},
                                               {20, 24}, {1000, 256}, {160, 256}};
  for (const auto& [wanted, expected] : cases)
    EXPECT_EQ(icons[nearestIcon(icons, wanted)].size, expected) << "wanted " << wanted;
}

TEST(WindowIcon, PacksPaddedRowsAndMakesThreeChannelsOpaque) {
  // Two pixels a row, rows padded to 8 bytes.
  const std::vector<std::uint8_t> rgb{1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12};
  // The last row carries no padding, so 8 + 6 = 14 bytes are enough.
  const RgbaImage image = packRgba(2, 2, 8, 3, rgb);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

  const std::vector<std::uint8_t> rgba{1, 2, 3, 0, 4, 5, 6, 128};
  EXPECT_EQ(packRgba(2, 1, 8, 4, rgba).pixels, rgba);
}

TEST(WindowIcon, RefusesRowsShorterThanTheImage) {
  // Ten bytes are too few for the first call (8 + 6) but enough for the others, which fail on a
  // 4-byte row for 6 bytes of pixels and on a single channel.
  const std::vector<std::uint8_t> rows(10);
  EXPECT_THROW(packRgba(2, 2, 8, 3, rows), std::invalid_argument);
  EXPECT_THROW(packRgba(2, 2, 4, 3, rows), std::invalid_argument);
  EXPECT_THROW(packRgba(2, 2, 8, 1, rows), std::invalid_argument);
}

}  // namespace
}  // namespace qv
