// The configuration reader: one text at a time, loaded through the file layer and read by the shared sectioned reader.
#include "shell/cfg.h"

#include "shell/file.h"
#include "shell/mem.h"

namespace {

// The reader: set by cfg_Open, cleared by cfg_Close.
_CFG_READER g_cfg = {nullptr, 0, nullptr, 0, 0, 256};

// Passed to both attach calls, the empty one in cfg_Close included, and equal to the 256 in the
// initial value of g_cfg.
constexpr int32_t kLineSize = 256;

// Closes the current text before it looks at name, so a failed open leaves no text open. A first
// loader call without a buffer gives the size, a second one fills the block. Only a complete read
// is attached to g_cfg, which then holds the block until cfg_Close.
int32_t open_text(const char* name, bool upper) {
  cfg_Close();
  if (!name || !file_ExistsEx(name)) return 0;
  int32_t size = file_RawLoaderEx(name, nullptr, 0);
  if (size < 0) return 0;
  // The extra byte is for the terminator; an empty file still gets a block of one byte.
  char* buffer = static_cast<char*>(mem_SysAllocLabelled(static_cast<uint32_t>(size) + 1, "config file buffer"));
  if (!buffer) return 0;
  if (size > 0 && file_RawLoaderEx(name, buffer, size) != size) {
    mem_SysFree(buffer);
    return 0;
  }
  buffer[size] = 0;
  // Must come before the attach, which needs the line count found here.
  int32_t lines = cfgtext_Prepare(buffer, size, CFGTEXT_TABS | (upper ? CFGTEXT_UPPER : 0));
  cfgtext_Attach(&g_cfg, buffer, size, lines, kLineSize);
  return 1;
}

}  // namespace

int32_t cfg_Open(const char* name) { return open_text(name, true); }

int32_t cfg_OpenKeepCase(const char* name) { return open_text(name, false); }

int32_t cfg_Close() {
  if (g_cfg.buffer) mem_SysFree(g_cfg.buffer);
  // Attaching null drops the freed pointer, so closing twice does not free the block twice.
  cfgtext_Attach(&g_cfg, nullptr, 0, 0, kLineSize);
  return 1;
}

char* cfg_NextLine(char* buffer, int32_t size) { return cfgtext_NextLine(&g_cfg, buffer, size); }

const char* cfg_FindSection(const char* name) { return cfgtext_FindSection(&g_cfg, name); }

int32_t cfg_GetValue(const char* section, const char* key, char* text, int32_t size, int32_t* integer) {
  return cfgtext_GetValue(&g_cfg, section, key, text, size, integer);
}

int32_t cfg_GetNextValue(const char* key, char* text, int32_t size, int32_t* integer) {
  return cfgtext_GetNextValue(&g_cfg, key, text, size, integer);
}
