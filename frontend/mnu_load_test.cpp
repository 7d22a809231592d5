// The menu file loader: the grammar's traps through the landed reader, duplicates, absent sections, refused
// names, an unreadable file, and the demo's own menu file.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_test_support.h"
#include "shell/bin.h"
#include "tools/bin_writer.h"
#include "tools/content_menu.h"

namespace {

// Every test here starts with the same three files, MENU.BIN, PIC.PCX and FONT.PCX, and its
// records name them. A change to their contents changes the numbers and texts expected further
// down.
class MenuLoadTest : public MenuTest {
 protected:
  // The base fixture is set up first, then the files are written. The ASSERT stops the setup if
  // the string table cannot be built, so no MENU.BIN is written from a failed build.
  void SetUp() override {
    MenuTest::SetUp();
    BINW_TABLE table;
    // One group without a name holds both strings. QUIT carries the {hot} marker, so a test that
    // loads it expects the text "Exit" and the hot key 'E'.
    table.groups.push_back({"", {{"FROM_TABLE", "Table text"}, {"QUIT", "{hot}Exit"}}});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
    testkit_WriteFile("MENU.BIN", bytes);
    // Two frames of 8 by 4 pixels, the first blue and the second red. A button using the picture
    // is expected to be 4 high, one frame, while an image read as a whole is 8 high.
    WritePicture("PIC.PCX", 8, 4, 2, [](int32_t, int32_t, int32_t f) { return f ? kFixtureRed : kFixtureBlue; });
    WriteFont("FONT.PCX");
  }
  // Static, so the checks below can call it from lambdas that capture nothing. An unknown id gives
  // a null pointer, which EXPECT_STREQ reports as a mismatch against a real text instead of
  // crashing.
  static const char* Text(const char* id) {
    _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
    return s ? s->text : nullptr;
  }
};

// One menu file and what must hold after it loads. The check takes no arguments and reads the
// result through mnu_Context, so it has to run before that context is freed.
struct LoadCase {
  const char* what;
  std::vector<MNUW_SECTION> sections;
  std::function<void()> check;
};

TEST_F(MenuLoadTest, TheGrammarAndTheTablesFollowTheLoader) {
  // Fonts and images used by the button case only. The other cases leave them out or bring their
  // own, so a name such as Pic may lead to nothing there.
  const MNUW_SECTION fonts = {"FONTS", {Rec("FONT", {"Plain", "FONT.PCX"})}};
  const MNUW_SECTION images = {"IMAGES", {Rec("IMAGE", {"Pic", "PIC.PCX", "0", "2", "0", "0", "0"})}};
  std::vector<LoadCase> cases = {
      {"STRING lines before RESOURCE: the search consumes them, the table's strings stay",
       {{"STRINGS",
         {Rec("STRING", {"Early", "Lost"}), Rec("STRING", {"Also", "Lost"}), Rec("RESOURCE", {"MENU.BIN"})}}},
       [] {
         EXPECT_EQ(mnu_StringFind(mnu_Context, "Early"), nullptr);
         EXPECT_EQ(mnu_StringFind(mnu_Context, "Also"), nullptr);
         EXPECT_STREQ(Text("FROM_TABLE"), "Table text");
       }},
      {"a blank after the comma begins the text; two commas keep the part between them",
       {{"STRINGS", {Rec("RESOURCE", {"MENU.BIN"}), Raw("STRING", "Blank, Hello"), Raw("STRING", "Two,Mid,Tail")}}},
       [] {
         // The blank belongs to the text and is not trimmed. In "Two,Mid,Tail" the text ends at
         // the second comma, so Tail is dropped; that line is given raw because the writer refuses
         // a comma inside a text.
         EXPECT_STREQ(Text("Blank"), " Hello");
         EXPECT_STREQ(Text("Two"), "Mid");
       }},
      {"{hot} before the last character, and {hot}Exit from the table",
       {{"STRINGS", {Rec("RESOURCE", {"MENU.BIN"}), Rec("STRING", {"Last", "Save{hot}s"})}}},
       [] {
         // The marker is cut out and the character after it becomes the hot key with its case
         // kept: "Save{hot}s" gives "Saves" and 's'.
         EXPECT_STREQ(Text("Last"), "Saves");
         EXPECT_EQ(mnu_StringFind(mnu_Context, "Last")->hot_key, 's');
         EXPECT_STREQ(Text("QUIT"), "Exit");
         EXPECT_EQ(mnu_StringFind(mnu_Context, "QUIT")->hot_key, 'E');
       }},
      {"a BUTTON with font NULL gets no label and no hot key",
       {{"STRINGS", {Rec("RESOURCE", {"MENU.BIN"})}},
        images,
        fonts,
        {"WINDOWS", {Rec("WND", {"WndA", "0", "0", "0", "NULL", "Plain"})}},
        {"BUTTONS",
         {Rec("BUTTON", {"WndA", "Pic", "BtnNoFont", "0", "10", "10", "QUIT", "NULL", "128", "cbExit"}),
          Rec("BUTTON", {"WndA", "Pic", "BtnLabel", "0", "10", "40", "QUIT", "Plain", "128", "cbExit"})}}},
       [] {
         // Both buttons name the string QUIT and differ in the font field. With NULL the label id
         // stays empty, the hot key stays 0 and no text is made under the button's name.
         _MNU_BUTTON* b = mnu_ButtonFind(mnu_Context, "BtnNoFont");
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->label_id[0], 0);
         EXPECT_EQ(b->hot_key, 0);
         EXPECT_EQ(mnu_TextFind(mnu_Context, "BtnNoFont"), nullptr);
         EXPECT_EQ(b->press, mnu_CallbackFind(mnu_Context, "cbExit"));
         // The record gives no size; 8 by 4 is one frame of PIC.PCX.
         EXPECT_EQ(b->width, 8);
         EXPECT_EQ(b->height, 4);
         _MNU_BUTTON* l = mnu_ButtonFind(mnu_Context, "btnlabel");
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->hot_key, 'E');
         // The label is a text entry of its own, found under the button's name and holding the
         // string with its marker removed.
         ASSERT_NE(mnu_TextFind(mnu_Context, "BtnLabel"), nullptr);
         EXPECT_STREQ(mnu_TextFind(mnu_Context, "BtnLabel")->text, "Exit");
       }},
      {"two WND lines: the first wins; two RGB lines: the second wins; names ignore case",
       {{"RGBS", {Rec("RGB", {"Ink", "1", "2", "3"}), Rec("RGB", {"INK", "4", "5", "6"})}},
        {"WINDOWS", {Rec("WND", {"WndA", "1", "5", "6"}), Rec("WND", {"wnda", "2", "7", "8"})}}},
       [] {
         _MNU_WINDOW* w = mnu_WindowFind(mnu_Context, "WNDA");
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->layer, 1);
         EXPECT_EQ(w->x, 5);
         // Neither WND line names a background, so the window takes the full 640 by 480.
         EXPECT_EQ(w->width, 640);
         EXPECT_EQ(w->height, 480);
         _MNU_RGB* rgb = mnu_RGBFind(mnu_Context, "ink");
         ASSERT_NE(rgb, nullptr);
         EXPECT_EQ(rgb->red, 4);
       }},
      {"absent sections leave their tables empty and the load goes on",
       {{"CURSORS", {Rec("CURSOR", {"Cursor1", "Pic", "2", "1", "1"})}},
        {"TEXT_AREAS", {Rec("TEXT", {"WndA", "Caption", "NoString", "Plain", "0", "0", "100", "20", "0"})}}},
       [] {
         EXPECT_EQ(mnu_Context->string_count, 0);
         // The TEXT line names this window, but naming it does not create it. The caption is still
         // entered in its table although its window, string and font are all absent.
         EXPECT_EQ(mnu_WindowFind(mnu_Context, "WndA"), nullptr);
         ASSERT_NE(mnu_CursorFind(mnu_Context, "cursor1"), nullptr);
         EXPECT_NE(mnu_TextFind(mnu_Context, "Caption"), nullptr);
         // The line buffer has to exist even when the file brings no fonts.
         EXPECT_NE(mnu_FontLineBuffer, nullptr);
       }},
      {"file names with a separator, \"..\" or an absolute form are refused",
       {{"STRINGS", {Rec("RESOURCE", {"../MENU.BIN"}), Rec("STRING", {"Inline", "{image}/PIC.PCX"})}},
        {"IMAGES",
         {Rec("IMAGE", {"Up", "..\\PIC.PCX", "0", "1", "0", "0", "1"}),
          Rec("IMAGE", {"Good", "PIC.PCX", "0", "2", "0", "0", "1"})}}},
       [] {
         EXPECT_EQ(mnu_Context->text_table, nullptr);
         EXPECT_EQ(mnu_StringFind(mnu_Context, "FROM_TABLE"), nullptr);
         // A STRING whose text begins with {image} also makes an image entry under the string's
         // id. The name left after the marker starts with a separator, so the entry exists without
         // pixels.
         ASSERT_NE(mnu_ImageFind(mnu_Context, "Inline"), nullptr);
         EXPECT_EQ(mnu_ImageFind(mnu_Context, "Inline")->pixels, nullptr);
         EXPECT_EQ(mnu_ImageFind(mnu_Context, "Up")->pixels, nullptr);
         _MNU_IMAGE* good = mnu_ImageFind(mnu_Context, "Good");
         ASSERT_NE(good->pixels, nullptr);
         EXPECT_EQ(good->width, 8);
         // The last field is 1 here and 0 in the shared Pic record. With 1 the height covers both
         // frames, 2 x 4 = 8.
         EXPECT_EQ(good->height, 8);
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    MNUW_FILE file;
    file.sections = c.sections;
    // The cases depend on the order of their lines, such as STRING before RESOURCE. Without this
    // flag the writer puts sections and records in an order of its own.
    file.keep_order = true;
    Load(file);
    c.check();
    // Freed after each case so that no entry carries over into the next. A failed ASSERT inside a
    // check only returns from its lambda, so this line is still reached.
    mnu_ContextFree(mnu_Context);
  }
}

