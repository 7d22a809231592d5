// The key store: a text file of "[key path]" lines, each followed by its "name=value" lines.
#include "platform/plat_keystore.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps string values under key paths in one text file. Each query or change loads the whole file
// into a list of Key, works on that copy and, for a change, writes the full list back through
// save; nothing is cached between calls. Paths pass through normalise on loading and on entry, so
// the comparisons need to ignore only letter case. The environment decides where the file lies,
// and an empty file name means that there is no place for it.
struct Key {
  std::string path;
  std::vector<std::pair<std::string, std::string>> values;
};

const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// Folds only A to Z, whatever the locale; bytes above 127 must match exactly.
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool same(const std::string& a, const std::string& b) {
  // Equal lengths are settled first, which lets the loop index b by a's positions.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// key lies at or below parent.
bool at_or_below(const std::string& key, const std::string& parent) {
  // This also keeps the index into key on the last line in range: when the lengths differ, key is
  // the longer one.
  if (key.size() < parent.size()) return false;
  if (!same(key.substr(0, parent.size()), parent)) return false;
  // The character after the prefix must be a separator. "HKEY_USERS\AB" starts with "HKEY_USERS\A"
  // but is not below it, because a 'B' follows.
  return key.size() == parent.size() || key[parent.size()] == '\\';
}

// Drops doubled and trailing separators so that equal keys compare equal.
std::string normalise(const char* key) {
  std::string out;
  for (const char* p = key; *p; ++p) {
    // Forward slashes count as separators too, so "/A//B/" ends up as "A\B".
    char c = *p == '/' ? '\\' : *p;
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME is used. With neither,
// the empty result makes load answer an empty store and save fail.
std::string folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/zph";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/zph";
  return std::string();
}

std::string store_file() {
  std::string dir = folder();
  return dir.empty() ? dir : dir + "/registry.txt";
}

// Undoes escape. A backslash takes the next character with it: 'n' and 'r' become line ends,
// anything else stands for itself. A lone backslash at the very end is kept.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// A value must stay on one line of the file, so line ends are written as letters. Backslashes are
// doubled so that the text C:\new is stored as C:\\new and does not come back with a line end in
// it.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

// A file that cannot be opened reads as an empty store, which is the normal state before the first
// value is set.
std::vector<Key> load() {
  std::vector<Key> keys;
  std::string name = store_file();
  if (name.empty()) return keys;
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return keys;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty() || s[0] == '#') continue;
    // One character cannot be both brackets, so the line has at least two here and size() - 2 does
    // not wrap around.
    if (s[0] == '[' && s.back() == ']') {
      keys.push_back({normalise(s.substr(1, s.size() - 2).c_str()), {}});
      continue;
    }
    // The first '=' divides name from text: "a=b=c" is the name "a" with the text "b=c". That is
    // why plat_KeySetString refuses '=' in a name but not in the text.
    size_t eq = s.find('=');
    // A value line ahead of the first key line has no owner and is dropped.
    if (eq == std::string::npos || keys.empty()) continue;
    keys.back().values.emplace_back(s.substr(0, eq), unescape(s.substr(eq + 1)));
  }
  std::fclose(f);
  return keys;
}

// Writes a complete new file beside the old one and renames it into place, so a failed write
// leaves the old store as it was.
bool save(const std::vector<Key>& keys) {
  std::string dir = folder();
  if (dir.empty()) return false;
  // Make the folder and its parents.
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
  std::string name = store_file();
  std::string temp = name + ".new";
  // The mkdir results go unchecked because existing folders fail there as a matter of course; a
  // folder that could not be made shows up here as a failed open.
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  std::fputs("# The registry of Zephr Corvex: [key] lines, each followed by name=value lines.\n", f);
  for (const Key& k : keys) {
    std::fprintf(f, "[%s]\n", k.path.c_str());
    for (const auto& v : k.values) std::fprintf(f, "%s=%s\n", v.first.c_str(), escape(v.second).c_str());
  }
  // Output is buffered, so an error such as a full disk may appear only at the flush or the close.
  // The file is closed even when the flush failed.
  bool ok = std::fflush(f) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The size must leave room for the terminator: a name of 30 characters needs a size of at least
// 31. A zero or negative size fails the same test.
bool plat_KeyStorePath(char* buffer, int32_t size) {
  std::string name = store_file();
  if (name.empty() || !buffer || static_cast<int32_t>(name.size()) >= size) return false;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return true;
}

bool plat_KeyExists(const char* key) {
  if (!key || !*key) return false;
  std::string k = normalise(key);
  for (const char* root : kRoots)
    if (same(k, root)) return true;
  // Any stored key below k is enough, so a parent exists without a line of its own in the file.
  for (const Key& entry : load())
    if (at_or_below(entry.path, k)) return true;
  return false;
}

int32_t plat_KeyQueryString(const char* key, const char* value, char* buffer, int32_t size) {
  if (!key || !value || !buffer || size <= 0) return -1;
  std::string k = normalise(key);
  for (const Key& entry : load()) {
    // The search goes on after a matching key that lacks the value, so a path listed twice in the
    // file is looked through in both places.
    if (!same(entry.path, k)) continue;
    for (const auto& v : entry.values) {
      if (!same(v.first, value)) continue;
      // Nothing is copied when the text and its terminator do not fit; a shortened value is never
      // returned.
      if (static_cast<int32_t>(v.second.size()) >= size) return -1;
      std::memcpy(buffer, v.second.c_str(), v.second.size() + 1);
      return 0;
    }
  }
  return -1;
}

bool plat_KeySetString(const char* key, const char* value, const char* text) {
  // These characters would break the line format: '=' would move the split between name and text,
  // and a line end would cut the line in two. An empty text is allowed.
  if (!key || !value || !text || !*value || std::strchr(value, '=') || std::strpbrk(value, "\r\n")) return false;
  std::string k = normalise(key);
  if (k.empty() || k.find_first_of("[]\r\n") != std::string::npos) return false;
  std::vector<Key> keys = load();
  Key* target = nullptr;
  for (Key& entry : keys)
    if (same(entry.path, k)) target = &entry;
  if (!target) {
    keys.push_back({k, {}});
    // The pointer is taken after push_back, which may move the elements. The list of keys must not
    // grow again while target is in use.
    target = &keys.back();
  }
  // An existing value is matched ignoring case and keeps the spelling of its first name; only its
  // text changes.
  for (auto& v : target->values) {
    if (same(v.first, value)) {
      v.second = text;
      return save(keys);
    }
  }
  target->values.emplace_back(value, text);
  return save(keys);
}

// Deleting a key that is not stored still rewrites the file and succeeds if that does. A root key
// loses its contents but goes on existing for plat_KeyExists.
bool plat_KeyDelete(const char* key) {
  if (!key || !*key) return false;
  std::string k = normalise(key);
  std::vector<Key> keys = load(), kept;
  for (Key& entry : keys)
    if (!at_or_below(entry.path, k)) kept.push_back(std::move(entry));
  return save(kept);
}
