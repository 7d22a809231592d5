// Forms: the controls a page builds, the bodies they send, Enter and Tab through injected keys, and the POST.
#include "lobby/form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lobby/lay.h"
#include "lobby/nav.h"
#include "lobby/pic.h"
#include "platform/plat_win.h"

namespace {

// Lays out small HTML pages through the real tokenizer and layout code, then checks the forms that
// come out, with the network post replaced by a stub. The fixture sets a fixed-width font and a
// view window before each test, so expected control sizes can be worked out by hand. A test calls
// lay_out first, because that creates the forms form_Get returns, and then sends keys to the
// focused widget, reads a body or submits. Clicks and posts land in two globals, commands and
// posted, which SetUp empties.
constexpr int32_t GLYPH = 8;

std::vector<intptr_t> commands;  // the controls whose click reached the view window

// The notification code is in the high word of wParam; lParam identifies the control, which the
// Enter test compares with the button's pointer.
intptr_t view_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == DESK_WM_COMMAND && (wParam >> 16) == DESK_BN_CLICKED) commands.push_back(lParam);
  return plat_DefWindowProc(window, message, wParam, lParam);
}

// The window is created on first use and then shared by every test, so plat_Init and the class
// registration run once, before the creation that needs them.
PLAT_HWND view() {
  static PLAT_HWND window = nullptr;
  if (!window) {
    plat_Init();
    plat_RegisterClass("FORMVIEW", view_proc);
    window = plat_CreateWindow("FORMVIEW", "view", 0, 0, 64, 64);
  }
  return window;
}

struct Posted {
  std::string host, path, body;
  int32_t result = 0;
  std::string answer = "<TITLE>Answer</TITLE>";
};
Posted posted;

int32_t stub_post(const char* host, const char* path, const char* body, int32_t length, char* buffer, int32_t* size,
                  PLAT_HWND) {
  posted.host = host;
  posted.path = path;
  // The body is taken by its length, so the stub does not depend on a terminator.
  posted.body.assign(body, static_cast<size_t>(length));
  // The request is recorded before this return, and a failing post leaves the buffer and size
  // untouched.
  if (posted.result) return posted.result;
  // The terminator is copied too, but the reported size leaves it out; the Enter test compares
  // nav_PageLength with that size.
  std::memcpy(buffer, posted.answer.c_str(), posted.answer.size() + 1);
  *size = static_cast<int32_t>(posted.answer.size());
  return 0;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desk_FontUseFixed(GLYPH);
    nav_Reset();
    pic_Reset();
    lay_SetWindows(nullptr, view());
    form_SetPost(stub_post);
    commands.clear();
    // A fresh record also puts result back to 0, so a failure set by one test cannot reach the
    // next.
    posted = Posted{};
  }
  void TearDown() override {
    form_BeginPage(nullptr);
    lay_SetWindows(nullptr, nullptr);
    form_SetPost(nullptr);
    desk_FontUseFixed(0);
  }
  static void lay_out(const std::string& html) {
    // No terminator is written: the layout takes exactly the length set on the next line, so a
    // longer page from before does not show through.
    std::memcpy(nav_Page(), html.data(), html.size());
    nav_SetPageLength(static_cast<int32_t>(html.size()));
    lay_LayoutPage();
  }
  static std::string body(int32_t form) {
    char out[1024];
    // form_Body answers a negative number when the body does not fit, which must not reach the
    // string constructor as a size.
    int32_t n = form_Body(form_Get(form), out, sizeof out);
    return n < 0 ? "(too long)" : std::string(out, static_cast<size_t>(n));
  }
  // The character travels with the press only, so one call types at most one character.
  static void key(uint32_t vk, char character = 0) {
    desk_WidgetKeyEvent(vk, true, character);
    desk_WidgetKeyEvent(vk, false, 0);
  }
};

