// The program's entry and run: the product check, the directories, the desktop check, the
// version text, the pools' sizes, the window and clock, and the dispatch loop.
#include "app/app_run.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "app/app.h"
#include "app/app_crash.h"
#include "app/app_options.h"
#include "app/loading.h"
#include "app/wnd.h"
#include "cockpit/input/actions.h"
#include "cockpit/pit.h"
#include "combat/acft.h"
#include "combat/ai.h"
#include "combat/stores/ord.h"
#include "combat/weapons/weap_types.h"
#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/frame.h"
#include "graphics/sky.h"
#include "platform/plat_instance.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/edisp.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/emouse.h"
#include "shell/ereg.h"
#include "shell/input_packet.h"
#include "shell/rnd.h"
#include "sound/snd_bank.h"
#include "sound/snd_mix.h"
#include "world/pak.h"

_APP_DIRECTORIES app_Directories;
int32_t app_GameTag = 0;

namespace {

// The build constants the version text is made of.
constexpr int32_t kBuildNumber = 9;
constexpr char kBuildLetter = 'R';
constexpr char kBuildDate[] = "Sep 17 1998";
constexpr char kBuildTime[] = "20:05:39";
constexpr int32_t kVersionFirst = 0;
constexpr int32_t kVersionMiddle = 83;
constexpr int32_t kVersionSecond = 0;
constexpr char kVersionPrefix[] = "";
constexpr char kInstanceName[] = "AIRCORECLASS";
constexpr char kRegistryPath[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ";

// Start-up words kept from WinMain for the whole run.
struct StartWords {
  void* instance = nullptr;
  void* previous = nullptr;
  const char* command_line = "";
  int32_t show_mode = SW_SHOWDEFAULT;
  int32_t desktop_width = 0;
  int32_t desktop_height = 0;
  char version[128] = "";
  int32_t exit_code = 0;    // -1 once a failure decided the end
  bool registered = false;  // this instance holds a slot
};
StartWords g_start;

// A fatal box before the window exists: the cursor freed, the text, the end with -1.
[[noreturn]] void fatal_box(int32_t text_id) {
  app_FatalBox(app_StringGet(text_id), app_Title(), MB_OK | MB_ICONERROR);
}

// Copies src into dst, cut to size - 1 characters and always terminated.
void copy_text(char* dst, size_t size, const char* src) {
  size_t n = 0;
  for (; src && src[n] && n + 1 < size; ++n) dst[n] = src[n];
  if (size) dst[n] = 0;
}

// Two decimal digits, a blank counting as 0; -1 for anything else.
int32_t two_digits(const char* p) {
  int32_t value = 0;
  for (int32_t i = 0; i < 2; ++i) {
    char c = p[i];
    if (c == ' ') c = '0';
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A CD root read from the drive file: one absolute path without "..".
bool acceptable_root(const char* path) {
  if (path[0] != '/' && path[0] != '\\') return false;
  const char* p = path;
  while (*p) {
    while (*p == '/' || *p == '\\') ++p;
    const char* start = p;
    while (*p && *p != '/' && *p != '\\') ++p;
    if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
  }
  return true;
}

}  // namespace

void app_SetFailureExit() { g_start.exit_code = -1; }
int32_t app_PendingExitCode() { return g_start.exit_code; }
void app_ClearFailureExit() { g_start.exit_code = 0; }

const char* app_VersionText() { return g_start.version; }

int32_t app_CountInstanceWindow() {
  int32_t running = plat_InstanceCount(kInstanceName);
  if (g_start.registered) running--;
  return running > 0 ? running : 0;
}

void app_BuildVersionString() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int32_t month = 0, day = 1, year = 1998;
  for (int32_t i = 0; i < 12; ++i) {
    bool same = true;
    for (int32_t k = 0; k < 3; ++k) {
      same = same && std::tolower(static_cast<unsigned char>(kBuildDate[k])) ==
                         std::tolower(static_cast<unsigned char>(kMonths[i][k]));
    }
    if (same) {
      month = i + 1;
      break;
    }
  }
  if (month == 0) {
    month = 1;
  } else {
    // Month name, a blank, two day characters, a blank, four year characters.
    int32_t d = std::strlen(kBuildDate) >= 11 ? two_digits(kBuildDate + 4) : -1;
    int32_t century = d >= 0 ? two_digits(kBuildDate + 7) : -1;
    int32_t rest = century >= 0 ? two_digits(kBuildDate + 9) : -1;
    if (rest >= 0) {
      day = d;
      year = century * 100 + rest;
    }
  }
  int32_t hour = two_digits(kBuildTime), minute = two_digits(kBuildTime + 3), second = two_digits(kBuildTime + 6);
  if (hour < 0 || minute < 0 || second < 0) hour = minute = second = 0;
  long number = (kVersionFirst % 100) * 10000L + (kVersionMiddle % 100) * 100L + (kVersionSecond % 100);
  long date = month * 10000L + day * 100L + (year % 100);
  long time = hour * 10000L + minute * 100L + second;
  std::snprintf(g_start.version, sizeof g_start.version, "%s%6.6ld.%6.6ld.%6.6ld-%ld%c", kVersionPrefix, number, date,
                time, static_cast<long>(kBuildNumber), kBuildLetter);
  int32_t others = app_CountInstanceWindow();
  if (others > 0) {
    size_t used = std::strlen(g_start.version);
    std::snprintf(g_start.version + used, sizeof g_start.version - used, " (#%ld)", static_cast<long>(others + 1));
  }
}

void app_SetTitle() {
  int32_t id = 54;
  switch (app_Descriptor.app_id) {
    case APP_ID_VRX: id = 52; break;
    case APP_ID_ZEPHR: id = 53; break;
    case APP_ID_TLX: id = 55; break;
    default: id = 54; break;
  }
  if (app_StartWords.version_in_title) {
    std::string title = std::string(app_StringGet(id)) + " (" + g_start.version + ")";
    copy_text(app_Descriptor.title, sizeof app_Descriptor.title, title.c_str());
  } else {
    copy_text(app_Descriptor.title, sizeof app_Descriptor.title, app_StringGet(id));
  }
  app_State.title = app_Descriptor.title;
}

void app_SelectProductClass() {
  const _PLANE_CLASS* found = plane_FindClass(app_Descriptor.short_name);
  if (found)
    Plane.current_class = *found;
  else
    std::memset(&Plane.current_class, 0, sizeof(Plane.current_class));
}

void app_CheckProductId() {
  if (app_Descriptor.app_id != APP_ID_ZEPHR) fatal_box(8);
  app_FillProductProfile();
  ai_ProductUnitKind = 67;
  app_SetTitle();
  app_SelectProductClass();
}

void app_FindDirectories() {
  _APP_DIRECTORIES& d = app_Directories;
  std::memset(&d, 0, sizeof d);
  if (efile_GetCurrentDirectory(d.program, sizeof d.program) != 0) fatal_box(10);

  // The CD drive file holds the CD root's path on its first line.
  int32_t length = 0;
  char* text = static_cast<char*>(efile_LoadWhole(app_Profile.cd_drive_file, &length));
  bool cd_found = false;
  if (text) {
    char line[512];
    int32_t n = 0;
    while (n < length && n < static_cast<int32_t>(sizeof line) - 1 && text[n] != '\r' && text[n] != '\n' &&
           text[n] != 0) {
      line[n] = text[n];
      n++;
    }
    line[n] = 0;
    while (n > 1 && (line[n - 1] == ' ' || line[n - 1] == '\t')) line[--n] = 0;
    emem_Free(text);
    if (n > 0 && acceptable_root(line)) {
      copy_text(d.cd_root, sizeof d.cd_root, line);
      cd_found = true;
      d.cd_found = 1;
    }
    efile_SetCurrentDirectory(d.program);
  }
  if (!cd_found) copy_text(d.cd_root, sizeof d.cd_root, d.program);

  _REGISTRY* key = ereg_OpenPath(kRegistryPath, 0);
  if (key && ereg_QueryString(key, "Directory", d.install, sizeof d.install) == 0 && d.install[0]) {
    d.registry_found = 1;
  } else {
    copy_text(d.install, sizeof d.install, d.program);
    d.registry_found = 0;
  }
  if (key) ereg_ClosePath(key);
}

int32_t app_CheckDisplayDepthAt(int32_t bits_per_pixel) {
  if (bits_per_pixel >= 16 || app_Ini.skip_16bit_check) return 1;
  int32_t before = app_Ini.skip_16bit_check;
  if (!app_ShowNot16BitDialog()) return 0;
  if (app_Ini.skip_16bit_check && !before) app_WriteIniFile();
  return 1;
}

int32_t app_CheckDisplayDepth() {
  int32_t bits = 32;
  plat_GetDesktopMode(nullptr, nullptr, &bits);
  return app_CheckDisplayDepthAt(bits);
}

void app_ProbeCpu(int32_t* cpu_class, int32_t* fpu, int32_t* mmx) {
  // Every processor this program runs on has the identification instruction and a
  // floating-point unit: the newest class.
  *cpu_class = 0x586;
  *fpu = 1;
  *mmx = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) *mmx = (d >> 23) & 1;
#endif
}

void app_SetPoolSizes() {
  bool fat = (app_OptionFlags & APP_OPT_FAT) != 0;
  app_State.pool_main_size = fat ? 0x3000000 : 0x1800000;
  app_State.pool_temp_size = fat ? 0x200000 : 0x100000;
  app_State.pool_sys_size = fat ? 0x400000 : 0x200000;
}

int32_t app_Run() {
  app_InstallHooks();
  app_CheckProductId();
  app_FindDirectories();
  if (!app_CheckDisplayDepth()) return -1;
  frame_InstallSoundEventHook();
  app_GameTag = emem_NextTag();
  pak_SetInfoTag(app_GameTag);  // part information goes with the game's named blocks

  app_ClearState();
  app_State.title = app_Descriptor.title;
  int32_t cpu = 0, fpu = 0, mmx = 0;
  app_ProbeCpu(&cpu, &fpu, &mmx);
  app_State.cpu_class = cpu;
  app_State.has_fpu = fpu;
  app_State.has_mmx = mmx;

  app_SetPoolSizes();

  if (app_RegisterMainClass() < 0 || app_CreateGameWindow() < 0) return -1;
  // The running window now answers the next start's instance check.
  g_start.registered = plat_InstanceRegister(kInstanceName) > 0;
  app_State.instance = g_start.instance;
  app_PaintSplash();
  emouse_SelectCursor(1);

  app_State.timer_period_ms = 25;
  app_State.title = app_Descriptor.title;
  app_State.version = g_start.version;
  app_SetTimeCompression(1);
  app_StartTimer(0);

  edisp_Init(100);
  edisp_RecycleAll();
  edisp_Queue(app_LoadingTask, 0, 0);

  app_SetDumpFileName(nullptr);
  app_SetDumpStackDepth(64);
  app_EnableCrashDump(1);
  app_RunUnderCrashHandler(edisp_Run);
  app_StopTimer();

  int32_t code = 0;
  if (app_State.main_window && plat_IsWindow(app_State.main_window)) {
    plat_PostMessage(app_State.main_window, WM_CLOSE, 0, 0);
    PLAT_MSG msg;
    for (;;) {
      if (!plat_PeekMessage(&msg, 0, 0, true)) {
        plat_WaitMessage(100);
        continue;
      }
      if (msg.message == WM_QUIT) {
        code = static_cast<int32_t>(msg.wParam);
        break;
      }
      plat_TranslateMessage(&msg);
      plat_DispatchMessage(&msg);
    }
  }
  edisp_Free();
  if (g_start.registered) plat_InstanceRelease();
  g_start.registered = false;
  return g_start.exit_code ? g_start.exit_code : code;
}

int32_t WinMain(void* instance, void* previous, const char* command_line, int32_t show_mode) {
  g_start.instance = instance;
  g_start.previous = previous;
  g_start.command_line = command_line ? command_line : "";
  g_start.show_mode = show_mode;
  // A start in a process that ran the game before begins as a new process would: the window words, the random
  // draws, the sky's dither, the mixer's last frame, the flight's input, the engine sound's words, the view selection,
  // the level's palettes and cockpit art that a run ended in a flight left pointing into its memory, the display
  // toggles, and the ordnance manager and the weapon types' models of that run.
  wnd_ResetState();
  rnd_ResetSeeds();
  snd_ResetRandomState();
  sky_ResetDither();
  snd_MixerForgetLastFrame();
  input_ResetPackets();
  fm_ResetRunState();
  view_ResetRunState();
  level_ForgetRunState();
  pit_ForgetRunState();
  ctrl_ResetToggles();
  ord_ForgetRunState();
  weap_ForgetRunState();
  app_SetShowMode(show_mode);
  plat_GetDesktopMode(&g_start.desktop_width, &g_start.desktop_height, nullptr);
  disp_SetDesktopSize(g_start.desktop_width, g_start.desktop_height);
  app_Descriptor.app_id = APP_ID_ZEPHR;
  app_LoadStringTable();
  app_ReadIniFile();
  app_BuildVersionString();
  acft_InstallBuiltIns();
  plane_RegistryInit();
  int32_t result = app_ParseOptions(g_start.command_line);
  plane_RegistryShutdown();
  app_FreeStringTable();
  plat_Shutdown();
  return result;
}
