// The demo's cockpit art: the instrument faces embedded in the day and night cockpits, the gauge pictures and shade
// maps as loose pictures, and the glass's reflection.
#include "tools/content_cockpit.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "tools/content_art.h"
#include "tools/pak_writer.h"

namespace {

// Colours of the demo palette: the 6 x 6 x 6 cube from index 1 and the greys from 240.
uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(1 + r * 36 + g * 6 + b); }
// Levels run from 0 to 15, giving 240 to 255. A level of 16 would wrap in the byte and come back
// as index 0.
uint8_t grey(int level) { return static_cast<uint8_t>(240 + level); }

// A picture of one palette index per pixel, stored row by row from the top with no padding. The
// shapes all end in put, so its bounds test is the one place where drawing is clipped.
struct Canvas {
  int32_t w, h;
  std::vector<uint8_t> px;
  Canvas(int32_t width, int32_t height, uint8_t fill) : w(width), h(height), px(size_t(width) * height, fill) {}
  void put(int32_t x, int32_t y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  // Both corners are included, so rect(0, 0, w - 1, 1, c) paints two full rows. Corners given in
  // reverse order paint nothing.
  void rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) put(x, y, c);
  }
  void line(double x0, double y0, double x1, double y1, uint8_t c) {
    // Taking the longer axis plus one keeps every step under a pixel, so the line has no gaps. It
    // also keeps n at 1 or more, so a line of zero length draws its point instead of dividing by
    // zero.
    const int32_t n = static_cast<int32_t>(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int32_t i = 0; i <= n; ++i)
      put(static_cast<int32_t>(std::lround(x0 + (x1 - x0) * i / n)),
          static_cast<int32_t>(std::lround(y0 + (y1 - y0) * i / n)), c);
  }
  // Tests every pixel of the canvas against the circle. The centre may lie between pixels, which
  // is how a disc is centred on a picture of even width.
  void disc(double cx, double cy, double r, uint8_t c) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) put(x, y, c);
  }
  // A mark at a turn of 1/512 units, clockwise from up, between two radii.
  void tick(double cx, double cy, double turn512, double r0, double r1, uint8_t c) {
    const double a = turn512 * 2 * M_PI / 512;
    // Rows count downwards, so the cosine is subtracted to make turn 0 point up. A turn of 128
    // gives sine 1 and cosine 0, which points right. Turns above 512 simply go round again.
    line(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * r1, cy - std::cos(a) * r1, c);
  }
};

struct Look {
  uint8_t frame, face, marks, accent;
};
Look look(bool night) {
  return night ? Look{grey(2), cube(0, 0, 1), cube(0, 5, 3), cube(1, 3, 5)}
               : Look{grey(4), grey(2), grey(15), cube(5, 3, 0)};
}

// A round instrument: the face (never colour 0, so a restore covers every needle) with marks at the turns.
Canvas dial(int32_t w, int32_t h, double cx, double cy, double r, const std::vector<double>& marks, bool night) {
  const Look l = look(night);
  Canvas c(w, h, l.frame);
  // The accent disc is two pixels larger than the face painted over it, and what remains visible
  // is the rim. The marks and the hub must follow the face or it would cover them.
  c.disc(cx, cy, r + 2, l.accent);
  c.disc(cx, cy, r, l.face);
  for (size_t i = 0; i < marks.size(); ++i) c.tick(cx, cy, marks[i], r * 0.72, r - 1, l.marks);
  c.disc(cx, cy, 2, l.marks);
  return c;
}

// The end of the range is not added. Ten marks of 51.2 stop at 460.8, because the next would be
// 512, the same place as 0.
std::vector<double> even_marks(int32_t count, double first, double step) {
  std::vector<double> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(first + step * i);
  return out;
}

