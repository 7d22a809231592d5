// The options screen over the demo's menu file: the option arrows' argument decoding and steps, the
// page arrows, the sliders' arithmetic, the 3-D card dialog's lines and the remapping rows.
#include "frontend/mnu_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cockpit/input/inmap.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_test_support.h"
#include "platform/plat_win.h"
#include "shell/app_profile.h"
#include "shell/settings.h"
#include "tools/bin_writer.h"
#include "tools/content_menu.h"
#include "tools/content_text.h"

namespace {

// Runs the options screen's callbacks against a compiled menu file and input map, then checks the
// settings words, text values and button states they leave behind. SetUp writes those files and
// swaps in default settings; Enter opens the screen; the tests then call the cb functions as
// clicks and draw frames between them, since a page change is taken once a frame. The settings,
// option flags and product profile are globals shared with other tests, so TearDown closes the
// screen while its data still exists and then puts them back.
class OptionsTest : public MenuTest {
 protected:
  // The menu and input map files have to be written before mnu_ResourceLoad and mnu_OptionEnter
  // run. The globals are saved just before app_FillProductProfile and settings_SetDefaults
  // overwrite them.
  void SetUp() override {
    MenuTest::SetUp();
    std::vector<KVFW_ENTRY> entries;
    std::string error;
    ASSERT_TRUE(content_AddMenuFiles(&entries, &error)) << error;
    for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
    BINW_TABLE table;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(binw_Compile(content_TextSource("inputmap.txt"), &table, &error)) << error;
    ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
    testkit_WriteFile("INPUTMAP.BIN", bytes);
    saved_ = settings_Current;
    saved_flags_ = app_OptionFlags;
    saved_profile_ = app_Profile;
    app_FillProductProfile();
    settings_SetDefaults();
    // Set after the defaults so that they override them: the tests start with music and hardware
    // 3-D off, and a test that needs 3-D turns it on before Enter.
    settings_Current.music_on = 0;
    settings_Current.hardware_3d = 0;
    mnu_ResourceLoad(mnu_MenuFile, mnu_Context);
    // A context without its mark means the menu file did not load, and the lookups by name in the
    // tests would have nothing to find.
    ASSERT_NE(mnu_Context->mark, nullptr);
  }
  // The order matters: leaving can write the input map, so it runs before inmap_Free and before
  // the profile with the map's file name is restored. A test that leaves by itself clears entered_
  // so that the screen is not left twice.
  void TearDown() override {
    if (entered_) mnu_OptionLeave();
    inmap_Free();
    inmap_TextFree();
    settings_Current = saved_;
    app_OptionFlags = saved_flags_;
    app_Profile = saved_profile_;
    MenuTest::TearDown();
  }
  // The first frame is drawn here, so a test starts with the page guard cleared and its first page
  // step counts.
  void Enter() {
    mnu_OptionEnter();
    entered_ = true;
    Frame();
  }
  // One frame: the screen's draw, which also ends the page-change guard.
  static void Frame() {
    Tick();
    mnu_OptionDraw();
  }
  // A missing text and one without a value both read as "", so a test can compare the result
  // without a null check.
  static std::string Text(const char* name) {
    _MNU_TEXT* t = mnu_TextFind(mnu_Context, name);
    return t && t->text ? t->text : "";
  }
  // Expected texts are looked up by id in the loaded menu rather than written out, so a reworded
  // string in the menu file does not break a test.
  static std::string Str(const char* id) {
    _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
    return s && s->text ? s->text : "";
  }
  // Steps forward only, wrapping after page 6. The frame inside the loop is required: without it
  // the guard would ignore the second step and the loop would not end. From page 1 to page 5 it
  // takes four steps and four frames.
  void ToPage(int32_t page) {
    while (mnu_OptionPage() != page) {
      mnu_OptionPageStep(1);
      Frame();
    }
  }
  _SETTINGS saved_;
  uint32_t saved_flags_ = 0;
  _PRODUCT_PROFILE saved_profile_{};
  bool entered_ = false;
};

// An argument carries both the option index and the direction. 258 is 255 + 3, a left step of
// option 3 (memory); 65538 is 65535 + 3, a right step of the same option; a plain 3 would be a
// flip, which a word with more than two values ignores.
TEST_F(OptionsTest, TheArrowsArgumentsDecodeToFlipsAndSteps) {
  Enter();
  struct Case {
    const char* what;
    int32_t* word;
    int32_t before;
    intptr_t argument;
    int32_t after;
  };
  _SETTINGS& s = settings_Current;
  // Memory runs from 0 to 2 and the joystick type from 0 to 12, so a step past either end wraps. A
  // stored value past the end comes back into range in one step: memory 3 goes left to 2 or right
  // to 0.
  const Case cases[] = {
      {"a flip of the screen size", &s.screen_size, 1, 0, 0},
      {"a flip makes any other value 0", &s.blackouts, 7, 12, 0},
      {"a flip of 0 is 1", &s.easy_mode, 0, 22, 1},
      {"memory left from 1", &s.memory, 1, 258, 0},
      {"memory left from 0 wraps", &s.memory, 0, 258, 2},
      {"memory right from 2 wraps", &s.memory, 2, 65538, 0},
      {"the plain memory index changes nothing", &s.memory, 1, 3, 1},
      {"the plain joystick type index changes nothing", &s.joystick_type, 4, 8, 4},
      {"joystick type left from 0", &s.joystick_type, 0, 263, 12},
      {"joystick type right from 12", &s.joystick_type, 12, 65543, 0},
      {"throttle right from 1", &s.throttle, 1, 65544, 2},
      {"a memory word out of range steps left into it", &s.memory, 3, 258, 2},
      {"and right to the start", &s.memory, 3, 65538, 0},
      {"a joystick type out of range steps right to 0", &s.joystick_type, 20, 65543, 0},
  };
  // The word is set before its toggle, so a case does not depend on what an earlier one left
  // there.
  for (const Case& c : cases) {
    *c.word = c.before;
    mnu_OptionToggle(c.argument);
    EXPECT_EQ(*c.word, c.after) << c.what;
  }
}

TEST_F(OptionsTest, TheResolutionStepsOverTheUnavailable1024Mode) {
  // Hardware 3-D on with no plug-in bound: the mode test fails, so 1024 x 768 is not offered.
  settings_Current.hardware_3d = 1;
  // hardware_3d is set before this because entering works out mnu_Allow1024, which the next line
  // checks.
  Enter();
  EXPECT_EQ(mnu_Allow1024, 0);
  // The arguments are option 4: 259 is 255 + 4 (left) and 65539 is 65535 + 4 (right). With mode 2
  // left out, 1 steps right to 0 and 0 steps left to 1, while a stored 2 still steps left to 1.
  const struct {
    int32_t before;
    intptr_t argument;
    int32_t after;
  } cases[] = {{1, 65539, 0}, {0, 259, 1}, {0, 65539, 1}, {2, 259, 1}};
  for (const auto& c : cases) {
    settings_Current.resolution = c.before;
    mnu_OptionToggle(c.argument);
    EXPECT_EQ(settings_Current.resolution, c.after) << c.before << " by " << c.argument;
  }
  // With hardware 3-D off every mode is offered.
  settings_Current.hardware_3d = 0;
  mnu_OptionTextsShow();
  settings_Current.resolution = 1;
  // The same step from 1 that gave 0 in the table above now reaches 2.
  mnu_OptionToggle(65539);
  EXPECT_EQ(settings_Current.resolution, 2);
  EXPECT_EQ(Text("TxtOptScreenRes"), Str("OPT_RES_1024"));
}

TEST_F(OptionsTest, TheArmToggleChangesNoSettingAndTextsOutOfRangeStayAsTheyWere) {
  Enter();
  // A copy of the whole structure, compared byte by byte below, so a change to any settings word
  // would show and not just one to the word of index 18.
  const _SETTINGS before = settings_Current;
  cbOptArmTog(18);
  EXPECT_EQ(std::memcmp(&before, &settings_Current, sizeof before), 0);

  // Marker texts are put in first. Memory 3 and joystick type 20 are past their last values, so
  // the markers must survive the refresh; values in range then replace them, which shows the
  // refresh does reach both texts.
  mnu_TextSetValue(mnu_Context, "TxtOptMem", "as it was");
  mnu_TextSetValue(mnu_Context, "TxtOptJoyType", "as it was too");
  settings_Current.memory = 3;
  settings_Current.joystick_type = 20;
  mnu_OptionTextsShow();
  EXPECT_EQ(Text("TxtOptMem"), "as it was");
  EXPECT_EQ(Text("TxtOptJoyType"), "as it was too");
  settings_Current.memory = 1;
  settings_Current.joystick_type = 0;
  mnu_OptionTextsShow();
  EXPECT_EQ(Text("TxtOptMem"), Str("OPT_MEM_MED"));
  EXPECT_EQ(Text("TxtOptJoyType"), inmap_Text(inmap_JoystickTypes[0].text));
}

TEST_F(OptionsTest, The3DOptionIsNotAvailableUnderSoftwareAndAStoredOnIsSwitchedOff) {
  // The flag and the stored 1 are both set before Enter, because entering is what disables the
  // arrows and writes hardware_3d back to 0.
  app_OptionFlags |= APP_OPT_SOFTWARE;
  settings_Current.hardware_3d = 1;
  Enter();
  EXPECT_EQ(Text("TxtOptScreen3D"), Str("NOT_AVAIL"));
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnOpt3Left"), MNU_DISABLED);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnOpt3Right"), MNU_DISABLED);
  EXPECT_EQ(settings_Current.hardware_3d, 0);
}