TEST_F(FormTest, BodiesAreEncodedAsFormsAre) {
  struct Case {
    const char* fields;
    const char* body;
  } cases[] = {
      {"<INPUT TYPE=TEXT NAME=user VALUE=\"John Smith\"><INPUT TYPE=hidden NAME=id VALUE=7>", "user=John+Smith&id=7"},
      {"<INPUT TYPE=TEXT NAME=pw VALUE=\"a&b=c+d\">", "pw=a%26b%3Dc%2Bd"},
      {"<INPUT TYPE=PASSWORD NAME=pw VALUE=shown>", "pw="},
      {"<INPUT TYPE=HIDDEN NAME=\"a b&\" VALUE=\"-_.*~/\">", "a+b%26=-_.*%7E%2F"},
      {"<SELECT NAME=s><OPTION>one<OPTION SELECTED>two words</SELECT>", "s=two+words"},
      {"<SELECT NAME=s><OPTION VALUE=1>one<OPTION VALUE=2 SELECTED>two</SELECT>", "s=2"},
      {"<SELECT NAME=s><OPTION>first<OPTION>second</SELECT>", "s=first"},
      {"<INPUT NAME=typeless VALUE=x><INPUT TYPE=BUTTON NAME=b><INPUT TYPE=SUBMIT NAME=go VALUE=Go>", ""},
      {"<INPUT TYPE=TEXT NAME=a><INPUT TYPE=TEXT NAME=b VALUE=2>", "a=&b=2"},
  };
  for (const Case& c : cases) {
    lay_out(std::string("<FORM ACTION=\"/login\">") + c.fields + "</FORM>");
    // An assertion rather than an expectation, because body(0) below needs the closed form to
    // exist.
    ASSERT_EQ(form_ClosedCount(), 1) << c.fields;
    EXPECT_EQ(body(0), c.body) << c.fields;
  }
}

TEST_F(FormTest, ControlsAreSizedFromTheFontAndPlacedAtThePen) {
  // The table has columns of 50 and 300 pixels. Its first row starts on the form's own line,
  // because an opening TR does not break the line, and closing that row moves the pen down by 25.
  lay_out(
      "<FORM><INPUT TYPE=TEXT NAME=a><INPUT TYPE=TEXT NAME=b MAXLENGTH=4><INPUT TYPE=SUBMIT>"
      "<SELECT NAME=s><OPTION>abc<OPTION>abcdef</SELECT></FORM>"
      "<TABLE><TR><TH WIDTH=50>x</TH><TH WIDTH=300></TH></TR><TR><TD></TD><TD>"
      "<FORM><INPUT TYPE=TEXT NAME=c></FORM></TD></TR></TABLE>");
  FORM* form = form_Get(0);
  ASSERT_EQ(form->control_count, 4);
  // The dialogs' face is 11 pixels high: the test font makes it 8 wide with no leading.
  struct Want {
    int32_t x, y, width, height;
  } want[] = {{0, 0, 12 * GLYPH + 20, 19},
              {200, 0, 4 * GLYPH + 20, 19},
              {400, 0, 6 * GLYPH + 40, 19},
              {600, 0, 7 * GLYPH + 20, 1000}};
  // The widths are 12 * 8 + 20 = 116 for the plain edit, 52 for MAXLENGTH=4, 88 for the six
  // letters of SUBMIT and 76 for the list.
  for (int32_t i = 0; i < 4; ++i) {
    const FORM_CONTROL& c = form->controls[i];
    EXPECT_EQ(c.x, want[i].x) << i;
    EXPECT_EQ(c.y, want[i].y) << i;
    EXPECT_EQ(c.width, want[i].width) << i;
    EXPECT_EQ(c.height, want[i].height) << i;
    PLAT_RECT r = desk_WidgetRect(c.window);
    EXPECT_EQ(r.right - r.left, want[i].width) << i;
    EXPECT_TRUE(desk_WidgetVisible(c.window)) << "shown at the end of the layout";
  }
  EXPECT_STREQ(form->controls[2].texts[0], "SUBMIT") << "a button without a value";
  char text[32];
  desk_WidgetGetText(form->controls[2].window, text, sizeof text);
  EXPECT_STREQ(text, "SUBMIT");
  const FORM_CONTROL& in_table = form_Get(1)->controls[0];
  // The first column starts at 2 and is 50 wide, so the second starts at 52.
  EXPECT_EQ(in_table.x, 52) << "the column's left edge";
  EXPECT_EQ(in_table.y, 25) << "below the first form's line, where an edit counts 19 + 6";
  EXPECT_EQ(in_table.width, 12 * GLYPH + 20);
  EXPECT_EQ(in_table.table, 0);
  // The table's full width, 52 + 300, known only once the table has closed.
  EXPECT_EQ(in_table.centring_width, 352);
}

