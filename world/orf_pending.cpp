// Stand-in until the start-up module brings the fatal boxes.
#include "world/orf_pending.h"

#include "platform/plat_msgbox.h"
#include "shell/app.h"
#include "shell/appstr.h"
#include "shell/print.h"
#include "shell/wnd.h"

// Words the message by which of caller and item is non-null: both fill string 4, and a lone caller
// is shown as it stands. wnd_FatalExit must not return, because the declaration is noreturn.
void app_CantLoadBox(const char* caller, const char* item) {
  char text[256];
  if (caller && item)
    print_Format(app_StringGet(4), text, sizeof text, caller, item);
  else if (caller)
    print_Format("%s", text, sizeof text, caller);
  else if (item)
    print_Format(app_StringGet(5), text, sizeof text, item);
  else
    print_Format("app_XXXCantLoadXXX : %s", text, sizeof text, app_StringGet(6));
  plat_MessageBox(nullptr, text, app_Title(), MB_OK | MB_ICONERROR);
  wnd_FatalExit();
}