TEST_F(OptionsTest, PagesWrapAroundAndChangeOnceAFrame) {
  Enter();
  EXPECT_EQ(mnu_OptionPage(), 1);
  EXPECT_EQ(Text("TxtOptPage"), Str("OPT_PAGE1_TITLE"));
  // From page 1 a step of -1 wraps to 6. No frame follows before the next click, so that one is
  // dropped; after a frame the same click wraps 6 to 1.
  cbOptPageTogL(-1);
  EXPECT_EQ(mnu_OptionPage(), 6);
  EXPECT_EQ(Text("TxtOptPage"), Str("OPT_PAGE6_TITLE"));
  cbOptPageTogR(1);  // before the next frame: ignored
  EXPECT_EQ(mnu_OptionPage(), 6);
  Frame();
  cbOptPageTogR(1);
  EXPECT_EQ(mnu_OptionPage(), 1);
  Frame();
  cbOptPageTogR(1);
  // The second click in the same frame is ignored, so the page is 2 and not 3.
  cbOptPageTogR(1);
  EXPECT_EQ(mnu_OptionPage(), 2);
}

// A position is the thumb's left edge, so the usable track is shorter than the drawn one by the
// thumb's width: 556 - 12 = 544 at the right, which leaves 544 - 338 = 206 pixels of travel.
TEST_F(OptionsTest, SlidersMapTheirEndsToTheirRanges) {
  Enter();
  const int32_t w = 12;
  const int32_t right = MNU_OPT_TRACK_RIGHT - w;
  // Slider 1 at 128 sits at 338 + 206 * 128 / 256 = 441. Slider 3 ends at 26, so a value of 40 is
  // held at the right end instead of running off the track.
  const struct {
    int32_t slider, value, x;
  } positions[] = {{2, 255, right}, {2, 0, MNU_OPT_TRACK_LEFT}, {1, 128, 338 + 206 * 128 / 256}, {3, 26, right},
                   {3, 40, right},  {3, 0, MNU_OPT_TRACK_LEFT}};
  for (const auto& p : positions)
    EXPECT_EQ(mnu_OptionSliderX(p.slider, p.value, w), p.x) << p.slider << " at " << p.value;
  const struct {
    int32_t slider, x, value;
  } values[] = {{2, right, 255}, {2, MNU_OPT_TRACK_LEFT, 0}, {3, right, 26}, {3, MNU_OPT_TRACK_LEFT, 0}};
  for (const auto& v : values) EXPECT_EQ(mnu_OptionSliderValue(v.slider, v.x, w), v.value) << v.slider << " at " << v.x;

  // On the screen: a stored 255 sits at the right end; drags to the ends give the ends.
  EXPECT_EQ(mnu_OptionThumbX(1), MNU_OPT_TRACK_RIGHT - 12) << "the effects volume of the defaults";
  // Pointer positions 0 and 1000 are far outside the track on either side, so these drags check
  // that the result is clamped to the slider's range.
  mnu_OptionSliderDragTo(2, 0);
  EXPECT_EQ(settings_Current.music_level, 0);
  mnu_OptionSliderDragTo(2, 1000);
  EXPECT_EQ(settings_Current.music_level, 255);
  mnu_OptionSliderDragTo(3, 1000);
  EXPECT_EQ(settings_Current.visibility, 26);
  for (int32_t i = 0; i < 3; ++i) cbOptTxtrMinus(3);
  EXPECT_LT(settings_Current.visibility, 26);
  // Three clicks of the minus button together move the thumb 15 pixels left of its end, from 544
  // to 529.
  EXPECT_EQ(mnu_OptionThumbX(3), MNU_OPT_TRACK_RIGHT - 12 - 15);
}

