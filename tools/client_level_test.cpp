// The client's level clean-up on the demo's first quick mission: the client half's memory goes back to its marks
// and the half loads again on top of the server's, as a new level's start-up message has it load.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "session/client/client_update.h"
#include "session/rules/client_round.h"
#include "shell/mem.h"
#include "tools/demo_level_fixture.h"

namespace {

// Checks that the client half of a level can be dropped and loaded again over a server half that
// stays. Memory figures are taken with the server half alone, with both halves, after the clean-up
// and after the reload, then compared in pairs. The order matters, because each figure is only
// meaningful at its stage.
struct Figures {
  uint32_t blocks = 0, used = 0;
};
Figures figures() {
  Figures f;
  uint32_t wasted = 0;
  mem_GetStats(&f.blocks, &f.used, &wasted);
  return f;
}

class ClientLevel : public DemoLevelFixture {
 protected:
  // Packs the mission's model names back to back, each with its terminating zero, starting at the
  // mission's first slot.
  void load_client_half() {
    std::vector<uint8_t> packed;
    int32_t count = Level.mission.model_name_count;
    for (int32_t i = 0; i < count; ++i) {
      const char* name = Level.model_names[Level.first_mission_slot + i];
      packed.insert(packed.end(), name, name + std::strlen(name) + 1);
    }
    level_LoadTerrain(packed.data(), static_cast<int32_t>(packed.size()), count);
  }
};

TEST_F(ClientLevel, TheCleanUpGivesBackTheClientHalfAndTheHalfLoadsAgain) {
  level_LoadServer();
  const Figures server_only = figures();
  load_client_half();
  ASSERT_NE(level_ClientMark, nullptr);
  ASSERT_NE(level_ClientEndMark, nullptr);
  ASSERT_NE(Plane.instance, nullptr);
  const Figures both = figures();
  // Set by hand so that the zero expected after the clean-up shows a real change.
  client_State.connected = 1;

  session_ClientLevelCleanup();
  EXPECT_EQ(level_ClientMark, nullptr);
  EXPECT_EQ(level_ClientEndMark, nullptr);
  EXPECT_EQ(Plane.instance, nullptr) << "the aircraft's instance went before its memory";
  EXPECT_EQ(level_PlayersPlane, nullptr);
  EXPECT_EQ(client_State.connected, 0) << "the client waits for the new level's start-up";
  EXPECT_EQ(client_State.fade_pending, 1);
  const Figures cleaned = figures();
  EXPECT_EQ(cleaned.blocks, server_only.blocks);
  EXPECT_EQ(cleaned.used, server_only.used);

  // The server half is not loaded again, so equal figures mean the reload took just what the first
  // load did.
  load_client_half();
  EXPECT_NE(Plane.instance, nullptr);
  EXPECT_NE(level_PlayersPlane, nullptr);
  const Figures again = figures();
  EXPECT_EQ(again.blocks, both.blocks);
  EXPECT_EQ(again.used, both.used);
  // The clean-up leaves fade_pending set, so the shared state is reset before the level is
  // released.
  client_State = {};
  release_level();
}

}  // namespace
