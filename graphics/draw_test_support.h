// Test support of the 2-D drawing tests: a memory view with a guard band around its clip
// window, at 8 or 16 bits per pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "graphics/draw.h"
#include "graphics/draw_view.h"

// A view of width x height pixels whose clip window leaves a guard band of `guard` pixels.
struct MemoryView {
  int32_t width, height, bytes, guard;
  std::vector<uint8_t> pixels;
  _SCREEN_VIEW view{};

  MemoryView(int32_t w, int32_t h, int32_t b, int32_t g = 4)
      : width(w), height(h), bytes(b), guard(g), pixels(static_cast<size_t>(w * h * b), 0) {
    draw_InitView(&view, pixels.data(), w, h, b);
    draw_SetViewClip(&view, g, g, w - g, h - g);
    draw_SetCurrentView(&view);
    draw_SetBlitDest(pixels.data(), w);
  }
  uint32_t at(int32_t x, int32_t y) const {
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * bytes;
    return bytes == 1 ? *p : static_cast<uint32_t>(p[0] | p[1] << 8);
  }
  void set(int32_t x, int32_t y, uint32_t value) {
    uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * bytes;
    if (bytes == 1)
      *p = static_cast<uint8_t>(value);
    else
      p[0] = static_cast<uint8_t>(value), p[1] = static_cast<uint8_t>(value >> 8);
  }
  void fill(uint32_t value) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) set(x, y, value);
  }
  // The pixels that differ from `background`.
  std::set<std::pair<int32_t, int32_t>> inked(uint32_t background = 0) const {
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (at(x, y) != background) out.insert({x, y});
    return out;
  }
  // True when nothing in the guard band differs from `background`.
  bool guard_clean(uint32_t background = 0) const {
    for (auto [x, y] : inked(background))
      if (x < guard || y < guard || x >= width - guard || y >= height - guard) return false;
    return true;
  }
};

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Colour slots with distinct 8-bit and 16-bit forms: slot n has index n + 100 and pixel
// 0x1000 + n.
inline void define_test_slots() {
  for (int32_t n = 0; n < GFX_COLOUR_SLOTS; ++n) {
    gfx_Context.colours[n] = {static_cast<uint32_t>(n + 100), static_cast<uint32_t>(0x1000 + n),
                              static_cast<uint32_t>(0x010203 * n)};
    gfx_Context.colour_codes[n] = static_cast<uint8_t>(n);
  }
}
