// Registry paths over a key store in a temporary configuration folder.
#include "shell/ereg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/plat_keystore.h"
#include "shell/testkit_files.h"

namespace {

// Each fixture test works on a key store of its own: SetUp points XDG_CONFIG_HOME at a temporary
// folder and TearDown puts the earlier value back. Keys are written with plat_KeySetString, then
// opened with ereg_OpenPath and read through the record it answers, so both sides have to resolve
// the same store. The component tests touch no store and run without the fixture.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. An unset variable
    // and an empty one both leave saved_ empty; had_ tells them apart for TearDown.
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  TestFolder folder_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(Registry, ReadsTheInstallDirectory) {
  ASSERT_TRUE(plat_KeySetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ", "Directory", "/opt/zephr"));
  char path[EREG_MAX_PATH];
  ASSERT_TRUE(plat_KeyStorePath(path, sizeof path));
  EXPECT_EQ(std::string(path), folder_.path() + "/zph/registry.txt");

  // The letter case differs from the written path in each component, so the open succeeds only if
  // key names are matched without case.
  _REGISTRY* r = ereg_OpenPath("hkey_local_machine\\Software\\QUILLMARK\\tbq", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 4);
  char value[64] = "";
  EXPECT_EQ(ereg_QueryString(r, "DIRECTORY", value, sizeof value), 0);
  EXPECT_STREQ(value, "/opt/zephr");
  EXPECT_EQ(ereg_QueryString(r, "Missing", value, sizeof value), -1);
  // The value needs 11 bytes with its terminator, so a buffer of 4 makes the query fail instead of
  // cutting the text.
  char small[4];
  EXPECT_EQ(ereg_QueryString(r, "Directory", small, sizeof small), -1);
  ereg_ClosePath(r);

  _REGISTRY* parent = ereg_OpenPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark", 0);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(ereg_QueryString(parent, "Directory", value, sizeof value), -1);  // values belong to their own key
  ereg_ClosePath(parent);
}

TEST_F(Registry, RefusesBadPaths) {
  EXPECT_EQ(ereg_OpenPath("HKEY_LOCAL_MACHINE", 0), nullptr);
  EXPECT_EQ(ereg_OpenPath("HKEY_NOWHERE\\SOFTWARE", 0), nullptr);
  EXPECT_EQ(ereg_OpenPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ", 0), nullptr);  // empty store
  EXPECT_EQ(ereg_OpenPath(nullptr, 0), nullptr);
  // Only A\B is given a value, yet A must open as well: a key exists once something lies below it.
  ASSERT_TRUE(plat_KeySetString("HKEY_CURRENT_USER\\A\\B", "V", "1"));
  EXPECT_NE(ereg_OpenPath("HKEY_CURRENT_USER\\A", 0), nullptr);
  EXPECT_TRUE(plat_KeyDelete("HKEY_CURRENT_USER\\A"));
  EXPECT_EQ(ereg_OpenPath("HKEY_CURRENT_USER\\A", 0), nullptr);
}

TEST(RegistryPaths, Components) {
  EXPECT_EQ(ereg_CountComponents("A\\B\\C"), 3);
  EXPECT_EQ(ereg_CountComponents("A"), 1);
  EXPECT_EQ(ereg_CountComponents(""), 0);
  char part[8];
  const char* rest = ereg_NextComponent("ROOT\\KEY", part, sizeof part);
  EXPECT_STREQ(part, "ROOT");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(ereg_NextComponent(rest, part, sizeof part), nullptr);
  EXPECT_STREQ(part, "KEY");
  // Eight bytes hold seven characters and the terminator, so the 13-letter component is cut to
  // "LONGCOM".
  ereg_NextComponent("LONGCOMPONENT", part, sizeof part);
  EXPECT_STREQ(part, "LONGCOM");
  EXPECT_EQ(ereg_EqualNoCase("Hkey_Users", "HKEY_USERS"), 1);
}

}  // namespace