TEST_F(FormTest, TypedTextIsSentAndEnterSubmitsOnlyFromTheButton) {
  lay_out(
      "<FORM ACTION=\"http://lobby.test/cgi/login\"><INPUT TYPE=TEXT NAME=user MAXLENGTH=5>"
      "<INPUT TYPE=SUBMIT VALUE=Enter></FORM>");
  FORM* form = form_Get(0);
  DESK_WIDGET* edit = form->controls[0].window;
  DESK_WIDGET* button = form->controls[1].window;
  desk_SetFocus(edit);
  // Subtracting 32 turns a lower-case letter into its virtual key code, which is that of the
  // capital; the typed character is passed separately. MAXLENGTH=5 stops the text at "Jon S", and
  // the Backspace below leaves "Jon " with its blank, sent as "Jon+".
  for (char c : std::string("Jon Smith")) key(c >= 'a' ? static_cast<uint32_t>(c - 32) : static_cast<uint32_t>(c), c);
  key(VK_BACK);
  key(VK_RETURN, '\r');
  EXPECT_TRUE(commands.empty()) << "Enter in a text box does not submit";
  EXPECT_EQ(body(0), "user=Jon+") << "five characters, less the last";
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), button);
  key(VK_RETURN, '\r');
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], reinterpret_cast<intptr_t>(button));
  // The click has only been recorded by view_proc, so the test submits the form itself.
  ASSERT_TRUE(form_Submit(form));
  EXPECT_EQ(posted.host, "lobby.test");
  EXPECT_EQ(posted.path, "/cgi/login");
  EXPECT_EQ(posted.body, "user=Jon+");
  EXPECT_EQ(nav_PageLength(), static_cast<int32_t>(posted.answer.size()));
  EXPECT_STREQ(nav_StatusText(), "Ready");
  EXPECT_STREQ(nav_DirectoryBase(), "http://lobby.test/cgi/");
  EXPECT_STREQ(nav_RootBase(), "HTTP://lobby.test");
}

TEST_F(FormTest, TabCyclesWithinOneFormAndSkipsHiddenFields) {
  lay_out(
      "<FORM><INPUT TYPE=TEXT NAME=a><INPUT TYPE=HIDDEN NAME=h><INPUT TYPE=PASSWORD NAME=b>"
      "<INPUT TYPE=SUBMIT><INPUT TYPE=HIDDEN NAME=h2></FORM>"
      "<FORM><INPUT TYPE=TEXT NAME=other></FORM><FORM><INPUT TYPE=TEXT NAME=open>");
  FORM* form = form_Get(0);
  DESK_WIDGET* a = form->controls[0].window;
  // Hidden fields keep their place in the controls array, so the password box is number 2 and the
  // button number 3.
  DESK_WIDGET* b = form->controls[2].window;
  DESK_WIDGET* go = form->controls[3].window;
  desk_SetFocus(a);
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), b);
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), go);
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), a) << "round to the first of the same form";
  // Shift is held across the next Tab and released afterwards, so the later Tab in the second form
  // is a plain one.
  desk_WidgetKeyEvent(VK_SHIFT, true, 0);
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), go) << "Shift+Tab from the first goes to the last";
  desk_WidgetKeyEvent(VK_SHIFT, false, 0);
  DESK_WIDGET* other = form_Get(1)->controls[0].window;
  desk_SetFocus(other);
  key(VK_TAB);
  EXPECT_EQ(desk_Focus(), other) << "alone in its form";
  DESK_WIDGET* open = form_Get(2)->controls[0].window;
  EXPECT_FALSE(desk_WidgetVisible(open)) << "a form still open at the end is not shown";
  EXPECT_EQ(form_OfWindow(open, nullptr), nullptr);
}

