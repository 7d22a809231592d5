// Start-up dialogs: a caption, up to three lines of text, a check box, OK and Cancel.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

struct PLAT_CHECK_DIALOG {
  const char* caption;
  const char* lines[3];    // null lines are left out
  const char* check_text;  // the check box's label
  const char* ok_text;
  const char* cancel_text;
  int32_t checked;  // in: the box's state when shown; out: its state after OK
};

// Shows the dialog. Answers 0 for OK (checked then holds the box), -1 for Cancel or the
// close command, -2 for a null dialog. A desktop dialog offers the check box as a third
// button ("OK" with the box's label); without a display, or when the desktop cannot show
// it, the dialog goes to standard error and answers OK with the box unchanged.
int32_t plat_CheckDialog(PLAT_CHECK_DIALOG* dialog);

// Tests: queue answers (result and box state) for the next dialogs; read the captions of
// the dialogs shown so far.
void plat_CheckDialogScript(int32_t result, int32_t checked);
void plat_CheckDialogClearLog();
int32_t plat_CheckDialogCount();
const char* plat_CheckDialogLine(int32_t index, int32_t line);

// The open-file dialog owned by owner, with a filter of description and pattern texts (each
// ended by a NUL, the list by a second NUL): the chosen file's name into buffer (at most
// size - 1 characters) and true, or false when none was chosen. The desktop's file chooser
// (zenity, found in the system's program folders and started by its absolute path) shows the
// title, the filters and the current folder; without a display or without the chooser the
// dialog writes its title to standard error and answers that nothing was chosen. A name a
// test has queued answers first; a name that is no existing file is not accepted.
bool plat_AskOpenFileName(PLAT_HWND owner, const char* title, const char* filter, char* buffer, int32_t size);
// Tests: the name the next open-file dialog answers with.
void plat_OpenFileScript(const char* name);
// Tests: the folders (colon-separated absolute paths) the file chooser is looked for in; null
// gives back the system's program folders.
void plat_OpenFileChooserFolders(const char* folders);
