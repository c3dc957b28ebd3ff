#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows top to bottom
};

struct IconPng {
  int size;
  std::span<const std::uint8_t> png;
};

// Index of the icon whose size is nearest the wanted one (the larger on a tie).
std::size_t nearestIcon(std::span<const IconPng> icons, int wantedSize);

// Packs decoded rows (3 or 4 channels, any row stride) into tight RGBA; three
// channels mean an opaque image.
RgbaImage packRgba(int width, int height, int rowStride, int channels, std::span<const std::uint8_t> rows);

}  // namespace qv
