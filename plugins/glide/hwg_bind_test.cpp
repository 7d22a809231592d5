// The renderer plug-in's exports and its binding of the 3-D runtime: the descriptor's checks
// and slots, the status texts and name, and the board query's answers.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/plat_library.h"
#include "plugins/glide/hwg_test_support.h"

namespace {

// The plug-in opened a second time, for its exports that the game does not call.
struct PluginExports {
  // Members are initialised in the order of their declaration, so the library must stand before
  // the pointers looked up in it.
  PLAT_LIBRARY* library = plat_LoadLibrary(GlideRig::built("libhw_glide.so").c_str());
  HW3D_GET_DESCRIPTOR get_descriptor =
      reinterpret_cast<HW3D_GET_DESCRIPTOR>(plat_GetProcAddress(library, "hw3d_GetDescriptor"));
  const char* (*error_text)(int32_t) =
      reinterpret_cast<const char* (*)(int32_t)>(plat_GetProcAddress(library, "hw3d_GetErrorStr"));
  const char* (*name)() = reinterpret_cast<const char* (*)()>(plat_GetProcAddress(library, "hw3d_GetNameStr"));
  ~PluginExports() { plat_FreeLibrary(library); }
};

bool no_slot_written(const _HW3D_DESCRIPTOR& d) {
  _HW3D_DESCRIPTOR empty{};
  // The size is the caller's own entry and is copied across; the rest must still be zero.
  empty.size = d.size;
  return std::memcmp(&empty, &d, sizeof(d)) == 0;
}

}  // namespace

TEST(GlideExports, TheDescriptorIsCheckedThenFilledWhole) {
  PluginExports plugin;
  ASSERT_TRUE(plugin.get_descriptor && plugin.error_text && plugin.name);
  const int32_t size = static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR));
  struct Case {
    int32_t version, size, status;
  } cases[] = {{0x100, size, -3}, {0x101, size - 8, -3}, {0x101, 132, -3}, {0x101, size, 0}};
  // Three rows are refused with -3: the wrong version with the right size, then the right version
  // with a size 8 short and with 132. The last row has both right.
  for (const Case& c : cases) {
    _HW3D_DESCRIPTOR d{};
    d.size = c.size;
    EXPECT_EQ(plugin.get_descriptor(nullptr, &d, c.version), c.status) << c.version << " " << c.size;
    if (c.status != 0) {
      EXPECT_TRUE(no_slot_written(d)) << c.version << " " << c.size;
      continue;
    }
    EXPECT_EQ(d.size, size);
    EXPECT_NE(d.settings, nullptr);
    const auto* slots = reinterpret_cast<void* const*>(&d.hw3d_Open);
    for (int32_t i = 0; i < 31; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    // The end of slot 30 must be the end of the descriptor, so the 31 pointers checked are the
    // whole table; a slot added to the type fails here until the count follows.
    EXPECT_EQ(reinterpret_cast<const char*>(&slots[31]), reinterpret_cast<const char*>(&d) + sizeof(d));
  }
}

TEST(GlideExports, StatusTextsAndTheName) {
  PluginExports plugin;
  // A text stands at the negated status: -8 finds texts[8].
  const char* texts[] = {"Status Okay",
                         "3D Card Error",
                         "DLL Not Found",
                         "Incorrect Software Version",
                         "Installed Glide driver is not supported",
                         "Hardware Error",
                         "Unsupported Resolution",
                         "Glide driver present, hardware not detected",
                         "Glide driver not detected"};
  for (int32_t code = 0; code >= -8; --code) EXPECT_STREQ(plugin.error_text(code), texts[-code]) << code;
  // -9 and 1 are the nearest codes outside 0 to -8.
  for (int32_t code : {-9, 1, 100, -1000}) EXPECT_STREQ(plugin.error_text(code), "Unknown Error") << code;
  EXPECT_STREQ(plugin.name(), "3Dfx Voodoo1/Voodoo2 (Glide)");
}

