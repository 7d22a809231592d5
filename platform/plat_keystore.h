// The registry of this system: keys holding string values, kept in a text file under the user's configuration folder.
#pragma once
#include <cstdint>

// The key store's file: $XDG_CONFIG_HOME/zph/registry.txt, else ~/.config/zph/registry.txt.
// Read anew by every call, so a change of the environment takes effect at once.
// Answers false when no folder can be named.
bool plat_KeyStorePath(char* buffer, int32_t size);

// Key paths are backslash-separated ("HKEY_LOCAL_MACHINE\SOFTWARE\Quillmark\TBQ") and
// compared ignoring letter case. A key exists when the store names it or a key below
// it; the six root keys always exist.
bool plat_KeyExists(const char* key);
// Copies the value's text (terminator included) into buffer: 0, or -1 when the key or the
// value is missing or the text does not fit.
int32_t plat_KeyQueryString(const char* key, const char* value, char* buffer, int32_t size);
// Stores the value (creating the key and the store's folder); false when the file cannot be written.
bool plat_KeySetString(const char* key, const char* value, const char* text);
// Removes the key, the keys below it and their values; false when the file cannot be written.
bool plat_KeyDelete(const char* key);
