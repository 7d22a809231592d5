// Whole-file saves over POSIX: a temporary file in the target's folder, fsync, rename, fsync of the folder.
#include "platform/plat_filesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/plat_file.h"

namespace {

// The failure that tests ask for: bytes written before the save stops (-1: none).
struct FailurePlan {
  int32_t after = -1;
  bool killed = false;
};
FailurePlan g_fail;

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the process's mask, as open would give it.
mode_t default_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, const uint8_t* data, int32_t size) {
  int32_t done = 0;
  while (done < size) {
    ssize_t put = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<int32_t>(put);
  }
  return true;
}

}  // namespace

bool plat_FileReplace(const char* name, const void* data, int32_t size, bool owner_only) {
  if (!name || !*name || (!data && size > 0) || size < 0) return false;
  char resolved[PLAT_PATH_MAX];
  if (!plat_ResolvePath(name, resolved, sizeof(resolved))) return false;
  const std::string path = resolved;
  struct stat old {};
  const bool had_old = ::stat(path.c_str(), &old) == 0;
  if (had_old && !S_ISREG(old.st_mode)) return false;
  mode_t mode = had_old ? (old.st_mode & 07777) : default_mode();
  if (owner_only) mode &= 0700;
  mode |= S_IRUSR | S_IWUSR;

  // mkstemp makes the file owner-only; it gets its final mode before any byte is written.
  std::string temp = path + ".new-XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back(0);
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp = pattern.data();
  const FailurePlan plan = g_fail;
  const auto* bytes = static_cast<const uint8_t*>(data);
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && plan.after >= 0 && plan.after < size) {
    write_all(fd, bytes, plan.after);
    if (plan.killed) {
      ::close(fd);
      return false;
    }
    ok = false;
  }
  ok = ok && write_all(fd, bytes, size) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void plat_FileReplaceFailAfter(int32_t bytes, bool killed) { g_fail = {bytes, killed}; }