TEST_F(OptionsTest, The3DDialogsLinesFollowTheLoadResultAndTheModes) {
  Enter();
  // Fills the five lines afresh for the given facts and returns one of them as a string, because
  // the array goes out of scope with the call.
  auto line = [](const _MNU_3D_FACTS& f, int32_t i) {
    char lines[5][MNU_3D_LINE];
    mnu_Option3DLines(f, lines);
    return std::string(lines[i]);
  };
  const std::string driver = Str("OPT_3D_DRIVER"), status = Str("OPT_STATUS");
  const std::string detected = driver + ": " + Str("OPT_3D_DETECTED");
  // The first line depends on whether a driver was found, and only -8 means it was not; SLI adds
  // its suffix only when one was. The second line shows the working state with enabled or
  // disabled, or else the error text with its code. No mode fits in these cases, so the third line
  // stays empty.
  const struct {
    _MNU_3D_FACTS facts;
    std::string first, second;
  } cases[] = {
      {{0, 0, 1, {}, {}}, detected, status + ": " + Str("OPT_3D_WORKING") + " ( " + Str("ENABLED") + " )"},
      {{0, 1, 0, {}, {}},
       detected + " (" + Str("OPT_SLI") + ")",
       status + ": " + Str("OPT_3D_WORKING") + " ( " + Str("DISABLED") + " )"},
      {{-8, 1, 1, {}, {}}, driver + ": " + Str("OPT_3D_NOTDETECTED"), status + ": " + Str("NOT_AVAIL")},
      {{-3, 0, 1, {}, {}}, detected, status + ": " + Str("OPT_3D_ERROR1") + " ( -3 )"},
      {{-2, 0, 1, {}, {}}, detected, status + ": " + Str("OPT_3D_ERROR2") + " ( -2 )"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line(c.facts, 0), c.first) << c.facts.load_result;
    EXPECT_EQ(line(c.facts, 1), c.second) << c.facts.load_result;
    EXPECT_EQ(line(c.facts, 2), "");
  }
  // 640 fits with a depth buffer and gets the extra words, 800 fits only without one and gets its
  // name alone, and 1024 does not fit and leaves its line empty.
  const _MNU_3D_FACTS modes = {0, 0, 1, {1, 1, 0}, {1, 0, 0}};
  EXPECT_EQ(line(modes, 2), Str("OPT_RES_640") + " " + Str("OPT_3D_HASZBUFF"));
  EXPECT_EQ(line(modes, 3), Str("OPT_RES_800"));
  EXPECT_EQ(line(modes, 4), "");

  // Opened twice on the screen, with nothing bound: the same lines.
  cbOptVidQuestion(0);
  const std::string first = Text("Txt3DDlgLine1") + Text("Txt3DDlgLine2");
  EXPECT_EQ(mnu_OptionDialogOpen(), 1);
  cbOptVidOK(0);
  EXPECT_EQ(mnu_OptionDialogOpen(), 0);
  Frame();
  cbOptVidQuestion(0);
  EXPECT_EQ(Text("Txt3DDlgLine1") + Text("Txt3DDlgLine2"), first);
  EXPECT_EQ(Text("Txt3DDlgLine3"), "");
  cbOptVidOK(0);
}

