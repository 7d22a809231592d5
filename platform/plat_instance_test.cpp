// Instance slots: counting, and an exit while the raise listener runs.
#include "platform/plat_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string private_runtime_dir() {
  std::string dir = std::filesystem::temp_directory_path() / ("zph-inst-" + std::to_string(std::rand()));
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  return dir;
}

TEST(PlatInstanceDeathTest, ExitWhileListeningKeepsItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string dir = private_runtime_dir();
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