TEST_F(FormTest, TheSeventeenthFormAndControlsPastTheirRoomAreDropped) {
  std::string page;
  // Each form overflows its own room with hidden fields, so the SELECT after them arrives when no
  // control can be added and its options must be dropped as well.
  for (int32_t f = 0; f < FORM_MAX_FORMS + 3; ++f) {
    page += "<FORM ACTION=\"/f" + std::to_string(f) + "\">";
    for (int32_t c = 0; c < FORM_MAX_CONTROLS + 2; ++c)
      page += "<INPUT TYPE=HIDDEN NAME=n VALUE=" + std::to_string(c) + ">";
    page += "<SELECT NAME=s>";
    for (int32_t o = 0; o < FORM_MAX_OPTIONS + 5; ++o) page += "<OPTION>o";
    page += "</SELECT></FORM>";
  }
  lay_out(page);
  EXPECT_EQ(form_ClosedCount(), FORM_MAX_FORMS);
  EXPECT_EQ(form_Get(15)->control_count, FORM_MAX_CONTROLS);
  // The action still belongs to the sixteenth form, so the later ones did not overwrite the last
  // slot.
  EXPECT_STREQ(form_Get(15)->action, "/f15");
  lay_out("<FORM><SELECT NAME=s>" + [] {
    std::string options;
    for (int32_t o = 0; o < FORM_MAX_OPTIONS + 5; ++o) options += "<OPTION>" + std::string(300, 'o');
    return options;
  }() + "</SELECT></FORM>");
  const FORM_CONTROL& list = form_Get(0)->controls[0];
  EXPECT_EQ(list.option_count, FORM_MAX_OPTIONS);
  // Each option text was 300 characters long and is cut to 259.
  EXPECT_EQ(std::strlen(list.texts[0]), 259u);
}

TEST_F(FormTest, AnActionOfALocalPageIsNotPosted) {
  const std::string html = "<FORM ACTION=\"answer.htm\"><INPUT TYPE=HIDDEN NAME=a VALUE=1></FORM>";
  // No web base is set after nav_Reset, so the relative action has no host to go to.
  lay_out(html);
  EXPECT_FALSE(form_Submit(form_Get(0)));
  EXPECT_EQ(posted.body, "");
  EXPECT_EQ(std::string(nav_Page(), static_cast<size_t>(nav_PageLength())), html) << "the page stays";
  EXPECT_STREQ(nav_StatusText(), "Ready");

  // With a base, the relative action replaces the last part of the page's path: /games/list.htm
  // gives /games/answer.htm.
  nav_SetWebBases("HTTP://lobby.test/games/list.htm", "lobby.test");
  ASSERT_TRUE(form_Submit(form_Get(0)));
  EXPECT_EQ(posted.host, "lobby.test");
  EXPECT_EQ(posted.path, "/games/answer.htm");
  // The submit above replaced the page with the stub's answer, so a new form is laid out. An
  // action starting with a slash is taken from the host's root, not from /games/.
  lay_out("<FORM ACTION=\"/top.cgi\"><INPUT TYPE=HIDDEN NAME=a VALUE=1></FORM>");
  ASSERT_TRUE(form_Submit(form_Get(0)));
  EXPECT_EQ(posted.path, "/top.cgi");
}

TEST_F(FormTest, AFailedPostEndsTheProgram) {
  // The end saves the cookie jar into the current folder.
  std::string folder = (std::filesystem::temp_directory_path() / "zph-form-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
  // writable buffer.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  lay_out("<FORM ACTION=\"http://127.0.0.1/x\"><INPUT TYPE=HIDDEN NAME=a VALUE=1></FORM>");
  posted.result = 10061;
  // The statement runs in a child process, which inherits the folder set above, so this process
  // survives and can restore its folder before removing the temporary one.
  EXPECT_EXIT(form_Submit(form_Get(0)), ::testing::ExitedWithCode(3), "");
  std::filesystem::current_path(old);
  std::filesystem::remove_all(folder);
}

}  // namespace
