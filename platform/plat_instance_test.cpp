// Instance slots: counting, and an exit while the raise listener runs.
#include "platform/plat_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A new folder of this run's own (mkdtemp makes it private), so that runs side by side never
// share their instance slots.
std::string private_runtime_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zph-inst-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) return "";
  return name.data();
}

TEST(PlatInstanceDeathTest, ExitWhileListeningKeepsItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string dir = private_runtime_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EXIT(
      {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (plat_InstanceRegister("ZPHTEST") != 1) std::exit(9);
        if (plat_InstanceCount("ZPHTEST") != 1) std::exit(8);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