// A face-coloured rectangle with a frame two pixels wide on each side.
Canvas plain(int32_t w, int32_t h, bool night) {
  const Look l = look(night);
  Canvas c(w, h, l.face);
  c.rect(0, 0, w - 1, 1, l.frame), c.rect(0, h - 2, w - 1, h - 1, l.frame);
  c.rect(0, 0, 1, h - 1, l.frame), c.rect(w - 2, 0, w - 1, h - 1, l.frame);
  return c;
}

// Paints one panel's face, and the canvas size chosen here becomes the size of the embedded
// picture. Panels with no case of their own, such as 1 and 21, get the plain framed square.
Canvas panel_picture(int32_t panel, bool night) {
  const Look l = look(night);
  switch (panel) {
    case 2: {
      Canvas c(256, 256, 27);
      return c;
    }
    case 5: {  // Mach to 2.8
      std::vector<double> marks;
      // The step is added up in floating point, so the bound lies a little above 2.8 to let the
      // last mark in, and fmin brings it back to 2.8. That mark falls at about 488.7 of 512 units.
      for (double m = 0; m <= 2.81; m += 0.4) marks.push_back(std::fmin(m, 2.8) * 174.54857);
      marks.push_back(2.8 * 174.54857);
      return dial(128, 128, 62, 65, 44, marks, night);
    }
    case 6:  // a turn per 1000 m
      return dial(128, 128, 66, 57, 42, even_marks(10, 0, 51.2), night);
    case 7:  // 0, 20, 100 and 1000 m
      return dial(128, 128, 63, 59, 43, {25.6, 51.2, 256, 486.4}, night);
    case 8: {
      std::vector<double> marks;
      // The values are 16.16 fixed point, and dividing by 65536 gives turn units. The first mark
      // is at about 66.8 and each next one 44.8 further. The last reaches about 559.6, which is
      // 47.6 on the second time round.
      for (int32_t i = 0; i <= 11; ++i) marks.push_back((4380648.0 + i * 0.1 * 29359668.0) / 65536.0);
      return dial(128, 128, 62, 65, 37, marks, night);
    }
    case 9:
    case 10: {
      Canvas c = plain(panel == 9 ? 128 : 64, 64, night);
      // The two panels share the dial and its scale and differ in picture width and centre.
      const double cx = panel == 9 ? 85 : 31, cy = panel == 9 ? 29 : 30;
      c.disc(cx, cy, 24, l.accent);
      c.disc(cx, cy, 22, l.face);
      // The twelve marks start at about 256, straight down, and advance by about 34.9 units. The
      // last is at about 640, equal to 128, so the scale covers three quarters of a turn clockwise
      // and ends pointing right.
      for (int32_t i = 0; i <= 11; ++i)
        c.tick(cx, cy, (16776953.0 + i * 100 * 0.0009090909 * 25165430.0) / 65536.0, 16, 21, l.marks);
      return c;
    }
    case 11: return dial(128, 128, 66, 65, 44, even_marks(10, 0, 51.2), night);
    case 12: {
      Canvas c = plain(128, 128, night);
      // Integer arithmetic gives 64 - 38 - 2 = 24, so this bar fills rows 24 and 25. In the next
      // one 1945 / 128 truncates to 15, which puts it on rows 49 and 50.
      c.rect(20, 8192 / 128 - 4864 / 128 - 2, 106, 8192 / 128 - 4864 / 128 - 1, l.marks);
      c.rect(20, 8192 / 128 - 4864 * 4 / 10 / 128, 106, 8192 / 128 - 4864 * 4 / 10 / 128 + 1, l.marks);
      return c;
    }
    case 13: return dial(128, 128, 63, 69, 42, {0, 85.332, 106.665, 192, 320, 405.3, 426.7}, night);
    case 15: {
      Canvas c = plain(64, 128, night);
      c.disc(32, 50, 24, l.accent);
      c.disc(32, 50, 22, l.face);
      return c;
    }
    case 16: return dial(128, 128, 61, 51, 38, even_marks(12, 0, 512.0 / 12), night);
    case 17: {
      Canvas c = plain(128, 128, night);
      // Each pair is the x and y of a box. The entries are signed bytes, so a coordinate above 127
      // does not fit.
      static const int8_t kLamps[16][2] = {{14, 7},  {14, 117}, {14, 47},  {14, 61}, {69, 61}, {69, 47},
                                           {14, 21}, {69, 21},  {14, 34},  {69, 34}, {14, 74}, {69, 74},
                                           {69, 90}, {69, 117}, {14, 103}, {14, 90}};
      // A box is 50 pixels wide and 12 high. For the lowest ones 117 + 10 = 127 is held to 126.
      for (const auto& p : kLamps) c.rect(p[0] - 1, p[1] - 1, p[0] + 48, std::min(p[1] + 10, 126), l.frame);
      return c;
    }
    case 18: {
      Canvas c = plain(128, 128, night);
      c.rect(58, 44, 61, 100, l.marks);
      return c;
    }
    case 20: {
      Canvas c = plain(256, 128, night);
      c.disc(202, 60, 30, l.accent);
      c.disc(202, 60, 28, l.face);
      // Painted after the discs because it overlaps them: the rim starts at row 30 and this box
      // reaches row 36.
      c.rect(196, 5, 229, 36, l.frame);
      return c;
    }
    case 14: {
      // One fill for day and night, in line with the table below, which gives panel 14 the same
      // name in both sets.
      Canvas c(256, 256, cube(0, 1, 0));
      return c;
    }
    default: return plain(128, 128, night);
  }
}

