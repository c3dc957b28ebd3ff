/*
 * Chooses an icon by size and repacks decoded pixel rows as tight RGBA. The two functions share no
 * state, and both throw std::invalid_argument for input they cannot serve.
 */
#include "core/icon.hpp"

#include <cstdlib>
#include <stdexcept>

namespace qv {

std::size_t nearestIcon(std::span<const IconPng> icons, int wantedSize) {
  if (icons.empty()) throw std::invalid_argument("no icons");
  std::size_t best = 0;
  for (std::size_t i = 1; i < icons.size(); ++i) {
    // With sizes 32 and 64 and 48 wanted, both distances are 16 and 64 wins. Of two icons with the
    // same size the earlier one stays.
    const int distance = std::abs(icons[i].size - wantedSize);
    const int bestDistance = std::abs(icons[best].size - wantedSize);
    if (distance < bestDistance || (distance == bestDistance && icons[i].size > icons[best].size)) best = i;
  }
  return best;
}

RgbaImage packRgba(int width, int height, int rowStride, int channels, std::span<const std::uint8_t> rows) {
  // The copy loop checks no bounds, so these tests must come first. For 10 by 3 pixels of three
  // channels and a stride of 32, 32 * 2 + 30 = 94 bytes are enough.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || rowStride < width * channels)
    throw std::invalid_argument("unsupported icon layout");
  // The last row may be cut short at its useful length.
  if (rows.size() < static_cast<std::size_t>(rowStride) * (height - 1) + static_cast<std::size_t>(width) * channels)
    throw std::invalid_argument("icon rows are shorter than the image");
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = rows.data() + static_cast<std::size_t>(y) * rowStride;
    std::uint8_t* target = image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, source += channels, target += 4) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
      target[3] = channels == 4 ? source[3] : 0xFF;
    }
  }
  return image;
}

}  // namespace qv
