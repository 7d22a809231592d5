// Controls: edits typed into, a password edit's pixels, the drop-down's keys and clicks, buttons' commands,
// subclassing.
#include "platform/desk/desk_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/plat_win.h"

namespace {

// Drives the controls through their public functions, and in the last test through the platform's
// message queue, then checks texts, selections, pixels and the command words sent to the parent.
// One parent window is made at first use and shared by the tests; its procedure records commands
// and offers its messages to desk_WidgetParentMessage. The fixture clears the commands before a
// test and drops the focus after it, but a changed scroll position has to be put back by the test
// itself.
std::vector<uintptr_t> commands;  // the command words the parent window received

// The parent's page is scrolled by this much.
int32_t scroll_y = 0;

intptr_t parent_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == DESK_WM_COMMAND) commands.push_back(wParam);
  if (desk_WidgetParentMessage(message, wParam, lParam, 0, scroll_y)) return 0;
  return plat_DefWindowProc(window, message, wParam, lParam);
}

PLAT_HWND parent() {
  static PLAT_HWND window = nullptr;
  // The window class is registered and the window created just once, on the first call.
  if (!window) {
    plat_Init();
    plat_RegisterClass("DESKWIDGETS", parent_proc);
    window = plat_CreateWindow("DESKWIDGETS", "widgets", 0, 0, 64, 64);
  }
  return window;
}

void type(const std::string& text) {
  for (char c : text) {
    // A letter's key code is its capital, so 'a' (97) goes out as key 65 while the character stays
    // as typed. Other characters serve as their own key code.
    desk_WidgetKeyEvent(static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 32 : c), true, c);
    desk_WidgetKeyEvent(static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 32 : c), false, 0);
  }
}

void press(uint32_t vk) {
  // Character 0 means that no WM_CHAR follows, so only the control's handling of the key itself is
  // tested.
  desk_WidgetKeyEvent(vk, true, 0);
  desk_WidgetKeyEvent(vk, false, 0);
}

std::string text_of(const DESK_WIDGET* w) {
  char text[300];
  desk_WidgetGetText(w, text, sizeof text);
  return text;
}

// The pixels of the control drawn alone.
std::vector<uint32_t> pixels(const DESK_WIDGET* w) {
  PLAT_RECT r = desk_WidgetRect(w);
  // The surface has the control's full size whether a list is open or closed, so both pictures
  // have the same number of pixels and can be compared.
  DESK_SURFACE* s = desk_SurfaceCreate(r.right - r.left, r.bottom - r.top, 32);
  desk_WidgetDraw(s, w, r.left, r.top);
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < s->height; ++y) {
    for (int32_t x = 0; x < s->width; ++x) out.push_back(desk_GetPixel(s, x, y));
  }
  desk_SurfaceFree(s);
  return out;
}

class DeskWidget : public ::testing::Test {
 protected:
  void SetUp() override { commands.clear(); }
  // A failed ASSERT leaves the test before its controls are destroyed, so the focus is taken away
  // here.
  void TearDown() override { desk_SetFocus(nullptr); }
};

TEST_F(DeskWidget, AnEditTakesTypedTextBackspaceAndItsLimit) {
  DESK_WIDGET* edit = desk_WidgetCreate(DESK_EDIT, "ab", 0, 0, 60, 20, parent(), 3);
  desk_SetFocus(edit);
  type("cd");
  EXPECT_EQ(text_of(edit), "abcd");
  press(VK_BACK);
  press(VK_BACK);
  press(VK_BACK);
  EXPECT_EQ(text_of(edit), "a");
  desk_EditSetLimit(edit, 4);
  // From "a" with a limit of 4, b, c and d still fit; e, f and g are refused, and Tab is below 32.
  type("bcdefg\t");
  EXPECT_EQ(text_of(edit), "abcd") << "the limit, and no control character";
  // Four presses empty the text and the last two meet an empty one.
  for (int32_t i = 0; i < 6; ++i) press(VK_BACK);
  EXPECT_EQ(text_of(edit), "") << "Backspace on an empty edit";
  desk_WidgetSetText(edit, "first line\nsecond");
  EXPECT_EQ(text_of(edit), "first line") << "line 0";
  char small[4];
  EXPECT_EQ(desk_WidgetGetText(edit, small, sizeof small), 3);
  EXPECT_STREQ(small, "fir");
  desk_WidgetDestroy(edit);
  EXPECT_EQ(desk_Focus(), nullptr);
}