TEST(GlideBinding, TheBoardQueryAnswersByRuntimeAndBoard) {
  GlideRig rig;
  struct Case {
    const char* board;
    std::string runtime;
    int32_t status;
    int32_t two_units;  // the two-unit textured-polygon routine in its slot
  } cases[] = {
      {"", "/nowhere/libglide2x.so", -8, 0},
      {"", GlideRig::lacking_runtime(), -8, 0},
      {"boards=0", GlideRig::runtime(), -7, 0},
      {"type=2", GlideRig::runtime(), -7, 0},
      {"units=0", GlideRig::runtime(), -1, 0},
      {"draw=1", GlideRig::runtime(), -7, 0},
      {"type=0,revision=2,units=1,version=Glide 2.42", GlideRig::runtime(), -4, 0},
      {"type=0,revision=2,units=1,version=Glide 2.43", GlideRig::runtime(), 0, 0},
      {"type=0,revision=2,units=2,version=2.60", GlideRig::runtime(), 0, 0},
      {"type=0,revision=2,units=1,version=unknown", GlideRig::runtime(), 0, 0},
      {"type=0,revision=256,units=2,version=2.50", GlideRig::runtime(), 0, 1},
      {"type=0,revision=256,units=2,version=2.46", GlideRig::runtime(), -4, 0},
      {"type=0,revision=256,units=1,version=2.50", GlideRig::runtime(), 0, 0},
      {"type=3,units=1", GlideRig::runtime(), 0, 0},
      {"", GlideRig::runtime(), 0, 1},
      {"type=1,units=1", GlideRig::runtime(), 0, 0},
  };
  // Below revision 256 take_board wants version 2.43, from 256 on 2.5, so 2.46 is refused with -4
  // on revision 256. The text "unknown" holds no "2.", which skips the check. Revision 2 keeps the
  // one-unit routine even with two units. A board without texture units passes take_board and is
  // refused after it with -1.
  for (const Case& c : cases) {
    // One rig serves the rows in turn, so a two-unit slot left over from an earlier row would show
    // in a later one-unit row.
    EXPECT_EQ(rig.Bind(c.board, c.runtime), c.status) << c.board << " " << c.runtime;
    if (c.status != 0) {
      EXPECT_FALSE(hw3d_LibraryLoaded()) << c.board;
      continue;
    }
    // The one-unit routine is the one the descriptor export writes.
    PluginExports plugin;
    _HW3D_DESCRIPTOR scratch{};
    scratch.size = sizeof(scratch);
    ASSERT_EQ(plugin.get_descriptor(nullptr, &scratch, HW3D_VERSION), 0);
    ASSERT_NE(hw3d_Descriptor.hw3d_DrawTexturedPolygon, nullptr);
    // Both handles reach the same loaded plug-in, so the pointers can be compared: they differ
    // when hw3d_InitOnce has put hwg_DrawTexturedTwoUnit into the game's descriptor.
    EXPECT_EQ(hw3d_Descriptor.hw3d_DrawTexturedPolygon != scratch.hw3d_DrawTexturedPolygon, c.two_units == 1)
        << c.board;
  }
}

TEST(GlideBinding, TheQueryAsTheRuntimeSawIt) {
  GlideRig rig;
  ASSERT_EQ(rig.Bind("type=0,revision=2,units=1,fb=4,tex=2,sli=1,version=Glide 2.43"), 0);
  // The details are queried after grGlideInit, the version is read for this board type because its
  // minimum depends on the revision just queried, and the board is selected last, once accepted.
  EXPECT_EQ(rig.Take(),
            "grSstQueryBoards() = 1 {boards 1 type 0}\n"
            "grGlideInit()\n"
            "grSstQueryHardware() = 1 {type 0 fb 4 revision 2 units 1 tex 2 sli 1}\n"
            "grGlideGetVersion() {\"Glide 2.43\"}\n"
            "grSstSelect(0)\n");
  EXPECT_EQ(hw3d_Control(4), 1);
  // A second-generation board never runs interleaved, whatever it reports.
  ASSERT_EQ(rig.Bind("sli=1"), 0);
  // The 1 of the former binding must be gone: hw3d_InitOnce clears the flag, and take_board reads
  // sli_detect for the GR_SSTTYPE_VOODOO type alone.
  EXPECT_EQ(hw3d_Control(4), 0);
}
