// Dialogs with a prompt, text fields and OK and Cancel, answered by script until windows draw them.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

constexpr int32_t PLAT_FIELD_DIALOG_FIELDS = 2;

struct PLAT_FIELD_DIALOG {
  const char* name;                      // the dialog's resource name ("AUTHORIZATIONBOX")
  const char* caption;                   // the title
  const char* prompt;                    // the static text
  int32_t fields;                        // how many fields (0 to PLAT_FIELD_DIALOG_FIELDS)
  char* text[PLAT_FIELD_DIALOG_FIELDS];  // out: each field's text, cut to its size with the terminator
  int32_t size[PLAT_FIELD_DIALOG_FIELDS];
};

// Shows the dialog over the owner: 1 for OK (the fields filled), 0 for Cancel. The dialog
// prints its caption and prompt to standard error and takes the next scripted answer; with
// none it answers Cancel, since nobody can type into its fields.
int32_t plat_FieldDialog(PLAT_HWND owner, PLAT_FIELD_DIALOG* dialog);

// The companions put a dialog of real windows in place: it answers 1 or 0, or -1 when it cannot
// be shown (no display and no typed keys waiting), and the scripted answer is taken then.
typedef int32_t (*PLAT_FIELD_DIALOG_WINDOW)(PLAT_HWND owner, PLAT_FIELD_DIALOG* dialog);
void plat_FieldDialogSetWindow(PLAT_FIELD_DIALOG_WINDOW show);

// Tests: queue the next answers with the texts of the fields; read the dialogs shown (their
// names and prompts) and forget them with the queued answers.
void plat_FieldDialogScript(int32_t result, const char* field0, const char* field1);
int32_t plat_FieldDialogCount();
const char* plat_FieldDialogName(int32_t index);
const char* plat_FieldDialogPrompt(int32_t index);
void plat_FieldDialogClear();
