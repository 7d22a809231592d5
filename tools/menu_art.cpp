// The menus' pictures, drawn from simple shapes as 8-bit pictures with one palette.
#include "tools/menu_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/terrain_pictures.h"

namespace {

// Palette ranges: 1-63 night blue, 64-127 greys, 128-191 amber, 192-223 green, 224-255 red.
constexpr int32_t kBlue = 1, kGrey = 64, kAmber = 128, kGreen = 192, kRed = 224;

// Blends linearly with both ends included, hence the division by count - 1; the max keeps a
// one-colour ramp from dividing by zero. Blue's red part runs from 10 to 70 over 63 entries, so
// entry 31 gets 10 + 60 * 31 / 62 = 40.
void ramp(uint8_t* rgb, int32_t first, int32_t count, const int32_t* from, const int32_t* to) {
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < 3; ++k)
      rgb[(first + i) * 3 + k] = static_cast<uint8_t>(from[k] + (to[k] - from[k]) * i / std::max(1, count - 1));
}

// The clamp keeps a level inside its own colour range: grey level 76 gives 64 + 63 = 127, not an
// amber index. Callers can thus add bevel offsets freely.
uint8_t shade(int32_t first, int32_t count, int32_t level) {
  return static_cast<uint8_t>(first + std::clamp(level, 0, count - 1));
}

// h is the height of one frame. Frames are stacked downwards, so frame f starts at row f * h, and
// every pixel starts as index 0.
MNUART_PICTURE picture(const char* file, int32_t w, int32_t h, int32_t frames) {
  MNUART_PICTURE p;
  p.file = file;
  p.width = w;
  p.height = h * frames;
  p.frames = frames;
  p.pixels.assign(static_cast<size_t>(w) * p.height, 0);
  return p;
}

// Drops points outside the whole picture, but doesn't stop a shape from running into the next
// frame.
void put(MNUART_PICTURE* p, int32_t x, int32_t y, uint8_t colour) {
  if (x >= 0 && y >= 0 && x < p->width && y < p->height) p->pixels[static_cast<size_t>(y) * p->width + x] = colour;
}

// A bevelled panel at (x, y) of w x h: light top-left edges, dark bottom-right, a graded face.
void panel(MNUART_PICTURE* p, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t first, int32_t count, int32_t base,
           bool inset) {
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The face darkens downwards by about eight levels: with h 32 and base 30, row 2 gets 33 and
      // row 29 gets 27.
      int32_t level = base + (h / 2 - y) * 8 / std::max(1, h);
      bool top_left = x < 2 || y < 2, bottom_right = x >= w - 2 || y >= h - 2;
      if (top_left) level = inset ? base - 12 : base + 16;
      // Tested last, so the bottom-right shade wins in the two corners where both edges meet.
      if (bottom_right) level = inset ? base + 16 : base - 12;
      put(p, x0 + x, y0 + y, shade(first, count, level));
    }
  }
}

MNUART_PICTURE background() {
  MNUART_PICTURE p = picture("MNUBACK.PCX", 640, 480, 1);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      // The level rises from 8 at the top to 47 at the bottom. The remainder test lifts one pixel
      // in 17 along each row by 3, shifted from row to row, which gives a fine grain.
      int32_t level = 8 + y * 40 / 480 + ((x * 7 + y * 13) % 17 == 0 ? 3 : 0);
      put(&p, x, y, shade(kBlue, 63, level));
    }
  // A frame and a title bar.
  for (int32_t x = 8; x < 632; ++x)
    for (int32_t t = 0; t < 2; ++t)
      put(&p, x, 8 + t, shade(kAmber, 64, 50)), put(&p, x, 470 + t, shade(kAmber, 64, 30));
  // The sides are drawn after the top and bottom lines, so their colours win at the corners: the
  // lower left is bright, the upper right dark.
  for (int32_t y = 8; y < 472; ++y)
    for (int32_t t = 0; t < 2; ++t)
      put(&p, 8 + t, y, shade(kAmber, 64, 50)), put(&p, 630 + t, y, shade(kAmber, 64, 30));
  panel(&p, 24, 24, 592, 48, kBlue, 63, 40, false);
  return p;
}

