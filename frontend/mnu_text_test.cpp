// Text entries and scroll areas: an entry keeps one place for the terminator, scrolls to keep the caret
// in view, restores on Esc and keeps on Enter; a scroll area steps within its text and disables arrows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_test_support.h"
#include "platform/plat_win.h"

namespace {

int32_t g_ends = 0;
void entry_end(int32_t) {
  ++g_ends;
  mnu_TextEntryEnd(mnu_Context, "Name");
}

class MenuTextTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteFont("FONT.PCX");
    WritePicture("ARROW.PCX", 16, 16, 4, [](int32_t, int32_t, int32_t) { return kFixtureGreen; });
    WritePicture("THUMB.PCX", 12, 24, 1, [](int32_t, int32_t, int32_t) { return kFixtureAmber; });
    MNUW_FILE file;
    file.sections = {{"IMAGES",
                      {Rec("IMAGE", {"Arrow", "ARROW.PCX", "0", "4", "0", "0", "0"}),
                       Rec("IMAGE", {"Thumb", "THUMB.PCX", "0", "1", "0", "0", "0"})}},
                     {"FONTS", {Rec("FONT", {"Plain", "FONT.PCX"})}},
                     {"WINDOWS", {Rec("WND", {"WndT", "0", "0", "0", "NULL", "Plain"})}},
                     {"BUTTONS",
                      {Rec("BUTTON", {"WndT", "Arrow", "Up", "0", "300", "100", "NULL", "NULL", "0", "cbQMUp"}),
                       Rec("BUTTON", {"WndT", "Arrow", "Down", "0", "300", "300", "NULL", "NULL", "0", "cbQMDown"}),
                       Rec("BUTTON", {"WndT", "Arrow", "EditName", "0", "10", "10", "NULL", "NULL", "0", "cbNCEdit"})}},
                     {"TEXT_ENTRY_AREAS", {Rec("TEXTENTRY", {"WndT", "Name", "10", "10", "110", "30", "EditName"})}},
                     {"SCROLL_AREAS",
                      {Rec("SCROLL", {"WndT", "List", "Up", "Down", "Plain", "Thumb", "20", "100", "290", "180", "300",
                                      "120", "316", "296", "2"})}}};
    Load(file);
    mnu_WindowHideAll(mnu_Context);
    mnu_WindowActivate(mnu_Context, "WndT");
    mnu_WindowShow(mnu_Context, "WndT");
    g_ends = 0;
  }
  void Type(const std::string& text) {
    for (char c : text) Key(static_cast<uint32_t>(std::toupper(c)), c);
  }
  static _MNU_TEXT* Shown(const char* name) { return mnu_TextFind(mnu_Context, name); }
};

TEST_F(MenuTextTest, AnEntryTakesSizeLessOneScrollsToItsCaretRestoresOnEscAndKeepsOnEnter) {
  char buffer[16] = "";
  mnu_TextEntryBind(mnu_Context, "Name", buffer, sizeof buffer, entry_end, "Plain");
  mnu_TextEntryBegin(mnu_Context, "Name");
  EXPECT_EQ(mnu_Typing, 1);
  Key(VK_BACK, 8);  // an empty entry stays as it is
  Tick();
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Shown("Name")->text, buffer);
  Type("WWWWWWWWWWWWWWWWWW");  // 18 keys queued in one tick: all taken, 15 kept
  Tick();
  EXPECT_EQ(std::strlen(buffer), 15u);
  // The shown part starts later so that it and the caret fit the 100 pixels of the entry.
  const char* shown = Shown("Name")->text;
  EXPECT_GT(shown, buffer);
  _MNU_FONT* font = mnu_FontFind(mnu_Context, "Plain");
  EXPECT_LT(gfx_StringWidth(shown, &font->font) + gfx_StringWidth("_", &font->font), 100);
  Key(VK_BACK, 8);
  Tick();
  EXPECT_EQ(std::strlen(buffer), 14u);
  EXPECT_EQ(Shown("Name")->text, shown - 1);
  Key(VK_ESCAPE, 27);
  Tick();
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(mnu_Typing, 0);
  // Enter keeps what was typed.
  mnu_TextEntryBegin(mnu_Context, "Name");
  Type("ace");
  Key(VK_RETURN, 13);
  Tick();
  EXPECT_STREQ(buffer, "ace");
  EXPECT_EQ(g_ends, 2);
  EXPECT_FALSE(Shown("Name")->flags & MNU_TXT_CARET);
}

TEST_F(MenuTextTest, AScrollAreaStepsWithinItsTextAndDisablesItsArrows) {
  mnu_ScrollBind(mnu_Context, "List");
  _MNU_SCROLL* s = mnu_ScrollFind(mnu_Context, "List");
  ASSERT_NE(s->track, nullptr);
  EXPECT_EQ(mnu_CallbackFind(mnu_Context, "cbQMUp")->argument, reinterpret_cast<intptr_t>(s));
  // A text that fits: both arrows disabled, and a step down stays on the first line.
  mnu_ScrollSetText(mnu_Context, "List", "One line");
  Shown("List")->flags |= MNU_TXT_REDRAW;
  Draw();
  EXPECT_EQ(Shown("List")->line_count, 1);
  Tick();
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "Up"), MNU_DISABLED);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "Down"), MNU_DISABLED);
  mnu_ScrollDown(s);
  EXPECT_EQ(Shown("List")->first_line, 0);
  // A long text: the down arrow comes back, steps move the first line and the thumb.
  std::string text;
  for (int32_t i = 0; i < 30; ++i) text += (i ? "\rLine number " : "Line number ") + std::to_string(i);
  mnu_ScrollSetText(mnu_Context, "List", text.c_str());
  Shown("List")->flags |= MNU_TXT_REDRAW;
  Draw();
  EXPECT_EQ(Shown("List")->line_count, 30);
  Tick();
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "Down"), MNU_NORMAL);
  int32_t thumb_y = mnu_ImageAreaFind(mnu_Context, "List")->y;
  mnu_ScrollDown(s);
  mnu_ScrollDown(s);
  EXPECT_EQ(Shown("List")->first_line, 2);
  EXPECT_GT(mnu_ImageAreaFind(mnu_Context, "List")->y, thumb_y);
  Tick();
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "Up"), MNU_NORMAL);
  for (int32_t i = 0; i < 40; ++i) mnu_ScrollDown(s);
  EXPECT_EQ(Shown("List")->first_line, 28);
  EXPECT_LE(mnu_ImageAreaFind(mnu_Context, "List")->bottom, 296);
  mnu_ScrollUnbind(mnu_Context, "List");
  EXPECT_EQ(s->track, nullptr);
}

}  // namespace