TEST_F(OptionsTest, RemappingMarksConflictsTakesModifiersAndEscCancels) {
  Enter();
  ToPage(5);
  // More actions than the twelve rows, so rows 1 to 4 used below are sure to hold one.
  ASSERT_GT(mnu_RemapCount(), 12);
  const std::string marker = Str("OPT_CONFLICT_MARKER");
  EXPECT_EQ(Text("TxtOptP5Status"), Str("OPT_INPUT_OFF"));
  // The second row's key given to the first row's action: both rows are marked.
  _INMAP_ACTION* second = inmap_Current->first_action->next;
  const _INMAP_INPUT* key = nullptr;
  // An action's inputs for every device share one chain, so this picks the first keyboard input
  // and passes over the others.
  for (const _INMAP_INPUT* i = second->first_input; i; i = i->action_next)
    if (i->kind == INMAP_KEYBOARD && !key) key = i;
  ASSERT_NE(key, nullptr);
  const uint32_t code = uint32_t(key->code), modifiers = key->modifiers;
  cbOptRemap1(0);
  EXPECT_TRUE(mnu_RemapCapturing());
  // Modifiers go down before the key because the capture takes those held when the key arrives.
  // Leaving out one that the second row's binding needs would make a different binding, and no
  // conflict.
  if (modifiers & INMAP_CTRL) mnu_RemapKeyWatch(VK_CONTROL, 1);
  if (modifiers & INMAP_SHIFT) mnu_RemapKeyWatch(VK_SHIFT, 1);
  mnu_RemapKeyWatch(code, 1);
  // Released again so that they do not count as held in the captures that follow.
  mnu_RemapKeyWatch(VK_CONTROL, 0);
  mnu_RemapKeyWatch(VK_SHIFT, 0);
  EXPECT_FALSE(mnu_RemapCapturing());
  EXPECT_NE(std::string(mnu_RemapRowText(1, true)).find(marker), std::string::npos) << mnu_RemapRowText(1, true);
  EXPECT_NE(std::string(mnu_RemapRowText(2, true)).find(marker), std::string::npos) << mnu_RemapRowText(2, true);
  EXPECT_EQ(Text("TxtOptP5Status"), Str("OPT_CONFLICT"));
  // Deleting the first row's binding clears it.
  cbOptDelete1(0);
  EXPECT_EQ(std::string(mnu_RemapRowText(1, true)), Str("OPT_NONE"));
  EXPECT_EQ(std::string(mnu_RemapRowText(2, true)).find(marker), std::string::npos);
  EXPECT_EQ(Text("TxtOptP5Status"), Str("OPT_INPUT_OFF"));

  // CTRL and SHIFT held, then Q: flags 3, and both words before the key's name.
  cbOptRemap3(2);
  mnu_RemapKeyWatch(VK_CONTROL, 1);
  mnu_RemapKeyWatch(VK_SHIFT, 1);
  mnu_RemapKeyWatch('Q', 1);
  _INMAP_ACTION* third = second->next;
  ASSERT_NE(third->first_input, nullptr);
  const _INMAP_INPUT* bound = nullptr;
  // Without a break, bound ends on the last keyboard input in the chain.
  for (const _INMAP_INPUT* i = third->first_input; i; i = i->action_next)
    if (i->kind == INMAP_KEYBOARD) bound = i;
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->code, 'Q');
  EXPECT_EQ(bound->modifiers, 3u);
  EXPECT_EQ(std::string(mnu_RemapRowText(3, true)),
            Str("OPT_CTRL") + " " + Str("OPT_SHIFT") + " " + inmap_Text(inmap_InputFind(INMAP_KEYBOARD, 'Q')->text));

  // Esc during a capture binds nothing.
  const std::string fourth = mnu_RemapRowText(4, true);
  cbOptRemap4(3);
  mnu_RemapKeyWatch(VK_ESCAPE, 1);
  EXPECT_FALSE(mnu_RemapCapturing());
  EXPECT_EQ(mnu_RemapRowText(4, true), fourth);
  EXPECT_EQ(Text("TxtOptP5Status"), Str("OPT_INPUT_OFF"));
}

