// Mutants of the written default map file and crafted lines: the reader never crashes and leaves a map that
// installs, fires, writes and reads back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cockpit/input/inmap_test_support.h"
#include "shell/testkit_files.h"

namespace {

// The lists agree with their counts and every binding belongs to its map and action.
void check_map(_INMAP* map) {
  // A failed ASSERT in this helper leaves the helper alone, and the caller carries on with the
  // same map.
  int32_t actions = 0, inputs = 0, action_inputs = 0;
  for (_INMAP_ACTION* a = map->first_action; a; a = a->next, ++actions) {
    ASSERT_EQ(a->map, map);
    int32_t n = 0;
    for (_INMAP_INPUT* b = a->first_input; b; b = b->action_next, ++n) ASSERT_EQ(b->action, a);
    ASSERT_EQ(n, a->input_count);
    action_inputs += n;
  }
  for (_INMAP_INPUT* b = map->first_input; b; b = b->next, ++inputs) {
    ASSERT_EQ(b->map, map);
    // inmap_InputAdd stores a kind outside 0 to 3 as 0, so no text may lead to another value.
    ASSERT_GE(b->kind, 0);
    ASSERT_LE(b->kind, 3);
  }
  EXPECT_EQ(actions, map->action_count);
  EXPECT_EQ(inputs, map->input_count);
  // A binding sits on two lists, its map's and its action's, so equal totals show that none is
  // missing from one of them.
  EXPECT_EQ(action_inputs, inputs);
  EXPECT_GE(map->threshold, 0);
  EXPECT_LE(map->threshold, 0xffff);
}

class InmapFuzz : public InmapFixture {
 protected:
  // Parses, checks, installs, presses every key and button once, writes and reads back.
  void Exercise(const std::string& text) {
    _INMAP* map = inmap_MapCreate(nullptr);
    // The size is passed because mutants may hold zero bytes, where a length taken with strlen
    // would stop early.
    ASSERT_EQ(inmap_MapParse(map, text.data(), static_cast<int32_t>(text.size())), 0);
    check_map(map);
    // Binding comes before the presses so that known actions have their handlers. The null path
    // leaves out the report.
    inmap_MapBind(map, inmap_ActionTable, nullptr);
    inmap_Current = map;
    inmap_Install(map);
    // The step of 7 takes the codes 0, 7, 14 up to 252, which makes 37 of the 256.
    for (uint32_t k = 0; k < 256; k += 7) {
      Down(k);
      Tick();
      Up(k);
    }
    for (int32_t j = 0; j < INMAP_JOY_INPUTS; ++j) {
      inmap_JoystickEvent(j, 1);
      Tick();
      inmap_JoystickEvent(j, 0);
    }
    ASSERT_EQ(inmap_MapWrite(map, "again.inp"), 0);
    _INMAP* back = inmap_MapRead("again.inp");
    ASSERT_NE(back, nullptr);
    check_map(back);
    inmap_MapFree(back);
    // The map is uninstalled before it is freed, the order inmap_Free also keeps, so that no
    // installed binding points into freed memory.
    inmap_Install(nullptr);
    inmap_MapFree(map);
    inmap_Current = nullptr;
  }
};

TEST_F(InmapFuzz, MutantsOfTheDefaultFileLeaveAWorkingMap) {
  TestFolder folder;
  _INMAP* defaults = inmap_MapCreate(inmap_BuiltInDefaults);
  inmap_DefaultsApply(defaults, inmap_ZephrClassDefaults);
  ASSERT_EQ(inmap_MapWrite(defaults, "ZEPHR.INP"), 0);
  inmap_MapFree(defaults);
  const std::string original = testkit_ReadText("ZEPHR.INP");
  ASSERT_GT(original.size(), 1000u);
  // The fixed seed repeats the same mutants on each run of a build, so a round number in the trace
  // is enough to find a failing text again.
  std::mt19937 rng(1234);
  for (int32_t round = 0; round < 60; ++round) {
    std::string text = original;
    const int32_t edits = 1 + static_cast<int32_t>(rng() % 40);
    for (int32_t e = 0; e < edits; ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[at] = static_cast<char>(rng() & 0xff); break;
        case 1: text.erase(at, rng() % 64); break;
        case 2: text.insert(at, std::string(rng() % 3000, static_cast<char>('A' + rng() % 26))); break;
        default: text.insert(at, std::string(1 + rng() % 8, '"')); break;
      }
      // The next edit takes a remainder by the text's size, so an erase that leaves nothing must
      // be followed by at least one character.
      if (text.empty()) text = "X";
    }
    SCOPED_TRACE(round);
    Exercise(text);
  }
}

TEST_F(InmapFuzz, CraftedLinesReadSafely) {
  TestFolder folder;
  const std::string long_name(1023, 'N');
  // The entry with zero bytes gives its length of 24. Built from the pointer alone it would end
  // after the 12 characters before the first zero.
  const std::string crafted[] = {
      long_name + " SPACE HOLD\n",
      std::string(1024, 'Q') + " Z\n" + std::string(5000, ' ') + "FIRE_CANNON B1\n",
      "A " + std::string(1500, 'Z') + " Z\n",
      std::string("FIRE_CANNON \0SPACE\0HOLD\n", 24),
      "\xff\xfe\x01\x02 \x80\x81 HOLD CTRL SHIFT ALT\r\n\r\n\r\r\n",
      "KEYBOARD -99999999999999999999\nA Z\nJOYSTICK 2147483647\nB B16\nJOYSTICK STANDARD\nC HAT_RIGHT U_MAX\n",
      "VERSION_NUMBER\nTHROTTLE_THRESHOLD 0x10000\nTHROTTLE_THRESHOLD +70000\n\"\"\"\n\" \" \" \"\n",
      "A MOUSE_LEFT MOUSE_RIGHT\nA NONE NONE NONE\n// \n/",
      std::string(200000, '\n'),
  };
  for (const std::string& text : crafted) {
    // The trace is cut to 40 characters because one entry is 200000 line ends long.
    SCOPED_TRACE(text.substr(0, 40));
    Exercise(text);
  }
  _INMAP* map = inmap_MapCreate(nullptr);
  const std::string first = crafted[0];
  inmap_MapParse(map, first.data(), static_cast<int32_t>(first.size()));
  // The search compares whole names, so it succeeds only if the reader kept all 1023 letters.
  ASSERT_NE(inmap_ActionFind(map, long_name.c_str()), nullptr);
  inmap_MapFree(map);
}

}  // namespace
