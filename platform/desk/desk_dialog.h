// The companions' field dialogs as windows of their own controls: a prompt, the fields, OK and Cancel.
#pragma once
#include <cstdint>

#include "platform/desk/desk_surface.h"
#include "platform/plat_fielddialog.h"

// Shows the dialog and runs its messages until OK (1) or Cancel (0). The second of two fields
// is a password edit. Enter is OK, Escape Cancel, Tab moves on. Without a display it is shown
// only when typed keys wait for it (desk_DialogType), and answers -1 otherwise.
int32_t desk_FieldDialog(PLAT_HWND owner, PLAT_FIELD_DIALOG* dialog);
// Tests: keys typed into a later dialog once it is shown (each call's keys into the next dialog
// not yet given any), as the desktop sends them: letters and digits, '\t' Tab, '\b' Backspace,
// '\n' Enter, '\x1b' Escape. Null forgets the keys not yet typed.
void desk_DialogType(const char* keys);
// The last dialog's window as it was drawn before it closed (null before any).
const DESK_SURFACE* desk_DialogLastPicture();
