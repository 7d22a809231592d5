// Crash dumps: the processor context, code bytes and stack words into "_SYSDUMP.TXT", the
// pools into "_MEMDUMP.TXT", once per process; and the fatal boxes that end the program.
#include "app/app_crash.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "app/app.h"
#include "app/app_run.h"
#include "app/wnd.h"
#include "graphics/dd.h"
#include "graphics/hw3d.h"
#include "platform/plat_crash.h"
#include "platform/plat_file.h"
#include "platform/plat_msgbox.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/emouse.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/settings.h"
#include "shell/winput.h"

namespace {

constexpr char kDefaultDumpFile[] = "_SYSDUMP.TXT";
constexpr char kMemoryDumpFile[] = "_MEMDUMP.TXT";

// Set once the handler has run; never cleared in a run.
bool g_handled = false;

// One formatted piece of the dump (cut at 511 characters), written at once.
__attribute__((format(printf, 2, 3))) void put(int32_t f, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  int32_t length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  if (length >= static_cast<int32_t>(sizeof text)) length = sizeof text - 1;
  plat_FileWrite(f, text, length);
}

void on_signal_context(const PLAT_CRASH_CONTEXT* context) { app_HandleCrash(context); }

// One row of code bytes: the readable bytes, then "<IP ERROR>" when the row was cut short.
void code_row(int32_t f, uint64_t from) {
  uint8_t bytes[16];
  int32_t got = plat_SafeRead(from, bytes, 16);
  for (int32_t i = 0; i < got; ++i) put(f, "%2x ", bytes[i]);
  if (got < 16) put(f, "<IP ERROR>");
}

}  // namespace

void app_SetDumpFileName(const char* name) { app_State.dump_file = name; }
void app_SetDumpStackDepth(int32_t words) { app_State.dump_stack_depth = words; }
void app_EnableCrashDump(int32_t flag) { app_State.dump_enabled = flag; }
void app_SetCrashHook(void (*routine)()) { app_State.crash_hook = routine; }
void app_RunCrashHook() {
  if (app_State.crash_hook) app_State.crash_hook();
}
void app_CrashSaveSettings() { settings_Save(); }

bool app_CrashHandled() { return g_handled; }
void app_ResetCrashHandler() { g_handled = false; }

int32_t app_RunUnderCrashHandler(int32_t (*routine)()) {
  plat_CrashInstall(on_signal_context);
  int32_t result = routine();
  plat_CrashRemove();
  return result;
}

int32_t app_HandleCrash(const PLAT_CRASH_CONTEXT* information) {
  if (g_handled) return 0;
  g_handled = true;
  if (information && app_State.dump_enabled) {
    app_DumpExceptionToFile(information, app_State.dump_file);
    mem_DumpStatsToFile(kMemoryDumpFile);
  }
  hw3d_StopHardware();
  dd_SetMode(640, 480, 1);
  winput_ShowCursor();
  app_StopTimer();
  app_RunCrashHook();
  return 0;
}

void app_DumpExceptionToFile(const PLAT_CRASH_CONTEXT* c, const char* name) {
  const char* file_name = name ? name : kDefaultDumpFile;
  // The crash path writes through the platform's files alone: no pool or named block is
  // trusted after a fault.
  int32_t f = plat_FileOpen(file_name, PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (f < 0) {
    plat_MessageBox(app_State.main_window, app_StringGet(3), "app_DumpExceptionToFile", MB_OK | MB_ICONERROR);
    return;
  }
  PLAT_SYSTEM_TIME now;
  plat_GetSystemTimeUtc(&now);
  const char* version = app_State.version ? app_State.version : app_VersionText();
  put(f, "Context dump of\n");
  put(f, "Executable  : %s\n", app_Descriptor.program_file);
  put(f, "Version     : %s\n", version);
  put(f, "Title       : %s\n", app_Title());
  put(f, "Timestamp   : %u/%u/%u %2.2ld:%2.2ld:%2.2ld\n\n", static_cast<unsigned>(now.month),
      static_cast<unsigned>(now.day), static_cast<unsigned>(now.year), static_cast<long>(now.hour),
      static_cast<long>(now.minute), static_cast<long>(now.second));
  app_String[sizeof app_String - 1] = 0;
  put(f, "AppString = \"%s\"\n\n", app_String);

  // The registers of the 64-bit build, under their own names and at full width, in the
  // order of the 32-bit set the dump was laid out for.
  auto pair = [f](const char* a, uint64_t va, const char* b, uint64_t vb, const char* end) {
    put(f, "%s: 0x%16.16" PRIx64 "\t%s: 0x%16.16" PRIx64 "%s", a, va, b, vb, end);
  };
  pair("RAX", c->rax, "RBX", c->rbx, "\n");
  pair("RCX", c->rcx, "RDX", c->rdx, "\n");
  pair("RSI", c->rsi, "RDI", c->rdi, "\n\n");
  pair("RBP", c->rbp, "RSP", c->rsp, "\n");
  pair("R8 ", c->r8, "R9 ", c->r9, "\n");
  pair("R10", c->r10, "R11", c->r11, "\n");
  pair("R12", c->r12, "R13", c->r13, "\n");
  pair("R14", c->r14, "R15", c->r15, "\n");
  put(f, "RIP: 0x%16.16" PRIx64 "\tEFlags: 0x%8.8" PRIx64 "\n\n", c->rip, c->eflags);
  put(f, "SegCs: 0x%8.8" PRIx64 "\n", c->seg_cs);
  put(f, "SegDs: 0x%8.8" PRIx64 "\n", c->seg_ds);
  put(f, "SegEs: 0x%8.8" PRIx64 "\n", c->seg_es);
  put(f, "SegFs: 0x%8.8" PRIx64 "\n", c->seg_fs);
  put(f, "SegGs: 0x%8.8" PRIx64 "\n", c->seg_gs);
  put(f, "SegSs: 0x%8.8" PRIx64 "\n", c->seg_ss);

  put(f, "Code bytes before RIP:");
  code_row(f, c->rip - 16);
  put(f, "\n");
  put(f, "Code bytes at RIP:    ");
  code_row(f, c->rip);
  put(f, "\n\n");

  put(f, "Stack:");
  int32_t depth = app_State.dump_stack_depth > 0 ? app_State.dump_stack_depth : 0;
  for (int32_t i = 0; i < depth; ++i) {
    uint32_t word = 0;
    if (plat_SafeRead(c->rsp + static_cast<uint64_t>(i) * 4, &word, 4) != 4) {
      put(f, "\nSTACK ERROR\n");
      break;
    }
    if (i % 8 == 0) put(f, "\n");
    put(f, "%08lx ", static_cast<unsigned long>(word));
  }
  put(f, "\n");
  plat_FileClose(f);

  char text[700];
  std::snprintf(text, sizeof text, "System context dumped to file: \"%s\"", file_name);
  plat_MessageBox(app_State.main_window, text, app_Title(), MB_OK | MB_ICONERROR);
}
