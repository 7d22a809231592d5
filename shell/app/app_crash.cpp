// Crash dumps: the processor context, code bytes and stack words into "_SYSDUMP.TXT", the
// pools into "_MEMDUMP.TXT", once per process; and the fatal boxes that end the program.
#include "shell/app/app_crash.h"

#include <cinttypes>
#include <cstdio>

#include "graphics/dd.h"
#include "graphics/hw3d.h"
#include "platform/plat_crash.h"
#include "platform/plat_msgbox.h"
#include "shell/app/app.h"
#include "shell/app/app_run.h"
#include "shell/app/wnd.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/emouse.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/settings.h"
#include "shell/winput.h"

namespace {

// Collects crash settings in app_State and acts on them when a fault arrives.
// app_RunUnderCrashHandler arms the platform's handler around a routine; a fault then travels
// through on_signal_context to app_HandleCrash, which writes the dumps if they are enabled, resets
// the display, cursor and clock, and runs the hook. The setters must therefore be called before
// the fault for their values to count. g_handled is the latch that lets this sequence run once
// until app_ResetCrashHandler clears it.
constexpr char kDefaultDumpFile[] = "_SYSDUMP.TXT";
constexpr char kMemoryDumpFile[] = "_MEMDUMP.TXT";

// Set once the handler has run; never cleared in a run.
bool g_handled = false;

void on_signal_context(const PLAT_CRASH_CONTEXT* context) { app_HandleCrash(context); }

// One row of code bytes: the readable bytes, then "<IP ERROR>" when the row was cut short.
void code_row(FILE* f, uint64_t from) {
  // plat_SafeRead answers how many bytes it could read, so a bad address shortens the row instead
  // of faulting again. With 10 readable bytes the row holds ten values and then the error mark.
  uint8_t bytes[16];
  int32_t got = plat_SafeRead(from, bytes, 16);
  for (int32_t i = 0; i < got; ++i) std::fprintf(f, "%2x ", bytes[i]);
  if (got < 16) std::fprintf(f, "<IP ERROR>");
}

}  // namespace

// Keeps the pointer, not a copy, so the text must stay valid until a crash reads it. Null selects
// kDefaultDumpFile.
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

// The handler covers only the time routine runs; it is removed before the result is handed back.
int32_t app_RunUnderCrashHandler(int32_t (*routine)()) {
  plat_CrashInstall(on_signal_context);
  int32_t result = routine();
  plat_CrashRemove();
  return result;
}

int32_t app_HandleCrash(const PLAT_CRASH_CONTEXT* information) {
  if (g_handled) return 0;
  // Set before any work, so a fault raised inside the handler itself returns 0 at the check above
  // instead of starting a second dump.
  g_handled = true;
  if (information && app_State.dump_enabled) {
    app_DumpExceptionToFile(information, app_State.dump_file);
    mem_DumpStatsToFile(kMemoryDumpFile);
  }
  // From here on the steps run even with dumps disabled or no context, so a crash still restores
  // the screen and cursor and stops the clock before the hook is called.
  hw3d_StopHardware();
  dd_SetMode(640, 480, 1);
  winput_ShowCursor();
  app_StopTimer();
  app_RunCrashHook();
  return 0;
}