// Every optional field left out at the end of its line: the look-ups of the empty names find nothing
// (each table has free slots, whose names are empty too), a window without a background is the whole
// screen, and a text without a font draws in its window's.
TEST_F(MenuLoadTest, AFileWithoutItsOptionalFieldsReadsAndDraws) {
  MNUW_FILE file;
  file.sections = {
      {"STRINGS", {Rec("RESOURCE", {"MENU.BIN"}), Rec("STRING", {"Hello", "HELLO"})}},
      {"IMAGES", {Rec("IMAGE", {"Pic", "PIC.PCX"})}},
      {"SOUNDEVENTS", {Rec("SOUNDEVENT", {"Bare"})}},
      {"RGBS", {Rec("RGB", {"Ink", "255", "255", "255"})}},
      {"FONTS", {Rec("FONT", {"Plain", "FONT.PCX", "Ink", "Ink"})}},
      {"CURSORS", {Rec("CURSOR", {"Cursor1"})}},
      {"WINDOWS",
       {Rec("WND", {"WndShort", "1", "5", "6"}), Rec("WND", {"WndBack", "0", "100", "100", "Pic"}),
        Rec("WND", {"WndFont", "0", "20", "30", "NULL", "Plain"})}},
      {"BUTTONS", {Rec("BUTTON", {"WndFont", "Pic", "BareButton", "0", "300", "300"})}},
      {"TEXT_ENTRY_AREAS", {Rec("TEXTENTRY", {"WndFont", "Entry", "10", "200", "200", "220"})}},
      {"TEXT_AREAS", {Rec("TEXT", {"WndFont", "Caption", "Hello"})}},
      {"IMAGE_AREAS", {Rec("IMAGE_AREA", {"WndFont", "Area"})}},
  };
  Load(file);
  // Each table holds a free slot or more: an empty name still finds nothing.
  EXPECT_EQ(mnu_WindowFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_ImageFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_ImageAreaFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_ButtonFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_FontFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_RGBFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_TextFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_StringFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_CursorFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_SoundEventFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_ScrollFind(mnu_Context, ""), nullptr);
  EXPECT_EQ(mnu_TextEntryFind(mnu_Context, ""), nullptr);
  // The file has one IMAGE and one FONT line, so a count above 1 shows that free slots were there
  // for the empty names to meet.
  EXPECT_GT(mnu_Context->image_count, 1);
  EXPECT_GT(mnu_Context->font_count, 1);

  _MNU_WINDOW* bare = mnu_WindowFind(mnu_Context, "WndShort");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->background, nullptr);
  EXPECT_EQ(bare->width, 640);
  EXPECT_EQ(bare->height, 480);
  EXPECT_EQ(bare->font, nullptr);
  _MNU_WINDOW* back = mnu_WindowFind(mnu_Context, "WndBack");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->background, mnu_ImageFind(mnu_Context, "Pic"));
  EXPECT_EQ(back->font, nullptr);
  _MNU_BUTTON* button = mnu_ButtonFind(mnu_Context, "BareButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->label_id[0], 0);
  EXPECT_EQ(button->press, nullptr);
  EXPECT_EQ(mnu_TextFind(mnu_Context, "BareButton"), nullptr);
  EXPECT_EQ(mnu_TextEntryFind(mnu_Context, "Entry")->button, nullptr);
  // A cursor keeps the name of its image, not a pointer. Left out of the line, that name leads to
  // no image.
  EXPECT_EQ(mnu_ImageFind(mnu_Context, mnu_CursorFind(mnu_Context, "Cursor1")->image_name), nullptr);

  // Drawn: the caption without a font shows in the window's font, at the pad inside its empty
  // rectangle; the image area without an image draws nothing and keeps no picture.
  _MNU_TEXT* caption = mnu_TextFind(mnu_Context, "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->text, "HELLO");
  // Everything is hidden first, so only the three windows shown next can put pixels on the screen.
  mnu_WindowHideAll(mnu_Context);
  for (const char* w : {"WndShort", "WndBack", "WndFont"}) {
    mnu_WindowActivate(mnu_Context, w);
    mnu_WindowShow(mnu_Context, w);
  }
  EXPECT_EQ(mnu_ImageAreaFind(mnu_Context, "Area")->image, nullptr);
  ClearScreen();
  // Taken after the clear and before the drawing, as the colour that counts as untouched in the
  // comparisons below.
  const uint16_t blank = Pixel(20, 30);
  // A text in its window's font keeps the colour ramp it finds.
  gfx_SetBlitColourRamp(255, 255, 255, 255, 255, 255);
  Draw();
  const _FONT* font = &mnu_FontFind(mnu_Context, "Plain")->font;
  const int32_t width = gfx_StringWidth("HELLO", font), height = mnu_FontLineHeight(font);
  int32_t inked = 0;
  // WndFont stands at 20, 30 and the pad moves the text 8 pixels to the right, so the scan starts
  // at x = 20 + 8 = 28 and y = 30. It covers the measured size of "HELLO" in the window's font.
  for (int32_t y = 30; y < 30 + height; ++y)
    for (int32_t x = 28; x < 28 + width; ++x) inked += Pixel(x, y) != blank;
  EXPECT_GT(inked, 10) << "the caption draws in its window's font";
  // Drawing the text clears its redraw flag.
  EXPECT_EQ(caption->flags & MNU_TXT_REDRAW, 0);
  EXPECT_NE(Pixel(100, 100), blank) << "the background of WndBack";
}

TEST_F(MenuLoadTest, AnUnreadableFileLeavesTheContextAsItWas) {
  Load({{{"STRINGS", {Rec("STRING", {"Keep", "Me"})}}, {"STRINGS", {}}}});
  MNUW_FILE file;
  file.sections = {{"STRINGS", {Rec("RESOURCE", {"MENU.BIN"}), Rec("STRING", {"Kept", "Here"})}}};
  Load(file);
  // Noted after the second load. The file named next was not written by this test, and the failed
  // load must leave both this pointer and the strings in place.
  void* mark = mnu_Context->mark;
  mnu_ResourceLoad("missing.mnu", mnu_Context);
  EXPECT_EQ(mnu_Context->mark, mark);
  EXPECT_STREQ(Text("Kept"), "Here");
}

TEST_F(MenuLoadTest, TheWriterRefusesWhatTheGrammarCannotHold) {
  const std::vector<MNUW_RECORD> bad = {
      Rec("WND", {"Wnd A", "0"}),                   // a blank
      Rec("WND", {"Wnd,A", "0"}),                   // a comma
      Rec("STRING", {"Id", "one, two"}),            // a comma in a text
      Rec("IMAGE", {"Pic", "LONGER_THAN_15.PCX"}),  // a file name past its field
      Rec("WND", {std::string(64, 'W')}),           // a name past its field
  };
  // Each record is built in a file of its own, so one refusal cannot hide that another record was
  // accepted. A refusal must also come with an error text.
  for (const MNUW_RECORD& r : bad) {
    std::string text, error;
    EXPECT_FALSE(mnuw_Build({{{"WINDOWS", {r}}}}, &text, &error)) << r.fields[0];
    EXPECT_FALSE(error.empty());
  }
  std::string text, error;
  ASSERT_TRUE(mnuw_Build(
      {{{"SOUNDS", {Rec("SOUND", {"A"}), Rec("PWF", {"B.PWF"})}}, {"STRINGS", {Rec("STRING", {"I", " T"})}}}}, &text,
      &error));
  // Given SOUNDS before STRINGS and SOUND before PWF, the writer turns both pairs round. The blank
  // that opens " T" is kept after the comma, and each section ends with an empty line.
  EXPECT_EQ(text, "[STRINGS]\r\nSTRING=I, T\r\n\r\n[SOUNDS]\r\nPWF=B.PWF\r\nSOUND=A\r\n\r\n");
}

TEST_F(MenuLoadTest, TheDemoMenuFileLoadsItsStringsFontsCursorsAndEvents) {
  std::vector<KVFW_ENTRY> entries;
  std::string error;
  ASSERT_TRUE(content_AddMenuFiles(&entries, &error)) << error;
  // The content is made in memory, while the loader opens files by name, so each entry is written
  // out first.
  for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
  mnu_ResourceLoad("zephr.mnu", mnu_Context);
  // Stops here if nothing was loaded, since the checks below follow pointers from look-ups without
  // testing each one.
  ASSERT_NE(mnu_Context->mark, nullptr);
  EXPECT_STREQ(Text("MAIN_EXIT"), "Exit");
  EXPECT_EQ(mnu_StringFind(mnu_Context, "MAIN_CREDITS")->hot_key, 'r');
  EXPECT_STREQ(Text("TITLE"), "Zephr Corvex");
  for (const char* font : {"MenuText", "MenuTitle"}) {
    _MNU_FONT* f = mnu_FontFind(mnu_Context, font);
    ASSERT_NE(f, nullptr) << font;
    EXPECT_NE(f->font.sheet, nullptr) << font;
    EXPECT_GT(mnu_FontLineHeight(&f->font), 10);
    EXPECT_EQ(f->colours[MNU_HIGHLIGHT_START].red, 255);
  }
  for (const char* cursor : {"Cursor1", "Cursor2"}) {
    _MNU_CURSOR* k = mnu_CursorFind(mnu_Context, cursor);
    ASSERT_NE(k, nullptr);
    _MNU_IMAGE* image = mnu_ImageFind(mnu_Context, k->image_name);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->pixels, nullptr);
    EXPECT_EQ(image->frames, 4);
  }
  for (const char* event : {"TRANSITION_IN", "TRANSITION_OUT", "CLICK"})
    EXPECT_NE(mnu_SoundEventFind(mnu_Context, event), nullptr) << event;
  EXPECT_EQ(mnu_SoundEventFind(mnu_Context, "TRANSITION_OUT")->request.keys[1], 4);
}

