// The application strings: loading "APPSTR.BIN" from the disk and looking texts up by number.
#include "shell/appstr.h"

#include <cstdio>

#include "platform/plat_msgbox.h"
#include "shell/app_fatal.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/emouse.h"

// Keeps one resolved text table for the whole program and answers look-ups by number from it.
// Loading either sets the pointer or ends the program, so callers need no error check, and
// look-ups without a table give a fixed text.
_TEXT_RESOURCE* app_StringTable = nullptr;

namespace {

const char kStringFile[] = "APPSTR.BIN";

// The format must hold exactly one %s, which receives the file name.
[[noreturn]] void fail(const char* format) {
  char text[256];
  std::snprintf(text, sizeof text, format, kStringFile);
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

}  // namespace

void app_LoadStringTable() {
  if (!efile_ExistsSingle(kStringFile)) fail("Error!  File '%s' does not exist.");
  int32_t length = 0;
  void* block = efile_LoadWhole(kStringFile, &length);
  if (!block) fail("Error!  Cannot load file '%s'!");
  _TEXT_RESOURCE* table = bin_RelocateC(block, length);
  // The table carries its own copy of the bytes, so the raw block goes back whether or not
  // resolving worked.
  emem_Free(block);
  if (!table) fail("Error!  Cannot load file '%s'!");
  app_StringTable = table;
}

void app_FreeStringTable() {
  if (app_StringTable) emem_Free(app_StringTable);
  app_StringTable = nullptr;
}

// A table text points into the table's block and dies with app_FreeStringTable.
const char* app_StringGet(int32_t id) {
  if (!app_StringTable) return "app_StringGet() : <NO RESOURCE FILE LOADED.>";
  const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntryC(app_StringTable, id);
  if (!entry) return "app_StringGet() : <INVALID APP STRING ID.>";
  return entry->data;
}
