// The demo's lobby pages: the start page's parts as the browser's tokenizer reads them, its links and emblem found
// on the disk, the builder's PCX files as ImageMagick reads them, and the table, type and form pages laid out.
#include "tools/content_lobby.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lobby/form.h"
#include "lobby/html.h"
#include "lobby/lay.h"
#include "lobby/nav.h"
#include "lobby/pic.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/testkit_dirs.h"
#include "tools/bmp_writer.h"
#include "tools/content_test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take every byte as it is, where >> would skip white space. A file that
  // cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The installation is made once and shared by the tests through folder_, while the browser's page
// and pictures are reset around each test so that none sees what another loaded.
class LobbyPages : public ::testing::Test {
 protected:
  // The tests open files by relative names such as "orbis.pcx" and ".", so they depend on the
  // installation being the current folder from here on.
  static void SetUpTestSuite() { folder_ = testkit_EnterDemoInstallation(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a missing installation is reported
    // once and not as a string of page errors.
    ASSERT_NE(folder_, nullptr);
    nav_Reset();
    pic_Reset();
    // Lets a test read plat_MsgBoxCount as the number of boxes it caused itself.
    plat_MsgBoxClearLog();
  }
  void TearDown() override {
    pic_Reset();
    nav_Reset();
  }
  static TestFolder* folder_;
};
TestFolder* LobbyPages::folder_ = nullptr;

TEST_F(LobbyPages, TheStartPageHasItsTitleTextCentredHeadingTwoLocalLinksAndAnImageUnderAGifName) {
  nav_Navigate("file://startup.htm", 0);
  ASSERT_GT(nav_PageLength(), 0);
  // Copied out of the browser because the loop over the links below navigates away and replaces
  // the page on view.
  const std::string page(nav_Page(), static_cast<size_t>(nav_PageLength()));
  std::string title, text;
  std::vector<std::string> links, images;
  bool in_title = false, heading_centred = false;
  // centred is the nesting depth of CENTER tags and not a flag; position is moved on by the
  // tokenizer with each call, and a null token ends the loop.
  int32_t centred = 0, position = 0;
  while (const HTML_TOKEN* t = html_NextToken(page.data(), static_cast<int32_t>(page.size()), &position)) {
    if (t->id == HTML_TITLE) in_title = t->open;
    if (t->id == HTML_CENTER) centred += t->open ? 1 : -1;
    if (t->id == HTML_H1 && t->open && centred > 0) heading_centred = true;
    // Text between the opening and closing TITLE tags goes to the title and the rest to the body
    // text; pieces are joined because a text may come as several tokens.
    if (t->id == HTML_TEXT) (in_title ? title : text) += t->text;
    for (int32_t i = 0; i < t->attribute_count; ++i) {
      if (t->id == HTML_A && std::string(t->attributes[i].name) == "HREF") links.push_back(t->attributes[i].value);
      if (t->id == HTML_IMG && std::string(t->attributes[i].name) == "SRC") images.push_back(t->attributes[i].value);
    }
  }
  EXPECT_EQ(title, "Orbisnet");
  EXPECT_TRUE(heading_centred);
  EXPECT_NE(text.find("Welcome"), std::string::npos) << text;
  ASSERT_EQ(links.size(), 2u);
  for (const std::string& link : links) {
    nav_Navigate(link.c_str(), 1);
    EXPECT_NE(std::string(nav_Page()).find("startup.htm"), std::string::npos) << link << " links back";
  }
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].find(".GIF"), std::string::npos);
  // The picture is found on the disk under its lower-case PCX name.
  EXPECT_TRUE(fs::exists("orbis.pcx"));
  // The name handed over is the page's own "pics/Orbis.GIF", so this covers the whole way from the
  // GIF name to the PCX file.
  int32_t index = pic_Load(images[0].c_str());
  ASSERT_GE(index, 0);
  EXPECT_EQ(pic_Entry(index)->picture->width, 64);
  // The mask is white where the picture has index 0 and black where it is drawn. The corner lies
  // outside the ring, while (32, 32) is the middle of the core with index 3.
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->mask, 0, 0), 0xFFFFFFu) << "the corner shows the page";
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->mask, 32, 32), 0u);
  EXPECT_EQ(plat_MsgBoxCount(), 0);
}