struct PanelArt {
  int32_t panel;
  const char* day;
  const char* night;
};
// Both the embedded pictures and the material names of the cockpit mesh are taken from this table,
// which keeps them in agreement. Its order is also the order of the embedded pictures. There is no
// row for panel 19.
const PanelArt kPanelArt[] = {
    {1, "ZPHG08.PCX", "ZPHG08N.PCX"},  {2, "ZPHG16.PCX", "ZPHG16N.PCX"},  {3, "ZPHG09.PCX", "ZPHG09N.PCX"},
    {4, "ZPHG14.PCX", "ZPHG14N.PCX"},  {5, "ZPHG19.PCX", "ZPHG19N.PCX"},  {6, "ZPHG06.PCX", "ZPHG06N.PCX"},
    {7, "ZPHG21.PCX", "ZPHG21N.PCX"},  {8, "ZPHG22.PCX", "ZPHG22N.PCX"},  {9, "ZPHG24.PCX", "ZPHG24N.PCX"},
    {10, "ZPHG25.PCX", "ZPHG25N.PCX"}, {11, "ZPHG05.PCX", "ZPHG05N.PCX"}, {12, "ZPHG28.PCX", "ZPHG28N.PCX"},
    {13, "ZPHG18.PCX", "ZPHG18N.PCX"}, {14, "ZEPHUD.PCX", "ZEPHUD.PCX"},  {15, "ZPHG29.PCX", "ZPHG29N.PCX"},
    {16, "ZPHG20.PCX", "ZPHG20N.PCX"}, {17, "ZPHG30.PCX", "ZPHG30N.PCX"}, {18, "ZPHG23.PCX", "ZPHG23N.PCX"},
    {20, "ZPHG01.PCX", "ZPHG01N.PCX"}, {21, "ZPHG07.PCX", "ZPHG07N.PCX"},
};

// Stores the default palette with the picture. The indices from cube and grey only mean the
// intended colours under that palette.
std::vector<uint8_t> pcx(const Canvas& c) {
  std::vector<uint8_t> palette(768);
  art_DefaultPalette(palette.data());
  return pakw_BuildPcx(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), c.px, palette);
}

