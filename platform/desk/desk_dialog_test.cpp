// Field dialogs of the companions' controls: filled by desktop keys, answered by Enter, Escape and the buttons.
#include "platform/desk/desk_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/desk/desk_widget.h"

namespace {

// Drives the field dialogs through plat_FieldDialog with desk_FieldDialog installed as their
// window, and checks the answer, the returned field texts and the drawn picture. SetUp clears the
// scripted state before installing the window; TearDown also drops keys not yet typed, so none
// reach a later test's dialog. Keys must be queued with desk_DialogType before the dialog is
// opened, because the call returns only once the dialog has been answered.
class DeskDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_Init();
    plat_FieldDialogClear();
    plat_FieldDialogSetWindow(desk_FieldDialog);
  }
  void TearDown() override {
    desk_DialogType(nullptr);
    plat_FieldDialogSetWindow(nullptr);
    plat_FieldDialogClear();
  }
  // The credentials dialog as the lobby browser shows it: its answer and the two fields.
  static int32_t credentials(std::string* user, std::string* password) {
    // Both buffers start with a marker text, so a cancelled dialog, which must leave them alone,
    // can be told from an OK with an empty field.
    char u[16] = "unchanged", p[16] = "unchanged";
    PLAT_FIELD_DIALOG d{"AUTHORIZATIONBOX", "Username and Password Required", "Enter username", 2, {u, p}, {16, 16}};
    int32_t result = plat_FieldDialog(nullptr, &d);
    *user = u;
    *password = p;
    return result;
  }
};

TEST_F(DeskDialog, TypedKeysFillTheFieldsAndEnterAnswersOk) {
  // Tab goes from user to password, then OK, then Cancel: the second row's third Tab therefore
  // puts Enter on Cancel. In the last row 26 letters meet a 16-byte field, which keeps 15 and the
  // terminator.
  struct Case {
    const char* keys;
    int32_t result;
    const char* user;
    const char* password;
  } cases[] = {
      {"pilot\tsecret\n", 1, "pilot", "secret"},
      {"pilotx\b\tab\t\t\n", 0, "unchanged", "unchanged"},  // Enter on Cancel
      {"pilot\t\t\n", 1, "pilot", ""},                      // Enter on OK
      {"pilot\x1b", 0, "unchanged", "unchanged"},
      {"abcdefghijklmnopqrstuvwxyz\n", 1, "abcdefghijklmno", ""},  // the field's size
  };
  for (const Case& c : cases) {
    desk_DialogType(c.keys);
    std::string user, password;
    EXPECT_EQ(credentials(&user, &password), c.result) << c.keys;
    EXPECT_EQ(user, c.user) << c.keys;
    EXPECT_EQ(password, c.password) << c.keys;
    EXPECT_EQ(desk_Focus(), nullptr) << "the dialog's controls are gone";
  }
}

TEST_F(DeskDialog, ThePasswordFieldShowsNoLetterAndTheRetryBoxHasOnlyButtons) {
  desk_DialogType("ab\tab\n");
  std::string user, password;
  ASSERT_EQ(credentials(&user, &password), 1);
  EXPECT_EQ(password, "ab");
  const DESK_SURFACE* picture = desk_DialogLastPicture();
  ASSERT_NE(picture, nullptr);
  // The two fields hold the same letters: the first shows them, the second stars.
  int32_t differing = 0;
  // Compares the two edits pixel by pixel at the same offsets, 28 rows apart.
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 284; ++x) {
      if (desk_GetPixel(picture, 8 + x, 32 + y) != desk_GetPixel(picture, 8 + x, 60 + y)) ++differing;
    }
  }
  EXPECT_GT(differing, 40) << "more than the caret";

  PLAT_FIELD_DIALOG retry{"RETRYBOX", "Authorization failed", "Authorization failed.  Retry?", 0, {}, {}};
  desk_DialogType("\n");
  EXPECT_EQ(plat_FieldDialog(nullptr, &retry), 1);
  desk_DialogType("\t\n");
  EXPECT_EQ(plat_FieldDialog(nullptr, &retry), 0) << "Tab to Cancel";
}

TEST_F(DeskDialog, WithoutKeysHeadlessDialogsKeepTheirScriptedAnswers) {
  if (!plat_IsHeadless()) GTEST_SKIP() << "a shown dialog waits for the player";
  plat_FieldDialogScript(1, "scripted", "answer");
  std::string user, password;
  EXPECT_EQ(credentials(&user, &password), 1);
  EXPECT_EQ(user, "scripted");
  EXPECT_EQ(password, "answer");
  EXPECT_EQ(plat_FieldDialogCount(), 1);
  EXPECT_EQ(credentials(&user, &password), 0) << "no script, no keys: Cancel";
  // These keys hold no Enter or Escape, so the dialog ends as Cancel and the typed letters are not
  // copied out.
  desk_DialogType("ace");
  EXPECT_EQ(credentials(&user, &password), 0) << "the keys end and nobody answers";
  EXPECT_EQ(user, "unchanged");
}

}  // namespace
