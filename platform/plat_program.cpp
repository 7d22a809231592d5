// Programs started by their absolute path with posix_spawn, their ends read with waitpid.
#include "platform/plat_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_file.h"

// Turns a bare name into the path of an executable in one folder, spawns it, and follows it by
// process id until it ends. plat_ProgramStart goes through plat_ProgramPath, so no name skips its
// checks. plat_ProgramPoll alone collects an ended process, moving its handle from g_running to
// g_ended; stopping and killing send a signal and then loop on that poll. The maps have no lock,
// so calls must not overlap between threads.
extern char** environ;

namespace {

// The program folder set by the program (empty: the current directory).
std::string g_folder;
// Started programs not yet seen to end, and the exit codes of those that have, by handle.
std::map<int32_t, int32_t> g_ended;
// Only the presence of the key matters; the handle is the process id itself.
std::map<int32_t, bool> g_running;

bool refused(const char* name) {
  if (!name || !*name) return true;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return true;
  return std::strcmp(name, "..") == 0 || std::strcmp(name, ".") == 0;
}

// The regular file test is needed because a directory can carry the execute permission too.
bool runnable(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool found(const std::string& name, char* path, int32_t size) {
  std::string folder = g_folder;
  if (folder.empty()) {
    char here[PLAT_PATH_MAX];
    if (!getcwd(here, sizeof(here))) return false;
    folder = here;
  }
  if (!plat_ResolvePath((folder + "/" + name).c_str(), path, size)) return false;
  return path[0] == '/' && runnable(path);
}

}  // namespace

void plat_ProgramSetFolder(const char* folder) { g_folder = folder ? folder : ""; }

bool plat_ProgramPath(const char* name, char* path, int32_t size) {
  if (size <= 0 || refused(name)) return false;
  if (found(name, path, size)) return true;
  size_t n = std::strlen(name);
  // More than four characters, so that ".exe" alone does not shrink to an empty name. The full
  // name was tried first and wins if such a file exists.
  if (n > 4 && strcasecmp(name + n - 4, ".exe") == 0) {
    std::string bare(name, n - 4);
    for (char& c : bare) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (found(bare, path, size)) return true;
  }
  // Clears whatever a failed lookup left in the buffer.
  path[0] = 0;
  return false;
}

int32_t plat_ProgramStart(const char* name, const char* const* arguments, const char* output) {
  char path[PLAT_PATH_MAX];
  if (!plat_ProgramPath(name, path, sizeof(path))) return 0;
  std::vector<char*> argv;
  argv.push_back(path);
  for (const char* const* a = arguments; a && *a; ++a) argv.push_back(const_cast<char*>(*a));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  char out_path[PLAT_PATH_MAX];
  if (output) {
    if (!plat_ResolvePath(output, out_path, sizeof(out_path))) {
      posix_spawn_file_actions_destroy(&actions);
      return 0;
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = 0;
  // posix_spawn takes the path as it stands, without a PATH search, and returns its error number
  // instead of setting errno.
  int failure = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0 || pid <= 0) return 0;
  g_running[pid] = true;
  return pid;
}

int32_t plat_ProgramPoll(int32_t handle, int32_t* exit_code) {
  // A process can be collected only once, so later polls answer from the stored code.
  auto ended = g_ended.find(handle);
  if (ended != g_ended.end()) {
    if (exit_code) *exit_code = ended->second;
    return 1;
  }
  if (!g_running.count(handle)) return -1;
  int status = 0;
  pid_t done = waitpid(handle, &status, WNOHANG);
  if (done == 0) return 0;
  // An exit with 7 gives 7; an end by signal gives -1, and so does a failed waitpid, which also
  // counts as ended.
  int32_t code = done == handle && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  g_running.erase(handle);
  g_ended[handle] = code;
  if (exit_code) *exit_code = code;
  return 1;
}

bool plat_ProgramStop(int32_t handle, int32_t wait_ms) {
  if (g_ended.count(handle)) return true;
  if (!g_running.count(handle)) return false;
  // The handle is still in g_running, so the process has not been collected and its id cannot have
  // passed to another one.
  kill(handle, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (plat_ProgramPoll(handle, nullptr) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(handle, SIGKILL);
      // Moves the deadline out of reach so that the kill signal is sent once, while the loop goes
      // on until the process is collected.
      until = std::chrono::steady_clock::time_point::max();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool plat_ProgramKill(int32_t handle) {
  if (g_ended.count(handle)) return true;
  if (!g_running.count(handle)) return false;
  kill(handle, SIGKILL);
  while (plat_ProgramPoll(handle, nullptr) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}
