// Start-up dialogs through SDL's message boxes, on standard error without a display, or scripted.
#include "platform/plat_dialog.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

// Answers two kinds of dialog from the first source that has something to say: a queue filled by
// tests, then the desktop, then a line on standard error. The check dialog falls back to OK, the
// open-file dialog to nothing chosen. For a file name, a chooser program is looked up, run as a
// child and its output read; a queued name passes the same final checks. The queues, the log and
// the folder list last for the whole run, so what one test leaves there reaches the next.
extern char** environ;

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

// The system's program folders the desktop's file chooser is looked for in (never the search path).
std::string g_chooser_folders = "/usr/bin:/bin:/usr/local/bin";
constexpr const char* kChooser = "zenity";

std::string chooser_path() {
  size_t from = 0;
  // The bound is inclusive so that the piece after the last colon is handled as well: in
  // "/usr/bin:/bin" the pieces start at 0 and 9, then from = 14 passes the size of 13 and ends the
  // loop.
  while (from <= g_chooser_folders.size()) {
    size_t to = g_chooser_folders.find(':', from);
    if (to == std::string::npos) to = g_chooser_folders.size();
    const std::string folder = g_chooser_folders.substr(from, to - from);
    // Empty and relative pieces are skipped, so the current folder cannot supply the program.
    if (!folder.empty() && folder[0] == '/') {
      const std::string path = folder + "/" + kChooser;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
    from = to + 1;
  }
  return {};
}

// Opening for reading is the test, so a directory or a file without read permission counts as
// missing.
bool file_exists(const std::string& name) {
  const int32_t handle = plat_FileOpen(name.c_str(), PLAT_FILE_READ);
  if (handle < 0) return false;
  plat_FileClose(handle);
  return true;
}

// The chooser's arguments: its title, each description and pattern pair as a file filter (the
// patterns also in lower case), and the current folder to start in.
std::vector<std::string> chooser_arguments(const std::string& path, const char* title, const char* filter) {
  std::vector<std::string> args = {path, "--file-selection", std::string("--title=") + (title ? title : "")};
  // The list ends at an empty description. "Maps", NUL, "*.MAP", NUL, NUL gives
  // "--file-filter=Maps | *.MAP *.map".
  for (const char* p = filter; p && *p;) {
    const char* description = p;
    p += std::strlen(p) + 1;
    if (!*p) break;
    std::string pattern = p, lower = p;
    p += std::strlen(p) + 1;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != pattern) pattern += " " + lower;
    args.push_back(std::string("--file-filter=") + description + " | " + pattern);
  }
  char folder[4096];
  // The trailing slash makes the chooser take this as a folder to open, not as a file to
  // preselect.
  if (getcwd(folder, sizeof folder)) args.push_back(std::string("--filename=") + folder + "/");
  return args;
}

// Runs the chooser and reads the chosen name from its output; empty when it was cancelled or failed.
std::string chooser_run(const std::vector<std::string>& args) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<char*> argv;
  // These pointers reach into args, which must stay unchanged until the spawn call returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading, or read would not report the end of the
  // output after the child exits.
  close(pipe_ends[1]);
  std::string out;
  if (spawned == 0) {
    char chunk[512];
    for (;;) {
      const ssize_t n = read(pipe_ends[0], chunk, sizeof chunk);
      if (n > 0) {
        // Past 8192 bytes the output is still read but dropped, so the child cannot block on a
        // full pipe.
        if (out.size() < 8192) out.append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(pipe_ends[0]);
  int status = 0;
  if (spawned != 0) return {};
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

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
  // Null lines are logged as empty strings, so each entry holds three and plat_CheckDialogLine can
  // index 0 to 2.
  for (const char* line : d->lines) shown.push_back(line ? line : "");
  if (g_log.size() < 64) g_log.push_back(shown);
  std::string text = dialog_text(d);
  const char* caption = d->caption ? d->caption : "";

  if (!g_script.empty()) {
    ScriptedAnswer a = g_script.front();
    g_script.pop_front();
    std::fprintf(stderr, "[%s] %s\n", caption, text.c_str());
    // A negative scripted result, such as Cancel, leaves the caller's box state as it was.
    if (a.result >= 0) d->checked = a.checked;
    return a.result;
  }
  if (!plat_IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
    // The button data keeps a bare pointer to this string, so it must outlive SDL_ShowMessageBox.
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
    // plat_internal_BoxEnd comes first in the test, so it runs even when nothing was shown. Button
    // ids start at 1, which leaves 0 to mean no answer.
    if (plat_internal_BoxEnd() || !shown) chosen = 0;
    if (chosen == 0) {
      std::fprintf(stderr, "[%s] %s\n", caption, text.c_str());
      return 0;
    }
    if (chosen == 1) return 0;
    if (chosen == 2) {
      // The desktop form can set the box but has no button that clears it; plain OK keeps the
      // incoming state.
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
  // The pointer belongs to the log and holds until plat_CheckDialogClearLog.
  return g_log[static_cast<size_t>(index)][static_cast<size_t>(line)].c_str();
}

bool plat_AskOpenFileName(PLAT_HWND, const char* title, const char* filter, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  std::string name;
  if (!g_open_file_script.empty()) {
    std::fprintf(stderr, "[%s] open-file dialog\n", title ? title : "");
    name = g_open_file_script.front();
    g_open_file_script.pop_front();
  } else {
    const std::string chooser = plat_IsHeadless() ? std::string() : chooser_path();
    if (chooser.empty()) {
      std::fprintf(stderr, "[%s] open-file dialog: no file chooser%s, nothing chosen\n", title ? title : "",
                   plat_IsHeadless() ? " without a display" : "");
      return false;
    }
    name = chooser_run(chooser_arguments(chooser, title, filter));
  }
  // The strict limit leaves room for the terminator: a size of 8 takes names of up to 7
  // characters. On refusal buffer stays untouched.
  if (name.empty() || static_cast<int32_t>(name.size()) >= size || !file_exists(name)) return false;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name.c_str());
  return true;
}

void plat_OpenFileChooserFolders(const char* folders) {
  g_chooser_folders = folders ? folders : "/usr/bin:/bin:/usr/local/bin";
}

// A null or empty name scripts a cancelled dialog.
void plat_OpenFileScript(const char* name) { g_open_file_script.push_back(name ? name : ""); }