// Gauge pictures.
Canvas pitch_strip() {
  Canvas c(32, 464, 0);
  for (int32_t y = 0; y < c.h; ++y) {
    // Row 399 is the horizon, and a full turn takes about 396 rows, so the horizon appears again
    // near the top. The four added turns keep the value positive below row 399, where fmod would
    // otherwise return a negative result: row 463 gives about 429, which is ground.
    double p = std::fmod((399 - y) / 0.7734496 + 512.0 * 4, 512.0);
    const uint8_t ground = cube(3, 2, 0), sky = cube(1, 2, 5);
    for (int32_t x = 0; x < 32; ++x) c.put(x, y, p < 256 ? sky : ground);
    // A line every ten degrees (512 / 36 units) and the horizon.
    if (std::fmod(p, 512.0 / 36) < 0.9) c.rect(p < 1 || p > 511 ? 0 : 9, y, p < 1 || p > 511 ? 31 : 22, y, grey(15));
  }
  return c;
}

Canvas ramp(int32_t w, int32_t h) {
  Canvas c(w, h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Both distances are fractions of the half size and stay below 1, so values stay above 145.
      // Taking the larger one makes the steps rectangular. In the 32 x 58 map the corners come to
      // 146 and the middle to 251.
      const double dx = std::fabs(x - (w - 1) / 2.0) / (w / 2.0), dy = std::fabs(y - (h - 1) / 2.0) / (h / 2.0);
      c.put(x, y, static_cast<uint8_t>(255 - 110 * std::fmax(dx, dy)));
    }
  return c;
}

Canvas wings() {
  Canvas c(128, 128, 0);
  c.rect(16, 38, 34, 40, cube(5, 5, 0));
  c.rect(44, 38, 62, 40, cube(5, 5, 0));
  c.rect(38, 37, 40, 41, cube(5, 5, 0));
  return c;
}

Canvas heading_card() {
  Canvas c(128, 128, 0);
  c.disc(49, 49, 34, grey(3));
  // Every ninth mark, a quarter turn apart, starts further in and is therefore longer. The red
  // north block goes on afterwards to cover part of the mark at the top.
  for (int32_t i = 0; i < 36; ++i) c.tick(49, 49, i * 512.0 / 36, i % 9 == 0 ? 22 : 28, 33, grey(15));
  c.rect(47, 17, 51, 22, cube(5, 0, 0));  // north
  return c;
}

Canvas compass_strip() {
  Canvas c(276, 22, grey(3));
  for (int32_t x = 0; x < 276; ++x) {
    // A full circle takes 192 columns, so the remaining 84 of the 276 repeat the beginning. A
    // window of 84 columns, the width of the ZPHCPMSK.PCX map, can start at any of the first 192
    // and stay inside the strip.
    const double deg = std::fmod(x / (0.3749824 * 512.0) * 360.0, 360.0);
    const double step = std::fmod(deg, 10.0);
    // A column covers about 1.875 degrees, and the limit of 1.9 is just above that, so no
    // ten-degree mark can fall between two columns. Marks at the quarter points start at row 2
    // instead of 10.
    if (step < 1.9) c.rect(x, std::fmod(deg, 90.0) < 1.9 ? 2 : 10, x, 19, grey(15));
  }
  return c;
}

// Sixteen cells of ten rows, each the size of the DAMMASK.PCX map. The small bars number the cells
// within each group of eight: cell 10 fills rows 100 to 109 and has three bars.
Canvas lamp_strip() {
  Canvas c(48, 160, 0);
  for (int32_t k = 0; k < 16; ++k) {
    c.rect(0, k * 10, 47, k * 10 + 9, k < 6 ? cube(5, 0, 0) : cube(5, 3, 0));
    for (int32_t b = 0; b <= k % 8; ++b) c.rect(4 + b * 5, k * 10 + 3, 6 + b * 5, k * 10 + 6, grey(15));
  }
  return c;
}