MNUART_PICTURE dialog() {
  MNUART_PICTURE p = picture("MNUDLG.PCX", 320, 160, 1);
  panel(&p, 0, 0, 320, 160, kGrey, 64, 20, false);
  panel(&p, 8, 8, 304, 24, kBlue, 63, 36, true);
  return p;
}

// Four frames: normal, hover, pressed, disabled.
MNUART_PICTURE button(const char* file, int32_t w, int32_t h) {
  MNUART_PICTURE p = picture(file, w, h, 4);
  // Each panel's y offset selects its frame, in the order normal, hover, pressed, disabled. Only
  // the pressed one is inset, which swaps its light and dark edges so that it looks sunken.
  panel(&p, 0, 0, w, h, kGrey, 64, 30, false);
  panel(&p, 0, h, w, h, kAmber, 64, 36, false);
  panel(&p, 0, 2 * h, w, h, kAmber, 64, 24, true);
  panel(&p, 0, 3 * h, w, h, kGrey, 64, 12, false);
  return p;
}

// An arrow button: a triangle pointing up or down on each frame's panel.
MNUART_PICTURE arrow(const char* file, bool up) {
  // Row r of the triangle is 2 * r pixels wide, so row 0 draws nothing and the tip is the two
  // pixels of row 1. Pointing up, the rows go down from y 6 to 10; pointing down, they go up from
  // y 9 to 5. The disabled frame uses grey instead of green.
  MNUART_PICTURE p = button(file, 16, 16);
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t row = 0; row < 6; ++row)
      for (int32_t x = 8 - row; x <= 7 + row; ++x)
        put(&p, x, f * 16 + (up ? 5 + row : 10 - row), shade(f == 3 ? kGrey : kGreen, 32, f == 3 ? 20 : 28));
  return p;
}

// An arrow pointer whose outline pulses through the amber ramp.
MNUART_PICTURE cursor_arrow() {
  MNUART_PICTURE p = picture("MNUCUR1.PCX", 16, 20, 4);
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x <= y * 10 / 16; ++x) {
        // Row y reaches x = y * 10 / 16, so the last row, 15, spans 0 to 9 and is all outline. The
        // outline's level goes 40, 47, 54, 61 over the frames, staying within amber's 64. Pixels
        // outside the shape keep index 0.
        bool edge = x == 0 || x == y * 10 / 16 || y == 15;
        put(&p, x, f * 20 + y, edge ? shade(kAmber, 64, 40 + f * 7) : shade(kGrey, 64, 60));
      }
  return p;
}

// A ring with a turning notch: the pointer over a button.
MNUART_PICTURE cursor_ring() {
  MNUART_PICTURE p = picture("MNUCUR2.PCX", 20, 20, 4);
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        // The centre 9.5 lies between pixels 9 and 10, which makes the ring symmetric in its 20 x
        // 20 frame.
        double dx = x - 9.5, dy = y - 9.5, r = std::sqrt(dx * dx + dy * dy);
        if (r < 6.5 || r > 9.5) continue;
        // atan2 answers from minus pi to pi. Adding pi keeps the angle from going negative, where
        // fmod would also answer negative values and the notch test would pass wrongly. Each frame
        // adds a quarter turn, moving the notch from the upper left to the lower left and onwards.
        double angle = std::atan2(dy, dx) + 3.14159265 + f * 1.5708;
        bool notch = std::fmod(angle, 6.2831853) < 1.2;
        put(&p, x, f * 20 + y, notch ? shade(kRed, 32, 28) : shade(kGreen, 32, 26));
      }
  return p;
}

