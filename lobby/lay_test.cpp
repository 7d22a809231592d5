// Layout: display lists of small pages with the fixed-metrics font, the page values, the capacities, and painted
// pixels.
#include "lobby/lay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "lobby/form.h"
#include "lobby/nav.h"
#include "lobby/pic.h"

namespace {

// Every glyph of the test font is 8 pixels wide (9 when bold) and as high as the font's size.
constexpr int32_t GLYPH = 8;

// Puts each test on an emptied page buffer with fixed glyph widths, so the expected positions can
// be worked out by hand: a regular run is 8 pixels a character wide, a bold one 9, and the default
// 12-point line is 16 high.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desk_FontUseFixed(GLYPH);
    nav_Reset();
    pic_Reset();
  }
  void TearDown() override {
    form_BeginPage(nullptr);
    pic_Reset();
    desk_FontUseFixed(0);
  }
  // Places the markup straight into the page buffer instead of navigating, so the bases and the
  // status text stay as they were. The markup must fit in NAV_PAGE_CAPACITY bytes.
  static void lay_out(const std::string& html) {
    std::memcpy(nav_Page(), html.data(), html.size());
    // The copy brings no terminator; this call writes the 0 after the last byte and so cuts off
    // what a longer earlier page left behind it.
    nav_SetPageLength(static_cast<int32_t>(html.size()));
    lay_LayoutPage();
  }
  // The runs as "text@x,y wWIDTH" joined by " | ".
  static std::string runs() {
    std::string out;
    for (int32_t i = 0; i < lay_Page()->run_count; ++i) {
      const LAY_TEXT_RUN* r = lay_Run(i);
      if (!out.empty()) out += " | ";
      out += std::string(r->text) + "@" + std::to_string(r->x) + "," + std::to_string(r->y) + " w" +
             std::to_string(r->width);
    }
    return out;
  }
};

TEST_F(LayoutTest, TheTitleNamesThePageInTheFrameTitle) {
  lay_out("<TITLE>Lobby</TITLE>Hello");
  EXPECT_STREQ(lay_Page()->title, "Orbisnet 2.16 - [Lobby]");
  EXPECT_EQ(runs(), "Hello@0,0 w40") << "the title's text is no run";
  lay_out("Hello");
  EXPECT_STREQ(lay_Page()->title, "Orbisnet 2.16 - []");
  // The lead up to the bracket takes 17 characters and the closing bracket one, so 281 of the 400
  // letters fit into the 299. The name is cut, not the bracket.
  lay_out("<TITLE>" + std::string(400, 'T') + "</TITLE>");
  EXPECT_EQ(std::strlen(lay_Page()->title), sizeof(lay_Page()->title) - 1);
  EXPECT_EQ(lay_Page()->title[sizeof(lay_Page()->title) - 2], ']');
}

// A signed size moves from the default index 2 and a plain one counts from 1; both are then held
// to 0-5. So "+10" gives 12, held to 5, "4" gives 3, and "0" gives -1, held to 0.
TEST_F(LayoutTest, FontSizesMoveTheIndexWithinTheTable) {
  struct Case {
    const char* size;
    int32_t index, tenths;
  } cases[] = {{"+10", 5, 240}, {"-9", 0, 80},  {"4", 3, 140}, {"0", 0, 80},
               {"+1", 3, 140},  {"-1", 1, 100}, {"7", 5, 240}};
  for (const Case& c : cases) {
    lay_out(std::string("<FONT SIZE=\"") + c.size + "\">x</FONT>after");
    ASSERT_EQ(lay_Page()->run_count, 2) << c.size;
    EXPECT_EQ(lay_Run(0)->font.index, c.index) << c.size;
    EXPECT_EQ(lay_Run(0)->font.size, c.tenths) << c.size;
    // Tenths of a point become tenths of a pixel at 96 dpi and are rounded half up: 140 gives 186,
    // so 19 pixels; 100 gives 133, so 13.
    EXPECT_EQ(lay_Run(0)->height, 96 * c.tenths / 72 / 10 + ((96 * c.tenths / 72) % 10 >= 5)) << c.size;
    EXPECT_EQ(lay_Run(1)->font.size, 120) << "closing FONT pops back to the default";
  }
}

