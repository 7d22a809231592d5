// The 8 x 8 debug font: whole cells only, carriage returns, line feeds, outlines and depths.
#include "graphics/dbgdraw.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "shell/evp.h"

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

// A 64 x 32 viewport over its own buffer, made current.
struct DebugView {
  int32_t bytes;
  // Starts as zeros, so a nonzero pixel counts as ink; a test must therefore draw in a colour that
  // is nonzero at the view's depth.
  std::vector<uint8_t> buffer;
  _EVP* viewport;
  explicit DebugView(int32_t b) : bytes(b), buffer(64 * 32 * b, 0), viewport(evp_Create(64, 32, b, 64 * b)) {
    evp_AttachBuffer(viewport, buffer.data());
    evp_SetCurrent(viewport);
  }
  ~DebugView() {
    // The viewport is unset and destroyed here, before the members go, so it never refers to a
    // buffer already freed.
    evp_SetCurrent(nullptr);
    evp_Destroy(viewport);
  }
  uint32_t at(int32_t x, int32_t y) const {
    const uint8_t* p = &buffer[(y * 64 + x) * bytes];
    // A 16-bit pixel is put together from its low byte and then its high byte.
    return bytes == 1 ? *p : static_cast<uint32_t>(p[0] | p[1] << 8);
  }
  Pixels inked() const {
    Pixels out;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 64; ++x)
        if (at(x, y)) out.insert({x, y});
    return out;
  }
  // The ink of the glyph drawn alone at (x, y).
  static Pixels glyph(int32_t code, int32_t x, int32_t y) {
    // The temporary view takes over as the current viewport and leaves none current afterwards, so
    // call this before making the view under test or after drawing into it.
    DebugView v(1);
    dbgdraw_PutChar8(x, y, code);
    return v.inked();
  }
};

Pixels shifted(const Pixels& p, int32_t dx, int32_t dy) {
  Pixels out;
  for (auto [x, y] : p) out.insert({x + dx, y + dy});
  return out;
}

Pixels joined(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

TEST(DebugFont, OnlyWholeCellsInsideTheClipRectangleAreDrawn) {
  DebugView v(2);
  evp_SetClip(v.viewport, 0, 0, 40, 20);
  evp_SetCurrent(v.viewport);
  // A cell at 32 ends at 40, the clip limit, and is refused; one pixel further left it ends at 39
  // and is drawn.
  draw_DebugText(40 - 8, 2, "A", 0x1234);
  EXPECT_TRUE(v.inked().empty());
  draw_DebugText(40 - 9, 2, "A", 0x1234);
  EXPECT_FALSE(v.inked().empty());
  for (auto [x, y] : v.inked()) {
    EXPECT_GE(x, 31);
    EXPECT_LT(x, 39);
    EXPECT_EQ(v.at(x, y), 0x1234u);
  }
  DebugView cut(1);
  evp_SetClip(cut.viewport, 0, 0, 40, 20);
  evp_SetCurrent(cut.viewport);
  dbgdraw_Colour = 7;
  dbgdraw_PutString8(16, 2, "ABCDEFGH");  // the cells at 16 and 24 fit; the one at 32 would touch 40
  EXPECT_EQ(cut.inked(), joined(DebugView::glyph('A', 16, 2), DebugView::glyph('B', 24, 2)));
  EXPECT_EQ(cut.at(cut.inked().begin()->first, cut.inked().begin()->second), 7u);
  DebugView low(1);
  evp_SetClip(low.viewport, 0, 0, 63, 20);
  evp_SetCurrent(low.viewport);
  dbgdraw_PutChar8(4, 12, 'A');  // 12 + 8 touches the bottom limit
  dbgdraw_PutChar8(4, -1, 'A');
  EXPECT_TRUE(low.inked().empty());
}

TEST(DebugFont, CarriageReturnsLineFeedsAndCodesWithoutGlyphs) {
  Pixels a = DebugView::glyph('A', 4, 4), b = DebugView::glyph('B', 4, 4);
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  DebugView v(1);
  dbgdraw_Colour = 0x1FF;
  dbgdraw_PutString8(4, 4, "A\rB");
  EXPECT_EQ(v.inked(), joined(a, shifted(b, 0, 8)));
  EXPECT_EQ(v.at(a.begin()->first, a.begin()->second), 0xFFu);  // the low byte of the colour
  DebugView lf(1);
  // The literal is split after \x80 because B is a hexadecimal digit and would join the escape. A
  // stands at 4 and three inkless cells follow, so B lands at 4 + 4 x 8 = 36.
  dbgdraw_PutString8(4, 4,
                     "A\n \x80"
                     "B");  // line feed, blank and 0x80 advance without ink
  EXPECT_EQ(lf.inked(), joined(a, shifted(b, 32, 0)));
  DebugView none(1);
  // With no current viewport, drawing must leave the buffer untouched.
  evp_SetCurrent(nullptr);
  dbgdraw_PutString8(4, 4, "AB");
  EXPECT_TRUE(none.inked().empty());
}

TEST(DebugFont, EveryPrintableCodeHasItsOwnGlyph) {
  std::set<Pixels> shapes;
  for (int32_t code = 0x21; code <= 0x7F; ++code) {
    Pixels p = DebugView::glyph(code, 8, 8);
    EXPECT_FALSE(p.empty()) << code;
    for (auto [x, y] : p) {
      EXPECT_GE(x, 8);
      EXPECT_LT(x, 16);
      EXPECT_LT(y, 16);
    }
    shapes.insert(p);
  }
  // The set drops equal shapes, so 95 entries for the 95 codes 0x21 to 0x7F prove that no two
  // glyphs are the same.
  EXPECT_EQ(shapes.size(), 95u);
}

TEST(DebugFont, OutlinedTextIsOnePixelThickerInEachDirection) {
  Pixels a = DebugView::glyph('H', 10, 10);
  DebugView v(2);
  // Outline and text share one colour, so the ink must be the union of the glyph and its four
  // shifted copies.
  draw_DebugTextOutlined(10, 10, "H", 0x2222, 0x2222);
  Pixels expected;
  for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
    for (auto p : shifted(a, dx, dy)) expected.insert(p);
  EXPECT_EQ(v.inked(), expected);
  DebugView two(2);
  draw_DebugTextOutlined(10, 10, "H", 0x1111, 0x3333);
  // With two colours, each pixel of the glyph itself must show the text colour, which holds only
  // if the text is drawn after the outline.
  for (auto [x, y] : a) EXPECT_EQ(two.at(x, y), 0x3333u);
}
