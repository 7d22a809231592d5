// Shell services of the E-library: the open-file dialog for choosing a file to load.
#include "shell/app_openfile.h"

#include <cstring>

#include "platform/plat_dialog.h"
#include "shell/app_state.h"

int32_t app_AskOpenFileName(const char* title, const char* filter, char* buffer, int32_t size) {
  if (!title || !filter || !buffer || size <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(size));
  return plat_AskOpenFileName(app_State.main_window, title, filter, buffer, size) ? 1 : 0;
}