TEST_F(LayoutTest, AMetaRefreshIsArmedByItsOwnPageOnly) {
  // The clock is read on both sides of the layout, so the test holds even if a second passes in
  // between.
  int64_t before = std::time(nullptr);
  lay_out("<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5\" URL=\"next.htm\">Wait");
  int64_t after = std::time(nullptr);
  EXPECT_STREQ(lay_Page()->refresh_url, "next.htm");
  EXPECT_GE(lay_Page()->refresh_time, before + 5);
  EXPECT_LE(lay_Page()->refresh_time, after + 5);
  // This also shows that the time armed by the page before does not survive a new layout.
  lay_out("<META CONTENT=\"5\" URL=\"next.htm\">No mark");
  EXPECT_EQ(lay_Page()->refresh_time, LAY_NEVER) << "CONTENT before any HTTP-EQUIV asks nothing";
}

TEST_F(LayoutTest, PenBreaksAndPendingSpace) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      {"<P>top", "top@0,0 w24"},
      {"one<P>two", "one@0,0 w24 | two@0,32 w24"},
      {"one<BR>two", "one@0,0 w24 | two@0,16 w24"},
      {"one</P>two", "one@0,0 w24 | two@0,32 w24"},
      {"ab<B>cd</B>", "ab@0,0 w16 | cd@16,0 w18"},
      {"   <BR>x", "x@0,16 w8"},
      // The heading's pending space waits at y 0 and falls on the next line, after two breaks.
      {"<H1>Big</H1>small", "Big@0,0 w27 | small@0,80 w40"},
      {"x<FONT SIZE=7>y</FONT><BR>z", "x@0,0 w8 | y@8,0 w8 | z@0,32 w8"},
  };
  // A paragraph break moves down two lines of 16, but not at the top of the page. A line is as
  // high as its tallest run: the size 7 letter is 32 high, so the text after the break starts at
  // 32.
  for (const Case& c : cases) {
    lay_out(c.html);
    EXPECT_EQ(runs(), c.runs) << c.html;
  }
}

TEST_F(LayoutTest, CentredWordsShareOneLineWidth) {
  lay_out("<CENTER>ab<B>cd</B></CENTER>left");
  ASSERT_EQ(lay_Page()->run_count, 3);
  EXPECT_EQ(lay_Run(0)->centred, 1);
  EXPECT_EQ(lay_Run(1)->centred, 1);
  // Both runs carry the sum of their widths, 16 for the regular word and 18 for the bold one, so
  // painting moves them by the same amount and they stay side by side.
  EXPECT_EQ(lay_Run(0)->line_width, 34);
  EXPECT_EQ(lay_Run(1)->line_width, 34);
  EXPECT_EQ(lay_Run(0)->table, LAY_LINE_SETTLED);
  EXPECT_EQ(lay_Run(2)->centred, 0);
  EXPECT_EQ(lay_Run(2)->y, 16) << "closing CENTER breaks the line";
}

TEST_F(LayoutTest, AnImageAfterAParagraphIsPrecededByAtLeastALine) {
  DESK_SURFACE* mask = desk_SurfaceCreate(4, 10, 24);
  // Adding the image before the layout gives its size, 4 by 10, to the pass; the markup states
  // none.
  ASSERT_EQ(pic_CacheAdd(desk_SurfaceCreate(4, 10, 24), "ten.gif", mask), 0);
  lay_out("text<P><IMG SRC=\"ten.gif\">after<IMG ALT=\"no source\">");
  ASSERT_EQ(lay_Page()->image_count, 1) << "an image without a source is dropped";
  EXPECT_EQ(lay_Image(0)->y, 32) << "16 pixels after the first line's 16";
  EXPECT_EQ(lay_Image(0)->x, 0);
  // The text goes on to the right of the image, at its width of 4 and on the same y.
  EXPECT_EQ(runs(), "text@0,0 w32 | after@4,32 w40");
  // The last line starts at 32 and its 16-pixel text is higher than the 10-pixel image, which
  // makes 48.
  EXPECT_EQ(lay_Page()->document_height, 48);
}

