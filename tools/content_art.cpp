// Procedural pictures of the demo installation: gradients, polygons, discs and a block font.
#include "tools/content_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Every picture is painted on a Canvas, which owns an RGB byte buffer and sends all its writes
// through plot, where pixels outside the picture are dropped. Shapes are laid down back to front,
// since each later one covers the earlier. The splash passes one picture through sky, jet and
// title in that order, its buffer moved into a temporary canvas and back out at each stage. The
// palette functions stand apart: one fills 768 bytes of colours, the other paints indices that
// refer to them.
struct Rgb {
  int r, g, b;
};

// Adding 0.5 before the cut to int rounds to the nearest value: 20 towards 200 at t = 0.5 gives
// 110. Keep t within 0 to 1, because plot narrows the result to a byte without clamping.
Rgb mix(Rgb a, Rgb b, double t) {
  return {int(a.r + (b.r - a.r) * t + 0.5), int(a.g + (b.g - a.g) * t + 0.5), int(a.b + (b.b - a.b) * t + 0.5)};
}

struct Canvas {
  BMPW_PICTURE p;
  Canvas(int w, int h) {
    p.width = w;
    p.height = h;
    p.rgb.assign(size_t(w) * h * 3, 0);
  }
  void plot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    uint8_t* d = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    d[0] = uint8_t(c.r), d[1] = uint8_t(c.g), d[2] = uint8_t(c.b);
  }
  // Unlike plot this has no bounds check, so the caller must stay inside the picture; disc clamps
  // its loops for that reason.
  Rgb at(int x, int y) const {
    const uint8_t* d = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    return {d[0], d[1], d[2]};
  }
  void rect(int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) plot(x, y, c);
  }
  void vertical_gradient(int y0, int y1, Rgb top, Rgb bottom) {
    for (int y = y0; y < y1; ++y) {
      // Dividing by one less than the row count makes the last row exactly the bottom colour: for
      // rows 0 to 199, row 199 gives 199 / 199 = 1. A single row divides by 1 and takes the top
      // colour.
      Rgb c = mix(top, bottom, double(y - y0) / (y1 - y0 > 1 ? y1 - y0 - 1 : 1));
      for (int x = 0; x < p.width; ++x) plot(x, y, c);
    }
  }
  // A disc blended over the picture by coverage, with a soft glow around it.
  void disc(double cx, double cy, double radius, double glow, Rgb c) {
    const double reach = radius + glow + 1;
    const int y0 = std::max(0, int(cy - reach)), y1 = std::min(p.height, int(cy + reach) + 1);
    const int x0 = std::max(0, int(cx - reach)), x1 = std::min(p.width, int(cx + reach) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        double d = std::hypot(x - cx, y - cy);
        // Full colour inside the radius, then half strength at the rim falling in a straight line
        // to nothing. With radius 34 and glow 60, a distance of 64 gives 0.5 * (1 - 30 / 60) =
        // 0.25. A glow of 0 never reaches the division.
        double t = d <= radius ? 1.0 : d < radius + glow ? 0.5 * (1.0 - (d - radius) / glow) : 0.0;
        if (t > 0) plot(x, y, mix(at(x, y), c, t));
      }
  }
  // A filled polygon (even-odd rule, sampled at pixel centres).
  void polygon(const std::vector<double>& xy, Rgb c) {
    const size_t n = xy.size() / 2;
    for (int y = 0; y < p.height; ++y) {
      double sy = y + 0.5;
      std::vector<double> cuts;
      for (size_t i = 0; i < n; ++i) {
        double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
        // An edge counts only when its ends lie on different sides of the sample row, an end
        // exactly on the row belonging to one side. So a shared corner is not counted twice
        // wrongly, the cuts come in pairs, and a level edge never divides by zero.
        if ((y0 <= sy) != (y1 <= sy)) cuts.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
      }
      std::sort(cuts.begin(), cuts.end());
      // Fills pixels whose centre lies from the left cut up to, but not including, the right one.
      // Cuts at 2.3 and 5.5 fill x = 2 to 4, as the centre of pixel 5 is exactly 5.5.
      for (size_t i = 0; i + 1 < cuts.size(); i += 2)
        for (int x = int(std::ceil(cuts[i] - 0.5)); x + 0.5 < cuts[i + 1]; ++x) plot(x, y, c);
    }
  }
};