// The right-most inked column inside the frame.
int32_t last_ink(const std::vector<uint32_t>& p, int32_t width, int32_t height) {
  int32_t last = -1;
  for (int32_t y = 1; y < height - 1; ++y) {
    for (int32_t x = 1; x < width - 1; ++x) {
      // White is the edit's background, so any other colour counts as ink.
      if (p[static_cast<size_t>(y * width + x)] != 0xFFFFFF) last = std::max(last, x);
    }
  }
  return last;
}

TEST_F(DeskWidget, AnEditScrollsToShowItsEnd) {
  DESK_WIDGET* edit = desk_WidgetCreate(DESK_EDIT, "", 0, 0, 60, 20, parent(), 3);
  desk_SetFocus(edit);
  type("wwwwwwwwwwwwwwxy");
  // Without the focus no caret is drawn; it would otherwise count as ink.
  desk_SetFocus(nullptr);
  EXPECT_EQ(text_of(edit), "wwwwwwwwwwwwwwxy");
  // The text starts at column 3 and may be 54 wide, so its ink can reach column 56 at most.
  int32_t last = last_ink(pixels(edit), 60, 20);
  EXPECT_GT(last, 40) << "the box is full";
  EXPECT_LT(last, 58) << "and the end of the text is inside it";
  desk_WidgetDestroy(edit);
}

TEST_F(DeskWidget, APasswordEditShowsNoTypedLetter) {
  DESK_WIDGET* password = desk_WidgetCreate(DESK_PASSWORD_EDIT, "", 0, 0, 100, 20, parent(), 3);
  DESK_WIDGET* stars = desk_WidgetCreate(DESK_EDIT, "****", 0, 0, 100, 20, parent(), 3);
  DESK_WIDGET* clear = desk_WidgetCreate(DESK_EDIT, "Hwxy", 0, 0, 100, 20, parent(), 3);
  desk_SetFocus(password);
  type("Hwxy");
  // The caret must be gone before comparing, since the two plain edits never had the focus.
  desk_SetFocus(nullptr);
  EXPECT_EQ(text_of(password), "Hwxy");
  EXPECT_EQ(pixels(password), pixels(stars));
  EXPECT_NE(pixels(password), pixels(clear));
  desk_WidgetDestroy(password);
  desk_WidgetDestroy(stars);
  desk_WidgetDestroy(clear);
}

TEST_F(DeskWidget, TheDropDownOpensTakesArrowsAndReportsItsSelection) {
  // The height of 1000 is room for the open list; closed, only the field is drawn and takes
  // clicks.
  DESK_WIDGET* list = desk_WidgetCreate(DESK_DROP_DOWN, "COMBOBOX", 10, 10, 80, 1000, parent(), 2);
  desk_WidgetShow(list, true);
  for (const char* item : {"Alpha", "Bravo", "Charlie"}) desk_ListAdd(list, item);
  desk_ListSetSelection(list, 0);
  std::vector<uint32_t> closed = pixels(list);
  // The point is 5 right of and 2 below the control's corner, inside the field, so the click opens
  // the list.
  EXPECT_EQ(desk_WidgetClick(15, 12), list);
  EXPECT_EQ(desk_Focus(), list);
  EXPECT_TRUE(desk_ListIsOpen(list));
  EXPECT_NE(pixels(list), closed) << "the open list is drawn below the field";
  // From index 0 the three presses give 1, 2 and 2 again, and the Up below gives 1: three changes
  // in all, hence three commands.
  press(VK_DOWN);
  press(VK_DOWN);
  press(VK_DOWN);
  EXPECT_EQ(desk_ListSelection(list), 2) << "the last item stays";
  press(VK_UP);
  press(VK_RETURN);
  EXPECT_FALSE(desk_ListIsOpen(list));
  EXPECT_EQ(desk_ListSelection(list), 1);
  ASSERT_EQ(commands.size(), 3u) << "a change each, none for the move past the end";
  EXPECT_EQ(commands[0], (uintptr_t{DESK_CBN_SELCHANGE} << 16) | 2);
  // A click on the third row of the open list picks it.
  desk_WidgetClick(15, 12);
  const DESK_FONT_METRICS m = [&] {
    DESK_FONT_METRICS out;
    desk_FontGetMetrics(desk_WidgetFont(list), &out);
    return out;
  }();
  // Passes the control's top at 10, the field (font height + 8) and two rows (font height + 2
  // each), then goes one pixel into the third row.
  desk_WidgetClick(15, 10 + m.height + 8 + 2 * (m.height + 2) + 1);
  EXPECT_EQ(desk_ListSelection(list), 2);
  EXPECT_FALSE(desk_ListIsOpen(list));
  EXPECT_NE(pixels(list), closed) << "the third item shows in the field";
  desk_WidgetDestroy(list);
}

