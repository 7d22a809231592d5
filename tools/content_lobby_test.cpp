// The demo's lobby pages: the start page's parts as the browser's tokenizer reads them, its links and emblem found
// on the disk, and the builder's PCX files as ImageMagick reads them.
#include "tools/content_lobby.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lobby/html.h"
#include "lobby/nav.h"
#include "lobby/pic.h"
#include "platform/plat_msgbox.h"
#include "tools/content_test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class LobbyPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = testkit_EnterDemoInstallation(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(folder_, nullptr);
    nav_Reset();
    pic_Reset();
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
  const std::string page(nav_Page(), static_cast<size_t>(nav_PageLength()));
  std::string title, text;
  std::vector<std::string> links, images;
  bool in_title = false, heading_centred = false;
  int32_t centred = 0, position = 0;
  while (const HTML_TOKEN* t = html_NextToken(page.data(), static_cast<int32_t>(page.size()), &position)) {
    if (t->id == HTML_TITLE) in_title = t->open;
    if (t->id == HTML_CENTER) centred += t->open ? 1 : -1;
    if (t->id == HTML_H1 && t->open && centred > 0) heading_centred = true;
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
  int32_t index = pic_Load(images[0].c_str());
  ASSERT_GE(index, 0);
  EXPECT_EQ(pic_Entry(index)->picture->width, 64);
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->mask, 0, 0), 0xFFFFFFu) << "the corner shows the page";
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->mask, 32, 32), 0u);
  EXPECT_EQ(plat_MsgBoxCount(), 0);
}

TEST_F(LobbyPages, ImageMagickReadsEveryPcxFileOfTheBuilderAsTheBrowserDecodesIt) {
  ASSERT_EQ(std::system("command -v mogrify >/dev/null 2>&1"), 0) << "ImageMagick is not installed";
  fs::create_directories("ppm");
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator("."))
    if (e.path().extension() == ".pcx") files.push_back(e.path());
  ASSERT_GE(files.size(), 2u);
  std::string command = "mogrify -path ppm -format ppm";
  for (const fs::path& f : files) command += " " + f.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    const std::vector<uint8_t> pcx = read_bytes(f);
    DESK_SURFACE* mask = nullptr;
    std::unique_ptr<DESK_SURFACE, void (*)(DESK_SURFACE*)> picture(
        pic_ConvertPcx(pcx.data(), static_cast<int32_t>(pcx.size()), &mask), desk_SurfaceFree);
    std::unique_ptr<DESK_SURFACE, void (*)(DESK_SURFACE*)> kept_mask(mask, desk_SurfaceFree);
    ASSERT_TRUE(picture);
    std::ifstream in(fs::path("ppm") / f.filename().replace_extension(".ppm"), std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(maximum, 255);
    ASSERT_EQ(width, picture->width);
    ASSERT_EQ(height, picture->height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    int32_t differing = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = &rgb[static_cast<size_t>(y * width + x) * 3];
        uint32_t colour = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        // Index 0 is black in the picture whatever its palette colour; every other index is its colour.
        bool index0 = desk_GetPixel(mask, x, y) == 0xFFFFFF;
        if (!index0 && desk_GetPixel(picture.get(), x, y) != colour) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
