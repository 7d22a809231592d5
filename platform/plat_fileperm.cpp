// Owner-only files over POSIX: created with mode 0600, or brought to it before they are written.
#include "platform/plat_fileperm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_file.h"

bool plat_FileMakeOwnerOnly(const char* name) {
  if (!name || !*name) return false;
  char path[PLAT_PATH_MAX];
  if (!plat_ResolvePath(name, path, sizeof(path))) return false;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool done = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return done;
}