// A replacement procedure that counts keys and hands everything to the class procedure it replaced.
DESK_WIDGET_PROC replaced = nullptr;
int32_t keys_seen = 0;
intptr_t counting_proc(DESK_WIDGET* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_KEYDOWN) ++keys_seen;
  // Only the key press stops here. The character is a separate message and still reaches the class
  // procedure, so the edit gets its q.
  if (message == WM_KEYDOWN && wParam == 'Q') return 0;  // swallowed
  return replaced(w, message, wParam, lParam);
}

TEST_F(DeskWidget, AReplacedProcedureKeepsTheClassProcedure) {
  DESK_WIDGET* button = desk_WidgetCreate(DESK_PUSH_BUTTON, "Go", 0, 0, 40, 18, parent(), 7);
  DESK_WIDGET* edit = desk_WidgetCreate(DESK_EDIT, "", 0, 0, 40, 18, parent(), 3);
  // Has to be stored before the edit is sent its first message, because counting_proc calls it.
  replaced = desk_WidgetSetProc(edit, counting_proc);
  desk_SetFocus(edit);
  type("pq");
  EXPECT_EQ(text_of(edit), "pq") << "characters still reach the class procedure";
  EXPECT_EQ(keys_seen, 2);
  desk_SetFocus(button);
  press(0x20);
  // A hidden control with the focus takes keys but not clicks, so the button is shown first. The
  // edit at the same place was made later and would take the click if it were visible too.
  desk_WidgetShow(button, true);
  desk_WidgetClick(5, 5);
  ASSERT_EQ(commands.size(), 2u);
  // A click's notification code is 0, so the command word is just the id.
  EXPECT_EQ(commands[0], uintptr_t{7});
  desk_WidgetDestroy(button);
  desk_WidgetDestroy(edit);
}

// Everything the desktop delivers to the parent until its queue is empty.
void pump() {
  PLAT_MSG m;
  while (plat_PeekMessage(&m, 0, 0, true)) {
    plat_TranslateMessage(&m);
    plat_DispatchMessage(&m);
  }
}

TEST_F(DeskWidget, DesktopKeysAndClicksReachTheControlsOfTheScrolledPage) {
  DESK_WIDGET* edit = desk_WidgetCreate(DESK_EDIT, "", 10, 100, 60, 20, parent(), 3);
  DESK_WIDGET* button = desk_WidgetCreate(DESK_PUSH_BUTTON, "Go", 10, 130, 40, 18, parent(), 9);
  desk_WidgetShow(edit, true);
  desk_WidgetShow(button, true);
  scroll_y = 90;
  pump();
  // Client point (15, 15) is (15, 105) on the page, inside the edit that starts at (10, 100).
  plat_TestMouseEvent(parent(), 1, 15, 15);
  plat_TestMouseEvent(parent(), 2, 15, 15);
  pump();
  EXPECT_EQ(desk_Focus(), edit) << "the edit is drawn at 10 when the page is scrolled by 90";
  plat_TestLetterKey(parent(), 'o');
  plat_TestLetterKey(parent(), 'k');
  plat_TestKeyEvent(parent(), VK_BACK, true);
  plat_TestKeyEvent(parent(), VK_BACK, false);
  plat_TestLetterKey(parent(), 'n');
  pump();
  EXPECT_EQ(text_of(edit), "on");
  // This is (20, 135) on the page, inside the button that starts at (10, 130).
  plat_TestMouseEvent(parent(), 1, 20, 45);
  plat_TestMouseEvent(parent(), 2, 20, 45);
  pump();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], uintptr_t{9});
  // The parent window is shared, so a scroll left behind would shift the clicks of later tests.
  scroll_y = 0;
  desk_WidgetDestroy(edit);
  desk_WidgetDestroy(button);
}

}  // namespace