void app_DumpExceptionToFile(const PLAT_CRASH_CONTEXT* c, const char* name) {
  const char* file_name = name ? name : kDefaultDumpFile;
  // Mode "w+" empties an existing file, so it holds only the latest dump. If it can't be opened,
  // app_HandleCrash still goes on to the pool dump.
  FILE* f = std::fopen(file_name, "w+");
  if (!f) {
    plat_MessageBox(app_State.main_window, app_StringGet(3), "app_DumpExceptionToFile", MB_OK | MB_ICONERROR);
    return;
  }
  PLAT_SYSTEM_TIME now;
  plat_GetSystemTimeUtc(&now);
  const char* version = app_State.version ? app_State.version : app_VersionText();
  std::fprintf(f, "Context dump of\n");
  std::fprintf(f, "Executable  : %s\n", app_Descriptor.program_file);
  std::fprintf(f, "Version     : %s\n", version);
  std::fprintf(f, "Title       : %s\n", app_Title());
  std::fprintf(f, "Timestamp   : %u/%u/%u %2.2ld:%2.2ld:%2.2ld\n\n", static_cast<unsigned>(now.month),
               static_cast<unsigned>(now.day), static_cast<unsigned>(now.year), static_cast<long>(now.hour),
               static_cast<long>(now.minute), static_cast<long>(now.second));
  // Other modules fill this shared buffer, so its last byte is forced to zero: the %s below then
  // prints at most 255 characters and can't run past the end.
  app_String[sizeof app_String - 1] = 0;
  std::fprintf(f, "AppString = \"%s\"\n\n", app_String);

  // The registers of the 64-bit build, under their own names and at full width, in the
  // order of the 32-bit set the dump was laid out for.
  auto pair = [f](const char* a, uint64_t va, const char* b, uint64_t vb, const char* end) {
    std::fprintf(f, "%s: 0x%16.16" PRIx64 "\t%s: 0x%16.16" PRIx64 "%s", a, va, b, vb, end);
  };
  pair("RAX", c->rax, "RBX", c->rbx, "\n");
  pair("RCX", c->rcx, "RDX", c->rdx, "\n");
  pair("RSI", c->rsi, "RDI", c->rdi, "\n\n");
  pair("RBP", c->rbp, "RSP", c->rsp, "\n");
  pair("R8 ", c->r8, "R9 ", c->r9, "\n");
  pair("R10", c->r10, "R11", c->r11, "\n");
  pair("R12", c->r12, "R13", c->r13, "\n");
  pair("R14", c->r14, "R15", c->r15, "\n");
  std::fprintf(f, "RIP: 0x%16.16" PRIx64 "\tEFlags: 0x%8.8" PRIx64 "\n\n", c->rip, c->eflags);
  std::fprintf(f, "SegCs: 0x%8.8" PRIx64 "\n", c->seg_cs);
  std::fprintf(f, "SegDs: 0x%8.8" PRIx64 "\n", c->seg_ds);
  std::fprintf(f, "SegEs: 0x%8.8" PRIx64 "\n", c->seg_es);
  std::fprintf(f, "SegFs: 0x%8.8" PRIx64 "\n", c->seg_fs);
  std::fprintf(f, "SegGs: 0x%8.8" PRIx64 "\n", c->seg_gs);
  std::fprintf(f, "SegSs: 0x%8.8" PRIx64 "\n", c->seg_ss);

  std::fprintf(f, "Code bytes before RIP:");
  code_row(f, c->rip - 16);
  std::fprintf(f, "\n");
  std::fprintf(f, "Code bytes at RIP:    ");
  code_row(f, c->rip);
  std::fprintf(f, "\n\n");

  std::fprintf(f, "Stack:");
  // A zero or negative depth leaves only the "Stack:" heading.
  int32_t depth = app_State.dump_stack_depth > 0 ? app_State.dump_stack_depth : 0;
  for (int32_t i = 0; i < depth; ++i) {
    uint32_t word = 0;
    // Reads 4-byte words upward from RSP, so one 64-bit stack slot takes two entries, low half
    // first. A depth of 20 prints rows of 8, 8 and 4 words; word 8 comes from RSP + 32. The first
    // unreadable word ends the listing.
    if (plat_SafeRead(c->rsp + static_cast<uint64_t>(i) * 4, &word, 4) != 4) {
      std::fprintf(f, "\nSTACK ERROR\n");
      break;
    }
    if (i % 8 == 0) std::fprintf(f, "\n");
    std::fprintf(f, "%08lx ", static_cast<unsigned long>(word));
  }
  std::fprintf(f, "\n");
  std::fclose(f);

  char text[700];
  // The file is already closed, so the dump is complete before the box appears. An overlong name
  // is cut to fit text.
  std::snprintf(text, sizeof text, "System context dumped to file: \"%s\"", file_name);
  plat_MessageBox(app_State.main_window, text, app_Title(), MB_OK | MB_ICONERROR);
}
