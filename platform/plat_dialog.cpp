// Start-up dialogs through SDL's message boxes, on standard error without a display, or scripted.
#include "platform/plat_dialog.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

namespace {

struct ScriptedAnswer {
  int32_t result;
  int32_t checked;
};

// Dialogs shown this run (their three lines) and answers queued by tests.
std::vector<std::vector<std::string>> g_log;
std::deque<ScriptedAnswer> g_script;
// Names queued by tests for the next open-file dialogs; kept until answered.
std::deque<std::string> g_open_file_script;

std::string dialog_text(const PLAT_CHECK_DIALOG* d) {
  std::string text;
  for (const char* line : d->lines) {
    if (!line) continue;
    if (!text.empty()) text += "\n\n";
    text += line;
  }
  return text;
}

}  // namespace

int32_t plat_CheckDialog(PLAT_CHECK_DIALOG* d) {
  if (!d) return -2;
  std::vector<std::string> shown;
  for (const char* line : d->lines) shown.push_back(line ? line : "");
  if (g_log.size() < 64) g_log.push_back(shown);
  std::string text = dialog_text(d);
  const char* caption = d->caption ? d->caption : "";

  if (!g_script.empty()) {
    ScriptedAnswer a = g_script.front();
    g_script.pop_front();
    std::fprintf(stderr, "[%s] %s\n", caption, text.c_str());
    if (a.result >= 0) d->checked = a.checked;
    return a.result;
  }
  if (!plat_IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
    std::string check = std::string(d->ok_text ? d->ok_text : "OK") + ": " + (d->check_text ? d->check_text : "");
    SDL_MessageBoxButtonData buttons[3] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, d->ok_text ? d->ok_text : "OK"},
        {0, 2, check.c_str()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 3, d->cancel_text ? d->cancel_text : "Cancel"},
    };
    SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING, nullptr, caption, text.c_str(), 3, buttons, nullptr};
    int chosen = 0;
    // A dialog the desktop cannot show, or one that a terminal signal ended, goes to
    // standard error and answers its default (OK) below.
    bool shown = false;
    if (plat_internal_BoxBegin()) shown = SDL_ShowMessageBox(&data, &chosen) == 0;
    if (plat_internal_BoxEnd() || !shown) chosen = 0;
    if (chosen == 0) {
      std::fprintf(stderr, "[%s] %s\n", caption, text.c_str());
      return 0;
    }
    if (chosen == 1) return 0;
    if (chosen == 2) {
      d->checked = 1;
      return 0;
    }
    return -1;
  }
  std::fprintf(stderr, "[%s] %s\n", caption, text.c_str());
  return 0;
}

void plat_CheckDialogScript(int32_t result, int32_t checked) { g_script.push_back({result, checked}); }
void plat_CheckDialogClearLog() {
  g_log.clear();
  g_script.clear();
}
int32_t plat_CheckDialogCount() { return static_cast<int32_t>(g_log.size()); }
const char* plat_CheckDialogLine(int32_t index, int32_t line) {
  if (index < 0 || index >= plat_CheckDialogCount() || line < 0 || line > 2) return nullptr;
  return g_log[static_cast<size_t>(index)][static_cast<size_t>(line)].c_str();
}

bool plat_AskOpenFileName(PLAT_HWND, const char* title, const char*, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  std::fprintf(stderr, "[%s] open-file dialog\n", title ? title : "");
  if (g_open_file_script.empty()) return false;
  const std::string name = g_open_file_script.front();
  g_open_file_script.pop_front();
  if (name.empty() || static_cast<int32_t>(name.size()) >= size) return false;
  const int32_t handle = plat_FileOpen(name.c_str(), PLAT_FILE_READ);
  if (handle < 0) return false;
  plat_FileClose(handle);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name.c_str());
  return true;
}

void plat_OpenFileScript(const char* name) { g_open_file_script.push_back(name ? name : ""); }
