// Message boxes through SDL, or on standard error when no display can show them.
#include "platform/plat_msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/plat_internal.h"

namespace {

struct ShownBox {
  std::string caption;
  std::string text;
};

// Boxes shown this run (for tests and for the crash report), newest last; bounded.
std::vector<ShownBox> g_log;
// Answers queued by tests for the next boxes.
std::deque<int32_t> g_script;
constexpr size_t kLogLimit = 256;

int32_t default_answer(uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

bool boxes_on_terminal() {
  const char* forced = std::getenv("ZPH_MSGBOX");
  if (forced && std::string(forced) == "stderr") return true;
  return plat_IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO);
}

}  // namespace

int32_t plat_MessageBox(PLAT_HWND, const char* text, const char* caption, uint32_t style) {
  ShownBox box{caption ? caption : "", text ? text : ""};
  if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
  g_log.push_back(box);

  if (!g_script.empty()) {
    int32_t answer = g_script.front();
    g_script.pop_front();
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
    return answer ? answer : default_answer(style);
  }
  if (!boxes_on_terminal()) {
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    uint32_t type = style & MB_TYPEMASK;
    if (type == MB_OKCANCEL) {
      buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      count = 2;
    } else if (type == MB_YESNO) {
      buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
      count = 2;
    } else {
      buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
      count = 1;
    }
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    uint32_t icon = style & MB_ICONMASK;
    if (icon == MB_ICONERROR)
      flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
      flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{flags, nullptr, box.caption.c_str(), box.text.c_str(), count, buttons, nullptr};
    int chosen = 0;
    // A terminal signal before or while the box is up ends it: it answers its default
    // button, and the signal's close of the main window follows.
    bool shown = false;
    if (plat_internal_BoxBegin()) shown = SDL_ShowMessageBox(&data, &chosen) == 0;
    const bool ended = plat_internal_BoxEnd() || !shown;
    if (!ended) return chosen > 0 ? chosen : (count == 2 ? buttons[1].buttonid : IDOK);
  }
  std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
  return default_answer(style);
}

void plat_MsgBoxScript(int32_t answer) { g_script.push_back(answer); }
void plat_MsgBoxClearLog() {
  g_log.clear();
  g_script.clear();
}
int32_t plat_MsgBoxCount() { return static_cast<int32_t>(g_log.size()); }
const char* plat_MsgBoxText(int32_t index) {
  if (index < 0 || index >= plat_MsgBoxCount()) return nullptr;
  return g_log[static_cast<size_t>(index)].text.c_str();
}
const char* plat_MsgBoxCaption(int32_t index) {
  if (index < 0 || index >= plat_MsgBoxCount()) return nullptr;
  return g_log[static_cast<size_t>(index)].caption.c_str();
}