TEST_F(OptionsTest, RevertBringsBackThePagesBindingsAndDefaultsForAllAskFirst) {
  Enter();
  ToPage(5);
  // Kept as a string of its own, so that later changes to the row's text cannot alter the value
  // compared against.
  const std::string original = mnu_RemapRowText(1, true);
  const std::string j = inmap_Text(inmap_InputFind(INMAP_KEYBOARD, 'J')->text);
  auto bind_j = [] {
    cbOptRemap1(0);
    mnu_RemapKeyWatch('J', 1);
  };
  bind_j();
  // The key's name at position 0 means that no modifier word stands before it.
  ASSERT_EQ(std::string(mnu_RemapRowText(1, true)).find(j), 0u);
  // The page step of the question's OK writes the change to the file first; revert still undoes it.
  cbOptRevert(0);
  EXPECT_EQ(mnu_OptionDialogOpen(), 1);
  EXPECT_NE(Text("TxtDlgText").find(Str("OPT_PAGE5_TITLE")), std::string::npos) << Text("TxtDlgText");
  // A frame between opening the question and answering it clears the page guard, which the OK
  // needs because it makes a page step.
  Frame();
  cbOptOk(0);
  EXPECT_EQ(mnu_OptionDialogOpen(), 0);
  EXPECT_EQ(mnu_RemapRowText(1, true), original);

  bind_j();
  cbOptDefaultAll(1);
  Frame();
  cbOptCancel(0);
  EXPECT_EQ(std::string(mnu_RemapRowText(1, true)).find(j), 0u) << "cancel restores nothing";
  Frame();
  cbOptDefaultAll(1);
  Frame();
  cbOptOk(0);
  // Row 1 showed its default binding when the test began, so restoring the defaults gives the same
  // text as the revert did.
  EXPECT_EQ(mnu_RemapRowText(1, true), original);
}

