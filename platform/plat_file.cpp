// Files on the disk under Windows-style names, through POSIX.
#include "platform/plat_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Maps Windows-style names onto POSIX paths and works on the files behind them. Calls that take a
// file name resolve it first, component by component, to the spelling found on the disk; reading,
// writing, seeking, resizing and closing use the plain descriptor that plat_FileOpen returned.
// Pattern calls resolve the folder part, then compare its sorted entries with the last component.
// Letter case is folded for ASCII only, so other bytes have to match exactly. Apart from the
// process's current directory, the write budget for tests is the one piece of state kept between
// calls.
int ascii_lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool equal_no_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names of a directory in byte order, without "." and "..".
std::vector<std::string> list_directory(const std::string& dir) {
  std::vector<std::string> names;
  // An empty dir stands for the current folder; a folder that cannot be opened gives an empty
  // list.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes the first match the same on each run, with upper-case
  // ASCII letters before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Splits a Windows-style name into its directory prefix and components; absolute names
// keep a leading "/".
void split(const char* name, std::string* root, std::vector<std::string>* parts) {
  root->clear();
  parts->clear();
  if (name[0] == '/' || name[0] == '\\') *root = "/";
  std::string part;
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      // Empty pieces are dropped, so "\a//b\" gives root "/" and the parts "a" and "b".
      if (!part.empty()) parts->push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
}

// Resolves the components one by one; a component that matches nothing is kept as written.
std::string resolve(const char* name) {
  std::string path, root;
  std::vector<std::string> parts;
  split(name, &root, &parts);
  path = root;
  // Cleared at the first component without a match: nothing can exist below it, so later ones are
  // appended as written without reading folders.
  bool searching = true;
  for (const std::string& part : parts) {
    // list_directory leaves these two out, so they are passed on for the system to interpret.
    if (part == "." || part == "..") {
      path = join(path, part);
      continue;
    }
    std::string exact = join(path, part);
    if (!searching || exists(exact)) {
      path = exact;
      continue;
    }
    std::string found;
    for (const std::string& entry : list_directory(path)) {
      if (equal_no_case(entry, part)) {
        found = entry;
        break;
      }
    }
    if (found.empty()) {
      searching = false;
      path = exact;
    } else {
      path = join(path, found);
    }
  }
  return path;
}

bool wildcard(const char* p, const char* n) {
  // Iterative matching with one backtrack point for the last star.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' ||
               (*p && ascii_lower(static_cast<unsigned char>(*p)) == ascii_lower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      // Lets the last star take one more character and tries again: "*b" on "abcb" matches the
      // first b, fails at c, then moves on until the last b ends the name.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // Pattern characters left over need a name character: "?" against an empty name fails here.
  return *p == 0;
}

bool has_wildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

struct Match {
  std::string name;
  bool directory;
};

std::vector<Match> find_matches(const char* pattern) {
  std::vector<Match> result;
  if (!pattern || !*pattern) return result;
  std::string root;
  std::vector<std::string> parts;
  split(pattern, &root, &parts);
  if (parts.empty()) return result;
  std::string last = parts.back();
  parts.pop_back();
  std::string prefix = root;
  // Just the last component may hold wildcards; these are looked up as plain names.
  for (const std::string& part : parts) prefix += part + "/";
  std::string dir = prefix.empty() ? std::string() : resolve(prefix.c_str());
  if (!dir.empty() && !is_directory(dir)) return result;
  // wildcard would demand a dot for "*.*", so a name such as "README" would be missed.
  std::string wanted = (last == "*.*") ? std::string("*") : last;
  if (!has_wildcards(wanted)) {
    // A plain name: the exact entry, or the first entry equal but for letter case.
    std::string exact = join(dir, wanted);
    if (exists(exact)) {
      result.push_back({wanted, is_directory(exact)});
      return result;
    }
  }
  for (const std::string& entry : list_directory(dir)) {
    // A plain name gets here when its exact spelling is missing, and then each entry equal but for
    // letter case is a match.
    bool match = has_wildcards(wanted) ? wildcard(wanted.c_str(), entry.c_str()) : equal_no_case(entry, wanted);
    if (match) result.push_back({entry, is_directory(join(dir, entry))});
  }
  return result;
}

}  // namespace

bool plat_ResolvePath(const char* name, char* out, int32_t size) {
  if (!name || !out || size <= 0) return false;
  std::string path = resolve(name);
  if (path.empty()) path = ".";
  // The terminator needs a place too: "Data/SKY10.PCX" has 14 characters and needs a size of 15.
  if (static_cast<int32_t>(path.size()) >= size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

int32_t plat_FileOpen(const char* name, uint32_t mode) {
  // plat_ResolvePath turns an empty name into ".", so it is refused before that.
  if (!name || !*name) return -1;
  char path[PLAT_PATH_MAX];
  if (!plat_ResolvePath(name, path, sizeof path)) return -1;
  int flags = 0;
  bool read = mode & PLAT_FILE_READ, write = mode & PLAT_FILE_WRITE;
  if (read && write)
    flags = O_RDWR;
  else if (write)
    flags = O_WRONLY;
  else if (read)
    flags = O_RDONLY;
  else
    return -1;
  if (mode & PLAT_FILE_CREATE) flags |= O_CREAT;
  // POSIX leaves O_TRUNC without write access undefined, so the flag is ignored for read-only
  // opens.
  if ((mode & PLAT_FILE_TRUNCATE) && write) flags |= O_TRUNC;
  // Keeps child processes, such as the file chooser, from inheriting the descriptor.
  flags |= O_CLOEXEC;
  int fd = ::open(path, flags, 0644);
  if (fd < 0) return -1;
  struct stat st;
  // A read-only open of a directory succeeds under POSIX, so the kind is checked on the open
  // descriptor.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int32_t plat_FileRead(int32_t handle, void* buffer, int32_t count) {
  if (handle < 0 || count < 0 || (!buffer && count > 0)) return -1;
  int32_t total = 0;
  while (total < count) {
    ssize_t got = ::read(handle, static_cast<char*>(buffer) + total, static_cast<size_t>(count - total));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read count more than the error, so a short count can mean a failure as well
      // as the end of the file.
      return total > 0 ? total : -1;
    }
    if (got == 0) break;
    total += static_cast<int32_t>(got);
  }
  return total;
}

namespace {
// Tests: the bytes writes may still put before they come up short (-1: no limit).
int32_t g_write_budget = -1;
}  // namespace

void plat_FileTestWriteBudget(int32_t bytes) { g_write_budget = bytes; }

int32_t plat_FileWrite(int32_t handle, const void* buffer, int32_t count) {
  if (handle < 0 || count < 0 || (!buffer && count > 0)) return -1;
  if (g_write_budget >= 0) {
    // With a budget of 10, two writes of 8 bytes put 8 and then 2, and later ones put 0.
    if (count > g_write_budget) count = g_write_budget;
    g_write_budget -= count;
  }
  int32_t total = 0;
  while (total < count) {
    ssize_t put = ::write(handle, static_cast<const char*>(buffer) + total, static_cast<size_t>(count - total));
    if (put < 0) {
      if (errno == EINTR) continue;
      return total > 0 ? total : -1;
    }
    total += static_cast<int32_t>(put);
  }
  return total;
}

int32_t plat_FileSeek(int32_t handle, int32_t offset, int32_t origin) {
  if (handle < 0) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t pos = ::lseek(handle, offset, whence);
  if (pos < 0 || pos > INT32_MAX) return -1;
  return static_cast<int32_t>(pos);
}

int32_t plat_FileSetSize(int32_t handle, int32_t size) {
  if (handle < 0 || size < 0) return -1;
  return ::ftruncate(handle, size) == 0 ? 0 : -1;
}

int32_t plat_FileClose(int32_t handle) {
  if (handle < 0) return -1;
  return ::close(handle) == 0 ? 0 : -1;
}

int32_t plat_FileDelete(const char* name) {
  char path[4096];
  if (!name || !plat_ResolvePath(name, path, sizeof path)) return -1;
  struct stat info;
  // lstat looks at a link itself, so a link to a directory can be deleted, which leaves the
  // directory alone.
  if (::lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

int32_t plat_FindMatches(const char* pattern, int32_t limit, bool* first_is_directory) {
  std::vector<Match> matches = find_matches(pattern);
  if (first_is_directory) *first_is_directory = !matches.empty() && matches[0].directory;
  int32_t n = static_cast<int32_t>(matches.size());
  return (limit > 0 && n > limit) ? limit : n;
}

int32_t plat_ListMatches(const char* pattern, PLAT_FIND_VISIT visit, void* user) {
  int32_t visited = 0;
  for (const Match& m : find_matches(pattern)) {
    // Counted before the visit, so the entry that visit refuses is included.
    ++visited;
    if (!visit || !visit(m.name.c_str(), m.directory, user)) break;
  }
  return visited;
}

bool plat_GetCurrentDirectory(char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  return ::getcwd(buffer, static_cast<size_t>(size)) != nullptr;
}

bool plat_SetCurrentDirectory(const char* path) {
  if (!path || !*path) return false;
  char resolved[PLAT_PATH_MAX];
  if (!plat_ResolvePath(path, resolved, sizeof resolved)) return false;
  return ::chdir(resolved) == 0;
}

bool plat_WildcardMatch(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  return wildcard(pattern, name);
}