TEST_F(LayoutTest, ImagesGetTheAreasOfTheirMap) {
  ASSERT_EQ(pic_CacheAdd(desk_SurfaceCreate(20, 20, 24), "map.gif", desk_SurfaceCreate(20, 20, 24)), 0);
  lay_out(
      "<MAP NAME=\"nav\"><AREA COORDS=\"0,0,9,9\" HREF=\"a.htm\"><AREA COORDS=\"1,2,3,4\"></MAP>"
      "<MAP NAME=\"other\"><AREA COORDS=\"5,5,6,6\" HREF=\"b.htm\"></MAP>"
      "<IMG SRC=\"map.gif\" USEMAP=\"#nav\"><IMG SRC=\"map.gif\" USEMAP=\"#NAV\">");
  ASSERT_EQ(lay_Page()->image_count, 2);
  ASSERT_EQ(lay_Image(0)->area_count, 1) << "an area without HREF is not kept";
  EXPECT_STREQ(lay_Image(0)->areas[0].link, "a.htm");
  EXPECT_EQ(lay_Image(0)->areas[0].right, 9);
  EXPECT_EQ(lay_Image(1)->area_count, 0) << "map names compare exactly";
  EXPECT_EQ(lay_Image(1)->x, 20);
}

TEST_F(LayoutTest, TableColumnsStartFromTheirWidths) {
  lay_out(
      "<TABLE><TR><TH WIDTH=100>a</TH><TH WIDTH=-50>b</TH></TR>"
      "<TR><TD>c</TD><TD>d<B>e</B></TD></TR></TABLE>after");
  // The second column starts at 2 + 100, and the second row takes over the columns of the first
  // without widths of its own. The bold letter follows its neighbour at 102 + 8.
  EXPECT_EQ(runs(), "a@2,0 w8 | b@102,0 w8 | c@2,16 w8 | d@102,16 w8 | e@110,16 w9 | after@0,32 w40");
  EXPECT_EQ(lay_Run(1)->table, 0);
  // The negative width counts by its size: 100 + 50, and the 2 pixels before the first column.
  EXPECT_EQ(lay_Run(1)->line_width, 152) << "a table's runs centre on its width";
  EXPECT_EQ(lay_Run(5)->table, LAY_LINE_SETTLED);
}

TEST_F(LayoutTest, ColoursOfTheBodyLinksAndFonts) {
  lay_out(
      "<BODY BGCOLOR=\"#336699\" TEXT=\"102030\">plain<A HREF=\"go.htm\">link</A>"
      "<FONT COLOR=\"#00FF00\">green</FONT>");
  EXPECT_EQ(lay_Page()->page_colour, 0x996633u);
  ASSERT_EQ(lay_Page()->run_count, 3);
  // The colour is read with or without a leading "#", and its red and blue bytes change places.
  EXPECT_EQ(lay_Run(0)->font.colour, 0x302010);
  EXPECT_STREQ(lay_Run(0)->link, "");
  EXPECT_EQ(lay_Run(1)->font.colour, 0xFF0000);
  EXPECT_EQ(lay_Run(1)->font.style & DESK_UNDERLINE, DESK_UNDERLINE);
  EXPECT_STREQ(lay_Run(1)->link, "go.htm");
  EXPECT_EQ(lay_Run(2)->font.colour, 0x00FF00);
  EXPECT_EQ(lay_Run(2)->font.style & DESK_UNDERLINE, 0);
  // The top byte, 0x12, is dropped.
  EXPECT_EQ(lay_RgbToColorref(0x12345678), 0x785634u);
  lay_out("again");
  EXPECT_EQ(lay_Page()->page_colour, 0xFFFFFFu) << "every layout starts from white";
}