TEST_F(OptionsTest, AShortMapDisablesBothScrollButtonsAndTheJoystickPageIgnoresKeys) {
  // The map is written to the profile's file before Enter, so the screen works on these three
  // actions instead of the full list. The test's own copy can be freed once it is on disk.
  _INMAP* map = inmap_MapCreate(nullptr);
  map->version = INMAP_VERSION;
  inmap_InputAdd(inmap_ActionAdd(map, "GEAR", 0, 0, nullptr), INMAP_KEYBOARD, 0, 'G', 0, 0);
  inmap_InputAdd(inmap_ActionAdd(map, "BRAKE", 0, 0, nullptr), INMAP_JOYSTICK, 0, 4, 0, 0);
  inmap_ActionAdd(map, "NOT_AN_ACTION", 0, 0, nullptr);
  ASSERT_EQ(inmap_MapWrite(map, app_Profile.input_map_file), 0);
  inmap_MapFree(map);
  Enter();
  ToPage(5);
  EXPECT_EQ(mnu_RemapCount(), 2) << "the unknown action is gone";
  Tick();
  // The scroll buttons get their state in the update, not in the draw, so it is called directly
  // here. Two actions fit in twelve rows, so there is nothing to scroll in either direction.
  mnu_OptionUpdate();
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnOpt5Up"), MNU_DISABLED);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnOpt5Down"), MNU_DISABLED);
  cbOptRemapPageDown(1);
  EXPECT_EQ(mnu_RemapScrollIndex(), 0);

  settings_Current.joystick_type = 0;
  Frame();
  ToPage(6);
  const std::string before = mnu_RemapRowText(1, true);
  cbOptRemap1(0);
  mnu_RemapKeyWatch('K', 1);
  EXPECT_TRUE(mnu_RemapCapturing()) << "a key is no joystick input";
  EXPECT_EQ(mnu_RemapRowText(1, true), before);
  // The capture was still waiting after the key, and a joystick input ends it and changes the row.
  mnu_RemapJoyWatch(7, 1);
  EXPECT_FALSE(mnu_RemapCapturing());
  EXPECT_NE(mnu_RemapRowText(1, true), before);

  // Leaving writes the changed map without the unknown action.
  mnu_OptionLeave();
  // The screen has been left by the test itself, so TearDown must not leave it again.
  entered_ = false;
  const std::string file = testkit_ReadText("ZEPHR.INP");
  EXPECT_EQ(file.find("NOT_AN_ACTION"), std::string::npos) << file;
  EXPECT_NE(file.find("GEAR"), std::string::npos) << file;
}

}  // namespace
