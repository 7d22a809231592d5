// Field dialogs on standard error with scripted answers and the log of those shown.
#include "platform/plat_fielddialog.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Logs and prints each field dialog, then asks the installed window for an answer and turns to the
// queued answers when there is no window or it answers below 0. An empty queue means Cancel.
struct Answer {
  int32_t result;
  std::string field[PLAT_FIELD_DIALOG_FIELDS];
};

struct Shown {
  std::string name, prompt;
};

// Answers queued by tests, and the dialogs shown since the last clear (the first 256).
std::deque<Answer> g_script;
std::vector<Shown> g_shown;
PLAT_FIELD_DIALOG_WINDOW g_window = nullptr;

}  // namespace

int32_t plat_FieldDialog(PLAT_HWND owner, PLAT_FIELD_DIALOG* d) {
  if (!d) return 0;
  const char* name = d->name ? d->name : "";
  const char* prompt = d->prompt ? d->prompt : "";
  if (g_shown.size() < 256) g_shown.push_back({name, prompt});
  std::fprintf(stderr, "[%s] %s\n", d->caption ? d->caption : "", prompt);
  if (g_window) {
    int32_t shown = g_window(owner, d);
    // A window's answer is final and leaves the queue as it is.
    if (shown >= 0) return shown;
  }
  if (g_script.empty()) return 0;
  Answer a = g_script.front();
  g_script.pop_front();
  // Results other than 1 count as Cancel: the answer is used up and the fields stay untouched.
  if (a.result != 1) return 0;
  for (int32_t i = 0; i < d->fields && i < PLAT_FIELD_DIALOG_FIELDS; ++i) {
    if (!d->text[i] || d->size[i] <= 0) continue;
    size_t n = a.field[i].size();
    // Leaves room for the terminator: "hello" into a size of 4 becomes "hel".
    if (n >= static_cast<size_t>(d->size[i])) n = static_cast<size_t>(d->size[i] - 1);
    std::memcpy(d->text[i], a.field[i].data(), n);
    d->text[i][n] = 0;
  }
  return 1;
}

void plat_FieldDialogSetWindow(PLAT_FIELD_DIALOG_WINDOW show) { g_window = show; }

void plat_FieldDialogScript(int32_t result, const char* field0, const char* field1) {
  g_script.push_back({result, {field0 ? field0 : "", field1 ? field1 : ""}});
}

int32_t plat_FieldDialogCount() { return static_cast<int32_t>(g_shown.size()); }

const char* plat_FieldDialogName(int32_t index) {
  // The text sits inside g_shown, so the pointer holds only until the next dialog is logged or the
  // log is cleared.
  return index >= 0 && index < plat_FieldDialogCount() ? g_shown[static_cast<size_t>(index)].name.c_str() : "";
}

const char* plat_FieldDialogPrompt(int32_t index) {
  return index >= 0 && index < plat_FieldDialogCount() ? g_shown[static_cast<size_t>(index)].prompt.c_str() : "";
}

// The installed window stays in place.
void plat_FieldDialogClear() {
  g_script.clear();
  g_shown.clear();
}