TEST_F(LayoutTest, CapacitiesAreKeptWithoutWritingPastThem) {
  std::string many;
  // The break after each word keeps the words from joining into one run, so each asks for a slot
  // of its own.
  for (int32_t i = 0; i < LAY_MAX_RUNS + 5; ++i) many += "w" + std::to_string(i) + "<BR>";
  lay_out(many);
  EXPECT_EQ(lay_Page()->run_count, LAY_MAX_RUNS);
  EXPECT_STREQ(lay_Run(LAY_MAX_RUNS - 1)->text, ("w" + std::to_string(LAY_MAX_RUNS + 4)).c_str())
      << "the last run is reused";

  std::string fonts;
  // These tags are never closed, so the font stack is pushed past its 256 entries; the text after
  // them must still be bold, 9 pixels a letter.
  for (int32_t i = 0; i < LAY_FONT_STACK + 40; ++i) fonts += "<B>";
  lay_out(fonts + std::string(600, 'x'));
  ASSERT_EQ(lay_Page()->run_count, 1);
  EXPECT_EQ(std::strlen(lay_Run(0)->text), 511u);
  EXPECT_EQ(lay_Run(0)->width, 511 * (GLYPH + 1)) << "measured as cut";

  std::string columns = "<TABLE><TR>";
  // The empty cells overrun the column list without making a run, so the run count below is that
  // of the small tables alone.
  for (int32_t i = 0; i < LAY_MAX_COLUMNS + 10; ++i) columns += "<TH WIDTH=1></TH>";
  std::string tables;
  for (int32_t i = 0; i < LAY_MAX_TABLES + 3; ++i) tables += "<TABLE><TR><TH WIDTH=5>t</TH></TR></TABLE>";
  lay_out(columns + "</TR></TABLE>" + tables);
  EXPECT_EQ(lay_Page()->run_count, LAY_MAX_TABLES + 3);
  // The wide table takes the first of the 32 entries, so the list is full after 31 small ones and
  // the last small table, the 36th in all, has no entry.
  EXPECT_EQ(lay_Run(LAY_MAX_TABLES + 2)->line_width, 0) << "a table past the list has no width";

  std::string areas = "<MAP NAME=m>";
  for (int32_t i = 0; i < LAY_MAX_AREAS + 4; ++i) areas += "<AREA COORDS=\"0,0,1,1\" HREF=x>";
  std::string images;
  for (int32_t i = 0; i < LAY_MAX_IMAGES + 4; ++i) images += "<IMG SRC=one.gif USEMAP=#m>";
  ASSERT_EQ(pic_CacheAdd(desk_SurfaceCreate(1, 1, 24), "one.gif", desk_SurfaceCreate(1, 1, 24)), 0);
  lay_out(areas + "</MAP>" + images);
  EXPECT_EQ(lay_Page()->image_count, LAY_MAX_IMAGES);
  EXPECT_EQ(lay_Image(0)->area_count, LAY_MAX_AREAS);
}

TEST_F(LayoutTest, PaintingFillsThePageAndCentresItsLines) {
  lay_out("<BODY BGCOLOR=\"#336699\"><CENTER>ab</CENTER><A HREF=x>c</A>");
  DESK_SURFACE* s = desk_SurfaceCreate(100, 40, 32);
  ASSERT_NE(s, nullptr);
  lay_Paint(s, 0, 0);
  // The far corner lies outside both lines of text, so it shows that the page colour fills the
  // whole target.
  EXPECT_EQ(desk_GetPixel(s, 99, 39), 0x996633u);
  // "ab" is 16 wide: moved right by 50 - 8.
  EXPECT_EQ(desk_GetPixel(s, 41, 5), 0x996633u);
  EXPECT_EQ(desk_GetPixel(s, 42, 5), 0u);
  EXPECT_EQ(desk_GetPixel(s, 49, 5), 0x996633u) << "the cells of the test font leave a column free";
  // Closing CENTER puts the link on the second line, y 16 to 31, at the left edge.
  EXPECT_EQ(desk_GetPixel(s, 2, 20), 0xFF0000u) << "the link's colour";
  // The same committed page is painted again without a new layout; what was at y 20 now appears at
  // 4.
  lay_Paint(s, 0, 16);
  EXPECT_EQ(desk_GetPixel(s, 2, 4), 0xFF0000u) << "scrolled by 16";
  desk_SurfaceFree(s);
}

}  // namespace
