// Tests of the input map: matching and modifiers, the key ramp, the event pool, key modes, the joystick throttle,
// the map file, its writer and report, the defaults and the CTRL fix-up.
#include "cockpit/input/inmap.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cockpit/input/inmap_test_support.h"
#include "shell/app_profile.h"
#include "shell/ejoy_test_support.h"
#include "shell/file.h"
#include "shell/testkit_files.h"
#include "tools/bin_writer.h"
#include "tools/content_text.h"

namespace {

using Strings = std::vector<std::string>;

// With Shift (0x10) held, F1 (0x70) fits both lines, since B asks for no modifier. A names one
// more modifier and so takes the press. Without Shift only B fits.
TEST_F(InmapFixture, TheBindingWithMoreModifiersIsTriedFirstAndAPlainOneMatchesUnderShift) {
  Use("KEYBOARD STANDARD\nA F1 SHIFT\nB F1\n");
  Down(0x10);
  Down(0x70);
  Tick();
  EXPECT_EQ(Fired(), Strings{"A"});
  Up(0x70);
  Up(0x10);
  Down(0x70);
  Tick();
  // Fired gives the names since its last call, so B stands alone although A fired earlier.
  EXPECT_EQ(Fired(), Strings{"B"});
  Up(0x70);
  // The second map has no SHIFT line, which shows that a plain binding still takes the key while
  // Shift is down.
  inmap_Free();
  Use("KEYBOARD STANDARD\nB F1\n");
  Down(0x10);
  Down(0x70);
  Tick();
  EXPECT_EQ(Fired(), Strings{"B"});
}

// The up arrow (0x26) is bound twice, with Ctrl (0x11) for the camera and without it for the
// stick. A press belongs to the binding it began with and does not pass to the other when the
// modifier changes.
TEST_F(InmapFixture, ReleasingCtrlEndsTheLookAndTheStickWaitsForANewPress) {
  // Given inmap_ActionTable, the actions run their real handlers, and the results are read from
  // InputPacket and not from the recorded fires.
  Use("KEYBOARD STANDARD\nCAMERA_UP UP HOLD CTRL\nSTICK_UP UP HOLD\n", inmap_ActionTable);
  Down(0x11);
  Down(0x26);
  Tick();
  EXPECT_FLOAT_EQ(InputPacket.look_y, -0.1f);
  Tick();
  // The held value starts at 0.1 and grows by 0.05 a tick, here with the sign of looking up.
  EXPECT_FLOAT_EQ(InputPacket.look_y, -0.15f);
  EXPECT_EQ(InputPacket.stick_y, 0.0f);
  EXPECT_TRUE(InputPacket.input_flags & INPUT_CTRL);
  Up(0x11);
  Tick();
  EXPECT_EQ(InputPacket.look_y, 0.0f);
  EXPECT_EQ(InputPacket.stick_y, 0.0f);
  // The arrow is still down at this point, but its event has ended with Ctrl, so nothing is left
  // in the held list.
  EXPECT_EQ(inmap_EventCount(INMAP_LIST_HELD), 0);
  Up(0x26);
  Down(0x26);
  Tick();
  // The new press starts the ramp from the beginning, at 0.1.
  EXPECT_FLOAT_EQ(InputPacket.stick_y, -0.1f);
}

// With steps of 0.05 the value is 0.1 + 17 * 0.05 = 0.95 on tick 18 and 0.1 + 18 * 0.05 = 1.0 on
// tick 19. It then stays at 1 for as long as the key is held.
TEST_F(InmapFixture, AHeldKeyRampsFromATenthToOneByTheNineteenthTick) {
  Use("KEYBOARD STANDARD\nA Z HOLD\n");
  Down('Z');
  for (int32_t tick = 1; tick <= 30; ++tick) {
    Tick();
    ASSERT_EQ(test_Fires().size(), 1u) << tick;
    const float v = test_Fires()[0].value;
    if (tick == 1) {
      EXPECT_FLOAT_EQ(v, 0.1f);
    }
    if (tick < 19) {
      EXPECT_LT(v, 0.99f) << tick;
    } else {
      // Adding up float steps may miss 1 by a rounding error, hence the small tolerance. The check
      // against 1.0 below still allows nothing above it.
      EXPECT_NEAR(v, 1.0f, 1e-5f) << tick;
    }
    EXPECT_LE(v, 1.0f);
    // Emptied on each round so that the size check counts the fires of one tick.
    test_Fires().clear();
  }
  Up('Z');
  Tick();
  EXPECT_TRUE(Fired().empty());
}

// The letters A to U are 21 keys, one more than a tick takes.
TEST_F(InmapFixture, TheTwentyFirstPressOfATickIsDropped) {
  std::string text = "KEYBOARD STANDARD\n";
  // The keys all lead to one action, so the number of fires is the number of presses taken.
  for (char c = 'A'; c <= 'U'; ++c) text += std::string("A ") + c + "\n";
  Use(text);
  for (char c = 'A'; c <= 'U'; ++c) Down(static_cast<uint32_t>(c));
  Tick();
  EXPECT_EQ(Fired().size(), 20u);
  // Every event went back to the pool: the next press is taken.
  for (char c = 'A'; c <= 'U'; ++c) Up(static_cast<uint32_t>(c));
  // If the events of the first tick were still in use, this press would find no free one and
  // nothing would fire.
  Down('A');
  Tick();
  EXPECT_EQ(Fired().size(), 1u);
}

// The keys have no HOLD, so a press fires once even when the key is up again before the tick.
TEST_F(InmapFixture, KeyModesLeaveOutTheTypingKeysOrTheArrowsAndC) {
  Use("KEYBOARD STANDARD\nA Q\nB F2\nC C\nC LEFT\n");
  struct Row {
    int32_t mode;
    uint32_t key;
    bool fires;
  };
  // Mode 1 lets Q through. Mode 2 stops Q and C but not F2 (0x71). Mode 3 stops C and the left
  // arrow (0x25) but neither Q nor F2. Modes 0 and 7 stop even F2.
  const Row rows[] = {{1, 'Q', true},   {2, 'Q', false}, {2, 0x71, true}, {2, 'C', false},  {3, 'C', false},
                      {3, 0x25, false}, {3, 'Q', true},  {3, 0x71, true}, {0, 0x71, false}, {7, 0x71, false}};
  for (const Row& r : rows) {
    inmap_KeyModeSet(r.mode);
    Down(r.key);
    Up(r.key);
    Tick();
    EXPECT_EQ(Fired().size(), r.fires ? 1u : 0u) << "mode " << r.mode << " key " << r.key;
  }
}

// The fire flag must drop although no key release has arrived, since a minimised window may never
// be sent one.
TEST_F(InmapFixture, MinimisingReleasesAHeldFireKeyAndIgnoresPresses) {
  Use("KEYBOARD STANDARD\nFIRE_CANNON Z HOLD\n", inmap_ActionTable);
  Down('Z');
  Tick();
  EXPECT_TRUE(InputPacket.input_flags & INPUT_FIRE_CANNON);
  // What the window procedure does on minimising.
  inmap_EventsReset();
  inmap_Inactive = 1;
  Tick();
  EXPECT_FALSE(InputPacket.input_flags & INPUT_FIRE_CANNON);
  // A full release and press, so the key counts as newly pressed. It is inmap_Inactive that keeps
  // it from firing.
  Up('Z');
  Down('Z');
  Tick();
  EXPECT_FALSE(InputPacket.input_flags & INPUT_FIRE_CANNON);
}

// The axis acts as a button that is pressed while it moves by more than the threshold between
// updates and released once it rests.
TEST_F(InmapFixture, TheThrottleAxisIsSilentWhileDisabledAndReleasesWithinItsThreshold) {
  plat_JoyFakeClear();
  // The fake stick reports a Z axis, which is the one the throttle reads.
  PLAT_JOYFAKE* stick = testkit_Stick(JOYCAPS_HASZ);
  ejoy_State.enabled = 1;
  ejoy_Init();
  Use("JOYSTICK STANDARD\nTHROTTLE THROTTLE HOLD\n", inmap_ActionTable);
  ejoy_State.dead_throttle = 0x400;
  inmap_Enables.throttle = 0;
  stick->position.z = 0x4000;
  ejoy_Update();
  Tick();
  EXPECT_FALSE(InputPacket.input_flags & INPUT_THROTTLE);
  // A second update without movement ends the press made while the throttle was disabled. The next
  // movement then counts as a new press.
  ejoy_Update();  // at rest: released
  Tick();
  inmap_Enables.throttle = 1;
  stick->position.z = 0x2000;  // moved: pressed, the value is the axis
  ejoy_Update();
  Tick();
  EXPECT_TRUE(InputPacket.input_flags & INPUT_THROTTLE);
  // The axis moves by 0x100, which is 256, against a threshold of 0x400, which is 1024. The move
  // before it, from 0x4000 to 0x2000, was 8192.
  stick->position.z = 0x2000 + 0x100;  // within the threshold: released
  ejoy_Update();
  Tick();
  EXPECT_FALSE(InputPacket.input_flags & INPUT_THROTTLE);
  ejoy_FreeDevices();
  plat_JoyFakeClear();
}

// The file.

struct ParseCase {
  const char* text;
  int32_t inputs;  // bindings of FIRE_CANNON, -1 when the action is absent
  // What the first binding must hold. These are not compared when the case expects no binding.
  int32_t kind, code, hold;
  // Expected in every case, so a text without a threshold line must leave the starting 0x400.
  int32_t threshold;
};

TEST(InmapFile, LinesReadAsTheirWordsSay) {
  // Among the input words the last one counts: Z NONE gives no binding and NONE Z gives Z. The
  // threshold is held to 0 to 0xffff, so 70000 becomes 65535 and -5 becomes 0, while a line
  // without a number changes nothing. Case, quotes and unknown words make no difference.
  const ParseCase cases[] = {
      {"KEYBOARD STANDARD\nFIRE_CANNON SPACE HOLD\n", 1, 1, 0x20, 1, 0x400},
      {"keyboard standard\r\nfire_cannon space hold\r\n", 1, 1, 0x20, 1, 0x400},
      {"FIRE_CANNON Z NONE\n", 0, 0, 0, 0, 0x400},
      {"FIRE_CANNON NONE Z\n", 1, 1, 'Z', 0, 0x400},
      {"FIRE_CANNON \"SPACE\" junk words\n", 1, 1, 0x20, 0, 0x400},
      {"// FIRE_CANNON Z\n\n", -1, 0, 0, 0, 0x400},
      {"THROTTLE_THRESHOLD 70000\n", -1, 0, 0, 0, 0xffff},
      {"THROTTLE_THRESHOLD -5\n", -1, 0, 0, 0, 0},
      {"THROTTLE_THRESHOLD\n", -1, 0, 0, 0, 0x400},
      {"THROTTLE_THRESHOLD 99999999999999999999\n", -1, 0, 0, 0, 0xffff},
      {"JOYSTICK SIDEWINDER\nFIRE_CANNON B1 HOLD\n", 1, 3, 15, 1, 0x400},
  };
  for (const ParseCase& c : cases) {
    // A new map for each case, so neither bindings nor a threshold carry over from the last.
    _INMAP* map = inmap_MapCreate(nullptr);
    ASSERT_EQ(inmap_MapParse(map, c.text, static_cast<int32_t>(std::strlen(c.text))), 0);
    _INMAP_ACTION* a = inmap_ActionFind(map, "FIRE_CANNON");
    EXPECT_EQ(map->threshold, c.threshold) << c.text;
    if (c.inputs < 0) {
      EXPECT_EQ(a, nullptr) << c.text;
    } else {
      ASSERT_NE(a, nullptr) << c.text;
      ASSERT_EQ(a->input_count, c.inputs) << c.text;
      // An action without bindings has a null first_input, so its fields must not be read.
      if (c.inputs) {
        EXPECT_EQ(a->first_input->kind, c.kind) << c.text;
        EXPECT_EQ(a->first_input->code, c.code) << c.text;
        EXPECT_EQ(a->first_input->hold, c.hold) << c.text;
      }
    }
    inmap_MapFree(map);
  }
}

// A type line holds for the lines below it until another one names a type. WINGMAN is type 7, a
// bare JOYSTICK keeps it, and a number is taken as it stands.
TEST(InmapFile, TypeWordsNumbersAndATypeLineWithoutAWord) {
  const char text[] = "JOYSTICK WINGMAN\nA B1\nJOYSTICK\nB B2\nJOYSTICK 99\nC B3\nVERSION_NUMBER 4294967296\n";
  _INMAP* map = inmap_MapCreate(nullptr);
  // One less than the array's size, to leave out the terminator.
  inmap_MapParse(map, text, static_cast<int32_t>(sizeof text - 1));
  EXPECT_EQ(inmap_ActionFind(map, "A")->first_input->type, 7);
  EXPECT_EQ(inmap_ActionFind(map, "B")->first_input->type, 7);  // the type stays
  EXPECT_EQ(inmap_ActionFind(map, "C")->first_input->type, 99);
  // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0, so the reader stops at
  // the largest value.
  EXPECT_EQ(map->version, INT32_MAX);
  // A type outside the lists never matches and is not written.
  TestFolder folder;
  ASSERT_EQ(inmap_MapWrite(map, "out.inp"), 0);
  const std::string written = testkit_ReadText("out.inp");
  EXPECT_NE(written.find("A   B1"), std::string::npos) << written;
  EXPECT_EQ(written.find("C   B3"), std::string::npos) << written;
  // An action whose sole binding cannot be written gets no NONE line either. NONE would say that
  // it has no binding.
  EXPECT_EQ(written.find("C   NONE"), std::string::npos) << written;
  inmap_MapFree(map);
}

// The counts in the file's head cover the whole map, the mouse binding included: five actions, and
// four inputs because UNBOUND has none.
TEST(InmapFile, TheWriterNamesEachInputByItsFirstNameAndSkipsMouseBindings) {
  TestFolder folder;
  _INMAP* map = inmap_MapCreate(nullptr);
  inmap_InputAdd(inmap_ActionAdd(map, "SHOOT_LIST", -1, 0, nullptr), 1, 0, 0x0d, 0, 0);
  inmap_InputAdd(inmap_ActionAdd(map, "THROTTLE_DOWN", -1, 0, nullptr), 1, 0, 0xbd, INMAP_CTRL | INMAP_ALT, 1);
  inmap_InputAdd(inmap_ActionAdd(map, "mouse_only", -1, 0, nullptr), 2, 0, 0, 0, 0);
  inmap_ActionAdd(map, "UNBOUND", -1, 0, nullptr);
  // Key 0xff has no name the writer could use, so its action is written with NONE.
  inmap_InputAdd(inmap_ActionAdd(map, "ODD_KEY", -1, 0, nullptr), 1, 0, 0xff, 0, 0);
  map->version = 55;
  ASSERT_EQ(inmap_MapWrite(map, "out.inp"), 0);
  const std::string t = testkit_ReadText("out.inp");
  EXPECT_NE(t.find("// 5 Actions, 4 Inputs\r\n"), std::string::npos);
  EXPECT_NE(t.find("VERSION_NUMBER 55\r\n"), std::string::npos);
  // The map was given no threshold, so this is the starting 0x400 in decimal.
  EXPECT_NE(t.find("THROTTLE_THRESHOLD 1024\r\n"), std::string::npos);
  EXPECT_NE(t.find("KEYBOARD STANDARD\r\n"), std::string::npos);
  EXPECT_NE(t.find("JOYSTICK SIDEWINDER\r\n"), std::string::npos);
  // Names are padded to the longest one plus three: THROTTLE_DOWN has 13 letters, so the inputs
  // start after 16 characters.
  EXPECT_NE(t.find("SHOOT_LIST      ENTER\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("THROTTLE_DOWN   HOLD CTRL ALT SUBTRACT\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("ODD_KEY         NONE\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("UNBOUND         NONE\r\n"), std::string::npos) << t;
  // The search minds case, so the action name mouse_only does not count as a hit.
  EXPECT_EQ(t.find("MOUSE"), std::string::npos) << t;
  inmap_MapFree(map);
}

// Every binding as a line of text, sorted (the file groups bindings by device type).
std::string describe(_INMAP* map) {
  std::vector<std::string> lines;
  for (_INMAP_INPUT* b = map->first_input; b; b = b->next)
    lines.push_back(std::string(b->action->name) + " " + std::to_string(b->kind) + "/" + std::to_string(b->type) + "/" +
                    std::to_string(b->code) + "/" + std::to_string(b->modifiers) + "/" + std::to_string(b->hold));
  // Equal bindings stay as separate lines, so one that is lost or doubled still shows when two
  // maps are compared.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The two tables hold 390 and 60 rows, and a row makes one binding, so the map has 450. That
// number must survive the file.
TEST(InmapFile, TheDefaultsWrittenAndReadBackAreTheSameMap) {
  TestFolder folder;
  EXPECT_EQ(inmap_DefaultsCount(inmap_BuiltInDefaults), 390);
  EXPECT_EQ(inmap_DefaultsCount(inmap_ZephrClassDefaults), 60);
  _INMAP* map = inmap_MapCreate(inmap_BuiltInDefaults);
  ASSERT_NE(map, nullptr);
  inmap_DefaultsApply(map, inmap_ZephrClassDefaults);
  EXPECT_EQ(map->input_count, 450);
  // A map made from defaults has no version, so one is set here to see it come back.
  map->version = 55;
  inmap_ActionsSort(map);
  ASSERT_EQ(inmap_MapWrite(map, "ZEPHR.INP"), 0);
  _INMAP* back = inmap_MapRead("ZEPHR.INP");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->version, 55);
  EXPECT_EQ(back->input_count, 450);
  EXPECT_EQ(describe(back), describe(map));
  inmap_MapFree(back);
  inmap_MapFree(map);
}

TEST(InmapFile, AnOutdatedFileIsRewrittenFromTheDefaultsAndTheReportHasItsSections) {
  TestFolder folder;
  // Fills app_Profile, where inmap_Load finds the name of the map file.
  app_FillProductProfile();
  // Version 54 is one behind. The action of its own serves as a mark: it must be gone once the
  // defaults have replaced the file.
  testkit_WriteText("ZEPHR.INP", "VERSION_NUMBER 54\nKEYBOARD STANDARD\nMY_OWN_ACTION Q\n");
  _INMAP* map = inmap_Load();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map, inmap_Current);
  EXPECT_EQ(map->version, 55);
  EXPECT_EQ(inmap_ActionFind(map, "MY_OWN_ACTION"), nullptr);
  EXPECT_NE(inmap_ActionFind(map, "FIRE_CANNON")->handler, nullptr);
  // Sorted by name.
  for (_INMAP_ACTION* a = map->first_action; a && a->next; a = a->next)
    EXPECT_LE(strcasecmp(a->name, a->next->name), 0);
  const std::string file = testkit_ReadText("ZEPHR.INP");
  EXPECT_NE(file.find("VERSION_NUMBER 55"), std::string::npos);
  // While a map is current, inmap_Load returns it unread, so it has to go before the second file
  // is tried.
  inmap_Free();
  EXPECT_EQ(inmap_Current, nullptr);
  // A file of the right version is kept as it is.
  testkit_WriteText("ZEPHR.INP", "VERSION_NUMBER 55\nKEYBOARD STANDARD\nMY_OWN_ACTION Q\nFIRE_CANNON Z\n");
  map = inmap_Load();
  ASSERT_NE(map, nullptr);
  // Just the two actions of the file: defaults are not mixed into a map of the right version.
  EXPECT_EQ(map->action_count, 2);
  const std::string report = testkit_ReadText("_inptmap.txt");
  // Heading and first name are searched as one piece, so the name must follow directly under its
  // heading.
  const size_t mapped = report.find("// ACTIONS THAT ARE SUPPORTED AND MAPPED\r\nFIRE_CANNON\r\n");
  const size_t unsupported = report.find("// ACTIONS THAT ARE NOT SUPPORTED BUT MAPPED\r\nMY_OWN_ACTION\r\n");
  const size_t unmapped = report.find("// ACTIONS THAT ARE SUPPORTED BUT NOT MAPPED\r\nSNAPSHOT\r\n");
  EXPECT_NE(mapped, std::string::npos) << report;
  EXPECT_NE(unsupported, std::string::npos) << report;
  EXPECT_NE(unmapped, std::string::npos) << report;
  EXPECT_LT(mapped, unsupported);
  EXPECT_LT(unsupported, unmapped);
  // The search starts at the last heading, because the name rightly appears further up among the
  // mapped ones.
  EXPECT_EQ(report.find("FIRE_CANNON", unmapped), std::string::npos);
  inmap_Free();
}

// Works on the built-in defaults with no map installed, as the fix-up changes the records of
// inmap_Current alone.
TEST(InmapFile, TheCtrlFixupShiftsTheButtonsAndMakesButtonFourCtrl) {
  inmap_Current = inmap_MapCreate(inmap_BuiltInDefaults);
  ASSERT_NE(inmap_Current, nullptr);
  {
    TestFolder folder;  // the fix-up rewrites the report
    inmap_CtrlFixup();
  }
  // Lists an action's buttons for joystick type 0 by number: codes from 15 on are buttons, so 15 -
  // 14 = 1 and 18 - 14 = 4.
  auto buttons_of = [](const char* name) {
    std::vector<int32_t> codes;
    for (_INMAP_INPUT* b = inmap_ActionFind(inmap_Current, name)->first_input; b; b = b->action_next)
      if (b->kind == INMAP_JOYSTICK && b->type == 0 && b->code >= 15) codes.push_back(b->code - 14);
    return codes;
  };
  // After the fix-up button 1 can only come from 2, 2 from 3, and 3 from 4.
  EXPECT_EQ(buttons_of("FIRE_CURRENT_WEAPON"), std::vector<int32_t>{1});
  EXPECT_EQ(buttons_of("SELECT_WEAPON_NEXT"), std::vector<int32_t>{2});
  EXPECT_EQ(buttons_of("TARGET_NEXT"), std::vector<int32_t>{3});
  EXPECT_EQ(buttons_of("FIRE_CANNON"), std::vector<int32_t>{});
  _INMAP_ACTION* ctrl = inmap_ActionFind(inmap_Current, "CTRL");
  ASSERT_NE(ctrl, nullptr);
  // The defaults have CTRL added without a handler, so a handler here shows that the map was bound
  // again.
  EXPECT_NE(ctrl->handler, nullptr);
  int32_t holds = 0;
  for (_INMAP_INPUT* b = ctrl->first_input; b; b = b->action_next) {
    EXPECT_EQ(b->code, 18);
    EXPECT_EQ(b->modifiers, 0u);
    holds += b->hold;
  }
  EXPECT_GT(holds, 0);
  inmap_MapFree(inmap_Current);
  inmap_Current = nullptr;
}

TEST(InmapFile, BindingTextsComeFromTheReadableNames) {
  char in[64], act[64];
  _INMAP* map = inmap_MapCreate(nullptr);
  _INMAP_ACTION* a = inmap_ActionAdd(map, "FIRE_CANNON", 259, 1, nullptr);
  _INMAP_INPUT* b = inmap_InputAdd(a, 1, 0, 0x70, INMAP_CTRL | INMAP_SHIFT, 1);
  // No texts are loaded from here on, so the first call must fail and leave an empty string in the
  // buffer.
  inmap_TextFree();
  EXPECT_EQ(inmap_BindingText(b, in, sizeof in, act, sizeof act), -1);
  EXPECT_STREQ(in, "");
  {
    TestFolder folder;
    testkit_InitPools();
    file_ResetState();
    BINW_TABLE table;
    std::vector<uint8_t> bytes;
    std::string error;
    // Builds the text table from its source and loads it from the test folder. The texts stay in
    // memory after the folder is gone.
    ASSERT_TRUE(binw_Compile(content_TextSource("inputmap.txt"), &table, &error)) << error;
    ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
    testkit_WriteFile("INPUTMAP.BIN", bytes);
    ASSERT_EQ(inmap_TextLoad(), 0);
  }
  ASSERT_EQ(inmap_BindingText(b, in, sizeof in, act, sizeof act), 0);
  EXPECT_STREQ(in, "HOLD CTRL + SHIFT + F1");
  EXPECT_STREQ(act, "Fire cannon");
  // Every input name, type and action has its readable name; the texts are cut to the buffers.
  for (const _INMAP_DEFAULT* row = inmap_BuiltInDefaults; row->action; ++row)
    EXPECT_NE(inmap_Text(inmap_InputFind(row->kind, row->code)->text), nullptr) << row->action;
  for (const _ACTION_DEF* d = inmap_ActionTable; d->name; ++d) EXPECT_NE(inmap_Text(d->number), nullptr) << d->name;
  for (const _INMAP_TYPE_NAME& t : inmap_JoystickTypes) EXPECT_NE(inmap_Text(t.text), nullptr) << t.name;
  // Six bytes hold five characters and the terminator. Cutting the text is not a failure, so the
  // result is still 0.
  char small[6];
  ASSERT_EQ(inmap_BindingText(b, small, sizeof small, act, sizeof act), 0);
  EXPECT_STREQ(small, "HOLD ");
  // The action's text is looked up by number and not by name, so an unknown number fails although
  // the name is unchanged.
  b->action->number = 9999;
  EXPECT_EQ(inmap_BindingText(b, in, sizeof in, act, sizeof act), -1);
  inmap_TextFree();
  inmap_MapFree(map);
}

// Rows keep the map's order, with the bindings of other types and of the mouse skipped and not
// counted.
TEST(InmapFile, TheKeyHelpRowsAreTheBindingsOfTheCurrentKeyboardAndJoystickTypes) {
  {
    TestFolder folder;
    testkit_InitPools();
    file_ResetState();
    BINW_TABLE table;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(binw_Compile(content_TextSource("inputmap.txt"), &table, &error)) << error;
    ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
    testkit_WriteFile("INPUTMAP.BIN", bytes);
    ASSERT_EQ(inmap_TextLoad(), 0);
  }
  EXPECT_EQ(inmap_HelpRowCount(), 0) << "no map loaded";
  inmap_Current = inmap_MapCreate(nullptr);
  _INMAP_ACTION* a = inmap_ActionAdd(inmap_Current, "FIRE_CANNON", 259, 1, nullptr);
  inmap_InputAdd(a, INMAP_JOYSTICK, 2, 0, 0, 0);  // another stick's
  inmap_InputAdd(a, INMAP_KEYBOARD, 0, 0x70, INMAP_CTRL, 0);
  inmap_InputAdd(a, INMAP_MOUSE, 0, 0, 0, 0);  // no mouse rows
  inmap_InputAdd(a, INMAP_JOYSTICK, 0, 0, 0, 0);
  inmap_KeyboardTypeSet(0);
  inmap_JoystickTypeSet(0);
  char in[64], act[64];
  ASSERT_EQ(inmap_HelpRowCount(), 2);
  ASSERT_TRUE(inmap_HelpRow(0, in, sizeof in, act, sizeof act));
  EXPECT_STREQ(in, "CTRL + F1");
  EXPECT_STREQ(act, "Fire cannon");
  ASSERT_TRUE(inmap_HelpRow(1, in, sizeof in, act, sizeof act));
  EXPECT_STREQ(act, "Fire cannon");
  // With two rows the last index is 1, so 2 is past the end.
  EXPECT_FALSE(inmap_HelpRow(2, in, sizeof in, act, sizeof act));
  EXPECT_FALSE(inmap_HelpRow(-1, in, sizeof in, act, sizeof act));
  // The other stick's binding shows once its type is chosen, in the map's order.
  inmap_JoystickTypeSet(2);
  ASSERT_EQ(inmap_HelpRowCount(), 2);
  // The type 2 binding was added before the key, so it takes row 0 and the key moves to row 1.
  ASSERT_TRUE(inmap_HelpRow(1, in, sizeof in, act, sizeof act));
  EXPECT_STREQ(in, "CTRL + F1");
  // The chosen type is shared state and outlives the map, so it is set back for the tests that
  // follow.
  inmap_JoystickTypeSet(0);
  inmap_TextFree();
  inmap_MapFree(inmap_Current);
  inmap_Current = nullptr;
}

}  // namespace