// The letters the pictures use, 5 x 7 cells each.
struct Glyph {
  char letter;
  const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
};

// Width in pixels of text drawn at scale (one cell of spacing between letters).
int text_width(const char* text, int scale) { return int(std::strlen(text)) * 6 * scale - scale; }

// The point (x, y) is the top left corner of the first letter. A character without a glyph, such
// as the space, draws nothing but still moves on by six cells; a new text may need new glyphs.
void draw_text(Canvas* c, const char* text, int x, int y, int scale, Rgb colour) {
  for (; *text; ++text, x += 6 * scale) {
    for (const Glyph& g : kGlyphs) {
      if (g.letter != *text) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g.rows[row][col] == '#') c->rect(x + col * scale, y + row * scale, scale, scale, colour);
    }
  }
}

// The jet from above, nose along +x, in units of its length / 220.
const double kJet[] = {120,  0,   70,   -7,  20,   -10, 8,    -22,  -4,  -24,  4,   -12,  -40, -12,  -72,
                       -70,  -86, -70,  -72, -12,  -90, -9,   -110, -34, -118, -34, -108, -7,  -112, -4,
                       -112, 4,   -108, 7,   -118, 34,  -110, 34,   -90, 9,    -72, 12,   -86, 70,   -72,
                       70,   -40, 12,   4,   12,   -4,  24,   8,    22,  20,   10,  70,   7};

// Turns each point about the origin, then scales and shifts it. As y grows downwards, -90 degrees
// takes the nose from (120, 0) to (0, -120), pointing up the screen.
std::vector<double> jet_at(double cx, double cy, double scale, double degrees) {
  const double a = degrees * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
  std::vector<double> xy;
  for (size_t i = 0; i < sizeof kJet / sizeof kJet[0]; i += 2) {
    xy.push_back(cx + (kJet[i] * ca - kJet[i + 1] * sa) * scale);
    xy.push_back(cy + (kJet[i] * sa + kJet[i + 1] * ca) * scale);
  }
  return xy;
}

}  // namespace

BMPW_PICTURE art_DuskSky() {
  Canvas c(640, 480);
  const int horizon = 330;
  c.vertical_gradient(0, 200, {8, 14, 48}, {48, 70, 140});
  // Starts with the colour the upper gradient ended on, so no seam shows at row 200.
  c.vertical_gradient(200, horizon, {48, 70, 140}, {245, 150, 80});
  // The sun goes in before the hills so that they hide its lower part.
  c.disc(470, 300, 34, 60, {255, 226, 160});
  // Two ranges of hills, the far one lighter.
  std::vector<double> far = {0,   480, 0,   318, 90,  300, 170, 316, 260, 292,
                             360, 314, 450, 296, 540, 318, 640, 304, 640, 480};
  // The far outline never dips below row 318, so it also covers the rows from 330 on that the sky
  // gradients left black.
  c.polygon(far, {70, 50, 80});
  std::vector<double> near = {0, 480, 0, 344, 120, 326, 230, 348, 330, 332, 430, 352, 560, 330, 640, 342, 640, 480};
  c.polygon(near, {34, 24, 44});
  c.vertical_gradient(360, 480, {30, 22, 40}, {12, 10, 18});
  return c.p;
}

void art_DrawJet(BMPW_PICTURE* picture, double cx, double cy, double scale, double degrees, int trail) {
  Canvas c(0, 0);
  c.p = std::move(*picture);
  // A faint trail behind the jet, nearest puff first, laid out for the climb of the splash.
  const double k = scale / 1.35;
  // Puffs step 11 left and 4 down at the splash's scale, whatever the value of degrees; only their
  // spacing follows scale, not their size. They come before the jet so that its silhouette covers
  // the nearest ones.
  for (int i = 0; i < trail; ++i)
    c.disc(cx - (110 + i * 11.0) * k, cy + (46 + i * 4.0) * k, 3.0 + i * 0.4, 2, {200, 190, 210});
  c.polygon(jet_at(cx, cy, scale, degrees), {14, 16, 26});
  *picture = std::move(c.p);
}