TEST_F(LobbyPages, ImageMagickReadsEveryPcxFileOfTheBuilderAsTheBrowserDecodesIt) {
  ASSERT_EQ(std::system("command -v mogrify >/dev/null 2>&1"), 0) << "ImageMagick is not installed";
  // Made before the conversion, which writes its results into this folder.
  fs::create_directories("ppm");
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator("."))
    if (e.path().extension() == ".pcx") files.push_back(e.path());
  // Guards against an empty list, with which the comparison below would pass without comparing
  // anything.
  ASSERT_GE(files.size(), 2u);
  std::string command = "mogrify -path ppm -format ppm";
  for (const fs::path& f : files) command += " " + f.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    const std::vector<uint8_t> pcx = read_bytes(f);
    DESK_SURFACE* mask = nullptr;
    // The picture and its mask are two surfaces, each with its own owner, so that an ASSERT
    // leaving the test early still frees both. The plain pointer mask stays usable for reading.
    std::unique_ptr<DESK_SURFACE, void (*)(DESK_SURFACE*)> picture(
        pic_ConvertPcx(pcx.data(), static_cast<int32_t>(pcx.size()), &mask), desk_SurfaceFree);
    std::unique_ptr<DESK_SURFACE, void (*)(DESK_SURFACE*)> kept_mask(mask, desk_SurfaceFree);
    ASSERT_TRUE(picture);
    std::ifstream in(fs::path("ppm") / f.filename().replace_extension(".ppm"), std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one white space character separates the maximum from the pixels in a P6 file, and >>
    // leaves it unread. Without this every colour byte would be shifted by one.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(maximum, 255);
    ASSERT_EQ(width, picture->width);
    ASSERT_EQ(height, picture->height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // Differences are counted so that a wrong decoder gives one failure for each file and not one
    // for each pixel.
    int32_t differing = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = &rgb[static_cast<size_t>(y * width + x) * 3];
        // Surface colours carry red in the low byte: the emblem's blue {30, 70, 160} becomes
        // 0xA0461E.
        uint32_t colour = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        // Index 0 is black in the picture whatever its palette colour; every other index is its colour.
        bool index0 = desk_GetPixel(mask, x, y) == 0xFFFFFF;
        if (!index0 && desk_GetPixel(picture.get(), x, y) != colour) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace

namespace {

// The page on view painted with its controls into a 640 x 480 picture, kept in the build folder.
BMPW_PICTURE screenshot(const char* name) {
  DESK_SURFACE* s = desk_SurfaceCreate(640, 480, 32);
  lay_Paint(s, 0, 0);
  // Drawn after the page so that the controls lie on top of it.
  desk_WidgetDrawAll(s, 0, 0);
  BMPW_PICTURE picture;
  picture.width = s->width;
  picture.height = s->height;
  for (int32_t y = 0; y < s->height; ++y) {
    for (int32_t x = 0; x < s->width; ++x) {
      uint32_t c = desk_GetPixel(s, x, y);
      // Takes red from the low byte first, which puts the bytes in the red, green, blue order that
      // inked reads back.
      picture.rgb.insert(picture.rgb.end(),
                         {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
  }
  desk_SurfaceFree(s);
  fs::create_directories(fs::path(ZPH_BINARY_DIR) / "lobby_screenshots");
  std::string error;
  EXPECT_TRUE(bmpw_Write((fs::path(ZPH_BINARY_DIR) / "lobby_screenshots" / name).string(), picture, &error)) << error;
  return picture;
}

// Pixels of the picture inside the rectangle that are not the colour.
int32_t inked(const BMPW_PICTURE& p, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
  int32_t count = 0;
  // The right and bottom edges are excluded and nothing is clipped, so callers must keep the
  // rectangle inside the picture.
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const uint8_t* px = &p.rgb[static_cast<size_t>((y * p.width + x) * 3)];
      // Here the colour is 0xRRGGBB, the reverse of a surface colour. The white used by the
      // callers is the same either way.
      if (((px[0] << 16) | (px[1] << 8) | px[2]) != static_cast<int32_t>(rgb)) ++count;
    }
  }
  return count;
}

// Finds the first run whose whole text matches, or null. The page must have been laid out, and a
// text split over several runs is not found.
const LAY_TEXT_RUN* run_of(const char* text) {
  for (int32_t i = 0; i < lay_Page()->run_count; ++i) {
    if (std::string(lay_Run(i)->text) == text) return lay_Run(i);
  }
  return nullptr;
}

// Types the text into the focused control, each key as the desktop would send it.
void type(const std::string& text) {
  for (char c : text) {
    // Small letters share the key of their capital, 'a' (97) giving 65, and '&' is the shifted 7
    // of a US keyboard. Other characters stand for their own key code, which holds for digits and
    // capitals.
    uint32_t vk = c >= 'a' && c <= 'z' ? static_cast<uint32_t>(c - 32) : (c == '&' ? '7' : static_cast<uint32_t>(c));
    desk_WidgetKeyEvent(vk, true, c);
    desk_WidgetKeyEvent(vk, false, 0);
  }
}

// form_SetPost takes a plain function without a context argument, so the captured request has to
// live outside the test.
std::string posted_body;
// Takes the place of the network: it records host, path and body joined by its own "?" and hands
// back an empty reply. The body is read by its length, not up to a zero byte.
int32_t keep_post(const char* host, const char* path, const char* body, int32_t length, char* buffer, int32_t* size,
                  PLAT_HWND) {
  posted_body = std::string(host) + path + "?" + std::string(body, static_cast<size_t>(length));
  buffer[0] = 0;
  *size = 0;
  return 0;
}

}  // namespace

TEST_F(LobbyPages, TheTablePageLaysItsColumnsOutInTheLiberationFace) {
  nav_Navigate("file://help.htm", 1);
  nav_Navigate("games.htm", 1);
  lay_LayoutPage();
  EXPECT_STREQ(lay_Page()->title, "Orbisnet 2.16 - [Orbisnet - Games]");
  const LAY_TEXT_RUN* raid = run_of("Night raid");
  const LAY_TEXT_RUN* pilots = run_of("6 of 8");
  const LAY_TEXT_RUN* map = run_of("Canyon");
  ASSERT_TRUE(raid && pilots && map);
  // The columns follow from the widths in the page: 2, then 2 + 180 = 182, then 182 + 100 = 282,
  // and the line ends at 282 + 140 = 422.
  EXPECT_EQ(raid->x, 2);
  EXPECT_EQ(pilots->x, 182);
  EXPECT_EQ(map->x, 282);
  EXPECT_EQ(raid->y, pilots->y);
  EXPECT_EQ(raid->height, 19) << "Liberation Serif at 12 points";
  EXPECT_EQ(raid->line_width, 422);
  ASSERT_NE(run_of("Game"), nullptr);
  EXPECT_EQ(run_of("Game")->font.style & DESK_BOLD, DESK_BOLD);
  BMPW_PICTURE shot = screenshot("games.bmp");
  EXPECT_GT(inked(shot, pilots->x, pilots->y, pilots->x + pilots->width, pilots->y + pilots->height, 0xFFFFFF), 20);
  EXPECT_EQ(inked(shot, map->x + map->width + 2, raid->y, 639, raid->y + raid->height, 0xFFFFFF), 0)
      << "nothing right of the last column";
  nav_Navigate("fonts.htm", 1);
  lay_LayoutPage();
  ASSERT_NE(run_of("Heading one"), nullptr);
  EXPECT_EQ(run_of("Heading one")->font.size, 240);
  EXPECT_EQ(run_of("Heading one")->centred, 1);
  ASSERT_NE(run_of("red and large"), nullptr);
  // The page's #C02020 with red in the low byte; the background #F0F0E0 becomes 0xE0F0F0 in the
  // same way.
  EXPECT_EQ(run_of("red and large")->font.colour, 0x2020C0);
  EXPECT_EQ(lay_Page()->page_colour, 0xE0F0F0u);
  screenshot("fonts.bmp");
  form_BeginPage(nullptr);
}

TEST_F(LobbyPages, TheSignInPageBuildsItsFormAndPostsWhatWasTyped) {
  nav_Navigate("file://signin.htm", 1);
  lay_LayoutPage();
  ASSERT_EQ(form_ClosedCount(), 1);
  FORM* form = form_Get(0);
  // Name, password, region, the two hidden fields and the button, in page order; the indexes below
  // rely on it.
  ASSERT_EQ(form->control_count, 6);
  // The first column is 120 wide and starts at 2.
  EXPECT_EQ(form->controls[0].x, 122) << "the second column";
  EXPECT_EQ(form->controls[1].y, form->controls[0].y + form->controls[0].height + 6);
  desk_SetFocus(form->controls[0].window);
  type("ace");
  desk_WidgetKeyEvent(VK_TAB, true, 0);
  EXPECT_EQ(desk_Focus(), form->controls[1].window);
  type("p&ss");
  desk_WidgetKeyEvent(VK_TAB, true, 0);
  // Moves the list from North America, which the page marks SELECTED, to Pacific. That option has
  // no VALUE, so its text is what gets posted.
  desk_WidgetKeyEvent(VK_DOWN, true, 0);
  desk_WidgetKeyEvent(VK_TAB, true, 0);
  EXPECT_EQ(desk_Focus(), form->controls[5].window) << "past the hidden fields to the button";
  screenshot("signin.bmp");
  // Set before submitting so that the request ends up in posted_body, and taken out again
  // afterwards for the tests that follow.
  form_SetPost(keep_post);
  EXPECT_TRUE(form_Submit(form));
  form_SetPost(nullptr);
  // Fields come in page order with '&' escaped as %26 and the space as '+'. The button has no NAME
  // and is therefore absent.
  EXPECT_EQ(posted_body,
            "127.0.0.1/lobby/signin.cgi?user=ace&password=p%26ss&region=Pacific&client=orbisnet+2.16&step=1");
  form_BeginPage(nullptr);
  desk_SetFocus(nullptr);
}
