// The loading task's drawing: the received-message list on its boxes in the debug font, and
// overlay pictures blitted over the whole screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_bitmap.h"
#include "app/loading.h"
#include "graphics/draw.h"
#include "session/netmsg.h"
#include "shell/evp.h"

// Draws into plain memory and reads the pixels back, so list and picture drawing are checked
// without a window. The first test links two messages into a log and attaches a 16-bit viewport;
// the second blits a small picture into a 32 x 16 screen view.
TEST(LoadingDraw, TheMessageListDrawsBoxedLinesInTheDebugFont) {
  std::vector<uint8_t> buffer(400 * 60 * 2, 0);
  _EVP* viewport = evp_Create(400, 60, 2, 800);
  ASSERT_NE(viewport, nullptr);
  evp_AttachBuffer(viewport, buffer.data());
  evp_SetCurrent(viewport);
  _NETSTUFF_MESSAGE older{nullptr, nullptr, 7, 104, 8, "MSG_PING"};
  _NETSTUFF_MESSAGE newer{&older, nullptr, 8, 105, 12, "MSG_PONG"};
  // Drawing walks back over older and then forward over newer; without this link only the first
  // line would be built.
  older.newer = &newer;
  _NETSTUFF_MESSAGE* keep = netmsg_ReceivedLog;
  netmsg_ReceivedLog = &newer;
  app_SetNetMessageColours(0x0841, 0xF800);
  app_DrawNetMessageList();
  ASSERT_EQ(app_NetMessageLineCount(), 2);
  EXPECT_STREQ(app_NetMessageLine(0), "7 : msg_type = 104, msg_size = 8, \"MSG_PING\"");
  auto at = [&](int32_t x, int32_t y) {
    return static_cast<uint32_t>(buffer[(y * 400 + x) * 2] | buffer[(y * 400 + x) * 2 + 1] << 8);
  };
  // The line has 44 characters, so the box is 354 wide and covers columns 9 to 362.
  const int32_t width = 8 * static_cast<int32_t>(std::strlen(app_NetMessageLine(0))) + 2;
  EXPECT_EQ(at(9, 9), 0x0841u);               // the box starts one pixel above and left
  EXPECT_EQ(at(9 + width - 1, 18), 0x0841u);  // and is one line high
  EXPECT_EQ(at(9 + width, 9), 0u);
  EXPECT_EQ(at(9, 8), 0u);
  int32_t first = 0, second = 0;
  // The second line's text lies ten rows lower, in rows 20 to 27.
  for (int32_t y = 10; y < 18; ++y)
    for (int32_t x = 10; x < 10 + width; ++x) first += at(x, y) == 0xF800u, second += at(x, y + 10) == 0xF800u;
  EXPECT_GT(first, 50);
  EXPECT_GT(second, 50);
  // The log must not keep pointing at these local records.
  netmsg_ReceivedLog = keep;
  evp_SetCurrent(nullptr);
  evp_Destroy(viewport);
}

TEST(LoadingDraw, OverlayPicturesBlitOverTheWholeScreenAndKeepTheView) {
  // Table 0 returns its index and table 1 its index shifted by 8, so pixels looked up by low and
  // high byte keep their values.
  for (int32_t i = 0; i < 256; ++i) gfx_Convert555[0][i] = i, gfx_Convert555[1][i] = i << 8;
  std::vector<uint16_t> screen(32 * 16, 0);
  _SCREEN_VIEW view;
  draw_InitView(&view, screen.data(), 32, 16, 2);
  draw_SetViewClip(&view, 8, 4, 24, 12);
  draw_SetCurrentView(&view);
  struct Picture {
    _ZORBIMAGE header;
    uint16_t pixels[8];
  } picture{{4, 2, 16, 15, 2, 8, nullptr}, {1, 2, 0, 4, 5, 6, 7, 8}};
  picture.header.pixels = reinterpret_cast<uint8_t*>(picture.pixels);
  // Four columns from 28 end exactly at the last one, 31.
  app_DrawBitmapImage(&picture.header, 28, 0);  // outside the view's clip, inside the screen
  EXPECT_EQ(screen[28], 1u);
  EXPECT_EQ(screen[29], 2u);
  EXPECT_EQ(screen[30], 0u);  // transparent
  EXPECT_EQ(screen[32 + 31], 8u);
  EXPECT_EQ(draw_CurrentView.clip_x0, 8);
  EXPECT_EQ(draw_CurrentView.clip_y1, 12);
  // Only the first two pixels of the top row still land on the screen.
  app_DrawBitmapImage(&picture.header, 30, 15);  // cut at the screen's edges
  EXPECT_EQ(screen[15 * 32 + 30], 1u);
  EXPECT_EQ(screen[15 * 32 + 31], 2u);
  // A picture that cannot be loaded gives null, which app_DrawLogos tests before drawing.
  EXPECT_EQ(app_LoadBitmapImage("NOLOGO.BMP", 15), nullptr);
  EXPECT_EQ(app_LoadBitmapImage("NOLOGO.BMP", 33), nullptr);
}