// The registry: every entry named, the repeated names sharing their first entry's routine and argument.
TEST(MenuRegistryTest, HoldsItsEntriesWithTheirArguments) {
  // A context that has only been set up is enough, because the routines are found without loading
  // a menu file.
  _MNU_CONTEXT context;
  mnu_ContextSetup(&context);
  // The table ends with an entry whose name is empty. The count stops there and leaves that entry
  // out.
  int32_t count = 0;
  while (mnu_Callbacks[count].name[0]) ++count;
  EXPECT_EQ(count, MNU_CALLBACK_COUNT);
  const struct {
    const char* name;
    intptr_t argument;
  } rows[] = {{"cbQMSel5", 5},       {"cbOptRemap1", 0},         {"cbHostR11", 265},
              {"cbOptPageTogL", -1}, {"cbOptMemoryTogR", 65538}, {"cbOptJoyTypeTogL", 263},
              {"cbLOZoomOut", 3},    {"cbMapMoveL", 4},          {"cbSplashExit", 0},
              {"cboptcocktog", 21}};
  for (const auto& row : rows) {
    _MNU_CALLBACK* entry = mnu_CallbackFind(&context, row.name);
    ASSERT_NE(entry, nullptr) << row.name;
    EXPECT_EQ(entry->argument, row.argument) << row.name;
    EXPECT_NE(entry->routine, nullptr);
  }
  // An unknown name gives a null pointer, not the closing entry of the table.
  EXPECT_EQ(mnu_CallbackFind(&context, "cbNothing"), nullptr);
}

}  // namespace
