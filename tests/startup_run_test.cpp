// A whole start that fails: the program started in an installation without its common archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/app_run.h"
#include "platform/plat_win.h"
#include "tests/demo_fixture.h"

namespace fs = std::filesystem;

// A whole start in an installation whose common archive is missing: the loading window
// climbs through its steps in order, the missing "finalkvf.txt" is reported after the
// archives are mounted, and the run ends with the failure code.
TEST(StartupRun, MissingArchiveMarkEndsTheStartWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    fs::path dir = demo_EnterFreshCopy("zph_start_run");
    if (dir.empty()) std::exit(3);
    fs::remove(dir / "COMMON.KVF");
    int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
    demo_Leave(dir, fs::temp_directory_path());
    std::exit(code);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "\\.\\.\\. 0%\n.*\\.\\.\\. 2%\n.*\\.\\.\\. 4%\n.*\\.\\.\\. 5%\n.*\\.\\.\\. 10%\n.*\\.\\.\\. 20%\n"
              ".*\\.\\.\\. 30%\n.*\\.\\.\\. 35%\n.*\\.\\.\\. 40%\n.*\\.\\.\\. 45%\n.*\\.\\.\\. 50%\n"
              ".*\\.\\.\\. 55%\n.*finalkvf\\.txt");
}
