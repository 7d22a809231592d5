// The demo installation for whole-program runs, written once a process and copied for each run.
#include "tests/demo_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "shell/testkit_dirs.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

// The installation as the content builder writes it, kept for the process; removed at the exit of the process
// that wrote it (not of a death test's child, which shares it).
struct Written {
  fs::path folder;
  pid_t writer = 0;
  bool tried = false, ok = false;
  ~Written() {
    std::error_code ec;
    if (!folder.empty() && writer == getpid()) fs::remove_all(folder, ec);
  }
};
Written g_written;

const fs::path* written_installation() {
  if (!g_written.tried) {
    g_written.tried = true;
    g_written.writer = getpid();
    g_written.folder = fs::temp_directory_path() / ("zph_demo_" + std::to_string(getpid()));
    fs::remove_all(g_written.folder);
    g_written.ok = content_WriteDemoInstallation(g_written.folder.string()) == 0;
  }
  return g_written.ok ? &g_written.folder : nullptr;
}

}  // namespace

void demo_RemoveWritten() {
  std::error_code ec;
  if (!g_written.folder.empty() && g_written.writer == getpid()) fs::remove_all(g_written.folder, ec);
  g_written = Written{};
}

void demo_AddRendererPlugin(const fs::path& folder, const char* board) {
  for (const char* name : {"libhw_glide.so", "libglide2x.so"})
    fs::copy_file(fs::path(ZPH_BINARY_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
  unsetenv("ZPH_GLIDE_RUNTIME");
  setenv("ZPH_GLIDE_BOARD", board, 1);
  setenv("ZPH_GLIDE_TRACE", (folder / "glide.txt").c_str(), 1);
}

void demo_ForgetRendererBoard() {
  unsetenv("ZPH_GLIDE_BOARD");
  unsetenv("ZPH_GLIDE_TRACE");
}

fs::path demo_EnterFreshCopy(const std::string& name) {
  const fs::path* written = written_installation();
  if (!written) return {};
  fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(*written, dir, fs::copy_options::recursive);
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // The real-window entries of ctest name theirs (x11); every other run is headless.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  fs::current_path(dir);
  return dir;
}

void demo_Leave(const fs::path& folder, const fs::path& back_to) {
  std::error_code ec;
  fs::current_path(back_to, ec);
  if (!folder.empty()) fs::remove_all(folder, ec);
}

void DemoCopy::SetUp() {
  old_ = fs::current_path();
  dir_ = demo_EnterFreshCopy("zph_run");
  ASSERT_FALSE(dir_.empty()) << "the demo installation was written";
}

void DemoCopy::TearDown() { demo_Leave(dir_, old_); }

void DemoCopy::fresh_copy() {
  demo_Leave(dir_, old_);
  dir_ = demo_EnterFreshCopy("zph_run");
  ASSERT_FALSE(dir_.empty()) << "the demo installation was written";
}