// A left or right arrow button: a triangle pointing sideways on each frame's panel.
MNUART_PICTURE arrow_side(const char* file, bool left) {
  // The same triangle as the up and down arrows with x and y exchanged: column 1 is the two-pixel
  // tip, at x 6 for left and x 9 for right.
  MNUART_PICTURE p = button(file, 16, 16);
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t col = 0; col < 6; ++col)
      for (int32_t y = 8 - col; y <= 7 + col; ++y)
        put(&p, left ? 5 + col : 10 - col, f * 16 + y, shade(f == 3 ? kGrey : kGreen, 32, f == 3 ? 20 : 28));
  return p;
}

// An inset panel behind an option's text, or the track of a slider.
MNUART_PICTURE inset(const char* file, int32_t w, int32_t h) {
  MNUART_PICTURE p = picture(file, w, h, 1);
  panel(&p, 0, 0, w, h, kBlue, 63, 30, true);
  return p;
}

// The 3-D card dialog's box.
MNUART_PICTURE dialog_wide() {
  MNUART_PICTURE p = picture("MNUDLG3D.PCX", 480, 240, 1);
  panel(&p, 0, 0, 480, 240, kGrey, 64, 20, false);
  panel(&p, 8, 8, 464, 24, kBlue, 63, 36, true);
  return p;
}

// As tall as the 24-row MNUTRACK picture.
MNUART_PICTURE thumb() {
  MNUART_PICTURE p = picture("MNUTHUMB.PCX", 12, 24, 1);
  panel(&p, 0, 0, 12, 24, kAmber, 64, 40, false);
  return p;
}

}  // namespace

// rgb must hold 768 bytes. The five ramps cover indices 1 to 255 without gaps, so only index 0,
// the pictures' initial fill, stays black from the clearing.
void mnuart_Palette(uint8_t* rgb) {
  std::fill(rgb, rgb + 768, 0);
  const int32_t blue0[] = {10, 14, 40}, blue1[] = {70, 96, 170};
  const int32_t grey0[] = {16, 16, 18}, grey1[] = {250, 250, 255};
  const int32_t amber0[] = {40, 28, 8}, amber1[] = {255, 224, 128};
  const int32_t green0[] = {8, 40, 12}, green1[] = {120, 255, 140};
  const int32_t red0[] = {48, 8, 8}, red1[] = {255, 120, 100};
  ramp(rgb, kBlue, 63, blue0, blue1);
  ramp(rgb, kGrey, 64, grey0, grey1);
  ramp(rgb, kAmber, 64, amber0, amber1);
  ramp(rgb, kGreen, 32, green0, green1);
  ramp(rgb, kRed, 32, red0, red1);
}

std::vector<MNUART_PICTURE> mnuart_Pictures() {
  // Button sizes are for one frame: MNUBTN.PCX at 192 x 32 becomes a picture 128 rows high.
  return {background(), dialog(), button("MNUBTN.PCX", 192, 32), button("MNUROW.PCX", 264, 60),
          arrow("MNUARRU.PCX", true), arrow("MNUARRD.PCX", false), cursor_arrow(), cursor_ring(), thumb(),
          // The options screen's pictures.
          arrow_side("MNUARRL.PCX", true), arrow_side("MNUARRR.PCX", false), inset("MNUOPTP.PCX", 230, 22),
          inset("MNUTRACK.PCX", 218, 24), inset("MNUVBAR.PCX", 12, 207), button("MNUBTNS.PCX", 136, 28),
          button("MNUREMAP.PCX", 408, 20), dialog_wide()};
}

// Rebuilds the same palette for each picture, so all files agree on their colours. The height
// passed on covers all the stacked frames.
std::vector<uint8_t> mnuart_Pcx(const MNUART_PICTURE& p) {
  uint8_t rgb[768];
  mnuart_Palette(rgb);
  return tartw_Pcx(p.width, p.height, p.pixels.data(), rgb);
}