void art_DrawTitle(BMPW_PICTURE* picture) {
  Canvas c(0, 0);
  c.p = std::move(*picture);
  const char* title = "ZEPHR CORVEX";
  // Twelve characters at scale 6 are 12 * 36 - 6 = 426 pixels wide, so x is 107. The centring
  // assumes a picture 640 wide.
  const int scale = 6, x = (640 - text_width(title, scale)) / 2;
  // The dark copy, three pixels right and down, must come first to show as a shadow under the
  // bright one.
  draw_text(&c, title, x + 3, 393, scale, {10, 8, 16});
  draw_text(&c, title, x, 390, scale, {250, 214, 120});
  *picture = std::move(c.p);
}

BMPW_PICTURE art_Splash() {
  BMPW_PICTURE p = art_DuskSky();
  art_DrawJet(&p, 300, 200, 1.35, -20, 14);
  art_DrawTitle(&p);
  return p;
}

BMPW_PICTURE art_MakerLogo() {
  Canvas c(128, 28);
  c.rect(0, 0, 128, 28, {200, 170, 90});
  c.rect(2, 2, 124, 24, {20, 24, 40});
  const char* name = "QUILLMARK";
  // Nine letters at scale 2 take 106 pixels, leaving 11 on each side; their height of 14 leaves 7
  // above and below.
  draw_text(&c, name, (128 - text_width(name, 2)) / 2, 7, 2, {230, 220, 200});
  return c.p;
}

BMPW_PICTURE art_ProductLogo() {
  Canvas c(160, 48);
  c.polygon(jet_at(36, 25, 0.22, -15), {190, 200, 215});
  // The name is 87 pixels wide and ends at 159, just inside the 160 of the plate, so a longer name
  // would be cut.
  draw_text(&c, "ZEPHR", 72, 14, 3, {250, 214, 120});
  return c.p;
}

namespace {
// Brightest first: the HUD's colour is index 16 plus its brightness level (0 brightest, 6 darkest).
const uint8_t kHudGreens[7][3] = {{187, 255, 187}, {127, 255, 127}, {63, 255, 63}, {31, 191, 31},
                                  {7, 127, 7},     {0, 63, 0},      {0, 0, 0}};
}  // namespace

void art_DefaultPalette(uint8_t* p) {
  std::memset(p, 0, 768);
  // Index 1 + 36r + 6g + b, each digit 0 to 5 and worth 51. Index 100 has i = 99, digits 2, 4 and
  // 3, and so the colour (102, 204, 153).
  for (int i = 0; i < 216; ++i) {
    p[(i + 1) * 3] = uint8_t((i / 36) * 51);
    p[(i + 1) * 3 + 1] = uint8_t((i / 6 % 6) * 51);
    p[(i + 1) * 3 + 2] = uint8_t((i % 6) * 51);
  }
  // Dividing by 22 puts the two end colours exactly at indices 217 and 239.
  for (int i = 0; i < 23; ++i) {
    Rgb s = mix({20, 40, 110}, {200, 220, 250}, i / 22.0);
    p[(217 + i) * 3] = uint8_t(s.r), p[(217 + i) * 3 + 1] = uint8_t(s.g), p[(217 + i) * 3 + 2] = uint8_t(s.b);
  }
  for (int i = 0; i < 16; ++i) std::memset(p + (240 + i) * 3, i * 17, 3);
  // The HUD's greens, which the level's fixed interface colours name by index.
  for (int i = 0; i < 7; ++i) std::memcpy(p + (16 + i) * 3, kHudGreens[i], 3);
}

std::vector<uint8_t> art_DefaultPalettePicture(int32_t* width, int32_t* height) {
  const int w = 64, h = 64;
  std::vector<uint8_t> pixels(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The frame is tested first and wins over the swatches. Inside it, x / 4 spreads the sixteen
      // greys 240 to 255 across the width, and (x - 4) / 8 gives seven greens, 16 to 22.
      // Everything else stays index 0.
      bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (frame)
        pixels[size_t(y) * w + x] = 255;
      else if (y >= 24 && y < 40 && x >= 0)
        pixels[size_t(y) * w + x] = uint8_t(240 + x / 4);
      else if (y >= 44 && y < 52 && x >= 4 && x < 60)
        pixels[size_t(y) * w + x] = uint8_t(16 + (x - 4) / 8);  // the HUD's greens, kept by the tint
    }
  *width = w;
  *height = h;
  return pixels;
}
