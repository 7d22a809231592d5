// Registry paths of the E-library over the program's key store.
#include "shell/ereg.h"

#include <cstring>

#include "platform/plat_keystore.h"
#include "shell/emem.h"
#include "shell/estr.h"

namespace {

// Opens backslash-separated registry paths as records and reads string values through them.
// ereg_OpenPath cuts a copy of the path into components, matches the first against these root
// names and then asks the store for each longer prefix, so a path opens only if every level below
// the root exists. The handles are position numbers, not store handles; last_handle tells
// ereg_QueryString how many components to join again. Each record is one emem block that
// ereg_ClosePath frees.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// The key path of the first n components of the record, joined with backslashes.
bool key_path(const _REGISTRY* r, int32_t n, char* out, int32_t size) {
  int32_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t len = static_cast<int32_t>(std::strlen(r->keys[i].text));
    // The 2 covers a separator and the terminator: "abc" followed by "def" needs 3 + 3 + 2 = 8
    // bytes. On failure out may be left without a terminator.
    if (used + len + 2 > size) return false;
    if (i) out[used++] = '\\';
    std::memcpy(out + used, r->keys[i].text, static_cast<size_t>(len));
    used += len;
  }
  out[used] = 0;
  return true;
}

}  // namespace

int32_t ereg_EqualNoCase(const char* a, const char* b) { return estr_EqualNoCase(a, b); }

int32_t ereg_CountComponents(const char* path) {
  if (!path || !*path) return 0;
  // Counts separators plus one, so empty components count too: "A\B\" gives 3.
  int32_t n = 1;
  for (const char* p = path; *p; ++p)
    if (*p == '\\') ++n;
  return n;
}

const char* ereg_NextComponent(const char* path, char* component, int32_t size) {
  if (!path) return nullptr;
  const char* end = std::strchr(path, '\\');
  size_t len = end ? static_cast<size_t>(end - path) : std::strlen(path);
  if (component && size > 0) {
    // A long component is cut to size - 1 characters, but the result still points past the whole
    // of it.
    size_t n = len < static_cast<size_t>(size - 1) ? len : static_cast<size_t>(size - 1);
    std::memcpy(component, path, n);
    component[n] = 0;
  }
  // After a trailing backslash this is an empty string, not null, which agrees with
  // ereg_CountComponents.
  return end ? end + 1 : nullptr;
}

_REGISTRY* ereg_OpenPath(const char* path, int32_t) {
  int32_t count = ereg_CountComponents(path);
  // A null path counts as 0 and leaves here, before strlen. A root alone is refused as well.
  if (count < 2 || count > EREG_MAX_COMPONENTS) return nullptr;
  if (std::strlen(path) >= static_cast<size_t>(EREG_MAX_PATH)) return nullptr;
  auto* r = static_cast<_REGISTRY*>(emem_Alloc("_REGISTRY", sizeof(_REGISTRY)));
  if (!r) return nullptr;
  std::strcpy(r->path, path);
  // This copy is cut up by the loop below, while path keeps the full text. The component texts
  // point into it and live as long as the record.
  std::strcpy(r->components, path);
  r->count = count;
  char* p = r->components;
  for (int32_t i = 0; i < count; ++i) {
    r->keys[i].text = p;
    char* sep = std::strchr(p, '\\');
    if (sep) {
      *sep = 0;
      p = sep + 1;
    }
  }
  bool root = false;
  for (const char* name : kRootNames)
    if (estr_EqualNoCase(r->keys[0].text, name)) root = true;
  if (!root) {
    emem_Free(r);
    return nullptr;
  }
  r->keys[0].handle = 1;
  char key[EREG_MAX_PATH];
  for (int32_t i = 1; i < count; ++i) {
    // An empty component, as in a doubled or trailing backslash, fails here before the store is
    // asked.
    if (!*r->keys[i].text || !key_path(r, i + 1, key, sizeof key) || !plat_KeyExists(key)) {
      ereg_ClosePath(r);
      return nullptr;
    }
    r->keys[i].handle = i + 1;
  }
  // A path of three components has handles 1, 2 and 3 and a last_handle of 3.
  r->last_handle = count;
  return r;
}

void ereg_ClosePath(_REGISTRY* record) {
  if (!record) return;
  // Keys of the store need no closing; the handles are forgotten last first.
  for (int32_t i = record->count - 1; i >= 0; --i) record->keys[i].handle = 0;
  record->last_handle = 0;
  emem_Free(record);
}

int32_t ereg_QueryString(_REGISTRY* record, const char* value_name, char* buffer, int32_t size) {
  if (!record || !value_name || !buffer || size <= 0 || record->last_handle <= 0) return -1;
  char key[EREG_MAX_PATH];
  if (!key_path(record, record->last_handle, key, sizeof key)) return -1;
  // Any store result other than 0 is reported as -1.
  return plat_KeyQueryString(key, value_name, buffer, size) == 0 ? 0 : -1;
}