// Two equal blocks, one above the other. With 21 rows the first fills rows 0 to 20 and the second
// 21 to 41.
Canvas rows_lamp(int32_t w, int32_t rows, uint8_t first, uint8_t second) {
  Canvas c(w, rows * 2, 0);
  c.rect(0, 0, w - 1, rows - 1, first);
  c.rect(0, rows, w - 1, rows * 2 - 1, second);
  return c;
}

Canvas filled(int32_t w, int32_t h, uint8_t colour) { return Canvas(w, h, colour); }

}  // namespace

// Passes on the bare indices and sets no palette, unlike the loose pictures, which go through pcx.
std::vector<PAKW_PICTURE> content_CockpitPanelPictures(bool night) {
  std::vector<PAKW_PICTURE> out;
  for (const PanelArt& a : kPanelArt) {
    Canvas c = panel_picture(a.panel, night);
    PAKW_PICTURE p;
    p.name = night ? a.night : a.day;
    p.width = static_cast<uint32_t>(c.w);
    p.height = static_cast<uint32_t>(c.h);
    p.pixels = c.px;
    p.keep_flags = 0x04;
    out.push_back(p);
  }
  return out;
}

std::string content_CockpitPanelName(int32_t panel, bool night) {
  for (const PanelArt& a : kPanelArt)
    if (a.panel == panel) return night ? a.night : a.day;
  // Reached for a number with no table row, such as 19. A caller that uses the result as a
  // material name gets an empty one.
  return "";
}

std::vector<KVFW_ENTRY> content_CockpitGaugeArt() {
  std::vector<KVFW_ENTRY> out;
  Canvas ball(128, 128, 0);
  ball.disc(64, 64, 40, grey(6));
  out.push_back({"ZPHATBAL.PCX", pcx(ball)});
  out.push_back({"ZPHATSTP.PCX", pcx(pitch_strip())});
  out.push_back({"ZPHATWIS.PCX", pcx(wings())});
  out.push_back({"ZPHATSHD.PCX", pcx(ramp(32, 58))});
  out.push_back({"ZPHHSI.PCX", pcx(heading_card())});
  out.push_back({"ZPHHSIMK.PCX", pcx(ramp(72, 71))});
  out.push_back({"ZPHCPASS.PCX", pcx(compass_strip())});
  out.push_back({"ZPHCPMSK.PCX", pcx(ramp(84, 22))});
  Canvas master(28, 28, 0);
  // Column 13.5 is the exact middle of 28 columns, so the disc is symmetrical and leaves one
  // column free on each side.
  master.disc(13.5, 13.5, 13, cube(5, 0, 0));
  master.disc(13.5, 13.5, 8, cube(5, 2, 1));
  out.push_back({"WARNLITE.PCX", pcx(master)});
  out.push_back({"ZPHTWSL.PCX", pcx(filled(4, 4, cube(0, 5, 0)))});
  out.push_back({"DAMSTRIP.PCX", pcx(lamp_strip())});
  out.push_back({"GEARLITE.PCX", pcx(rows_lamp(36, 21, cube(5, 0, 0), cube(0, 5, 0)))});
  out.push_back({"FLAPLITE.PCX", pcx(rows_lamp(88, 8, cube(5, 0, 0), cube(5, 3, 0)))});
  out.push_back({"ELEVLITE.PCX", pcx(rows_lamp(84, 8, cube(5, 0, 0), cube(5, 3, 0)))});
  out.push_back({"DAMMASK.PCX", pcx(ramp(48, 10))});
  Canvas reflection(128, 128, cube(0, 1, 1));
  // Diagonals from the top edge to the left edge, so only the upper left half is striped. The
  // first has zero length and draws the corner pixel.
  for (int32_t i = 0; i < 128; i += 16) reflection.line(i, 0, 0, i, cube(1, 2, 2));
  out.push_back({"ZPH_REFL.PCX", pcx(reflection)});
  // The glass model's material refers to this picture by name, so the two spellings must match.
  out.push_back({"ZPHGLASB.PCX", pcx(filled(128, 128, cube(0, 1, 1)))});
  return out;
}
