// The loading task: the progress steps, the initialisation of every service in order, the
// state loop with the main menu, the closing steps, the archive mount and the shutdown hook.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/app_crash.h"
#include "app/app_options.h"
#include "app/app_run.h"
#include "app/loading.h"
#include "app/state.h"
#include "app/wnd.h"
#include "cockpit/input/inmap.h"
#include "debug/dbg.h"
#include "flight/model/plane.h"
#include "frontend/mnu.h"
#include "graphics/dd.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/tri.h"
#include "platform/plat_keyboard.h"
#include "platform/plat_msgbox.h"
#include "session/net.h"
#include "session/netmsg.h"
#include "session/ovl_censor.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/edisp.h"
#include "shell/efile.h"
#include "shell/ejoy.h"
#include "shell/ekey.h"
#include "shell/emouse.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/mono.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd.h"

namespace {

// The loading task's words: set while it runs.
struct LoadingTaskState {
  // Slot 0 holds the logo drawer, slot 1 the net message list, slots 2 and 3 the view restorers. A
  // null slot was not registered and is passed over at clean-up.
  _OTW_FUNCTION* callbacks[4] = {};
  // Num Lock as the user had it, kept because the run forces it on.
  bool saved_numlock = false;
};
LoadingTaskState g_task;

// Loading runs in one long call, so messages are pumped at each step to keep the window answering
// meanwhile.
void progress(int32_t percent) {
  app_SetLoadingProgress(percent);
  wnd_PumpFrame();
}

// A box of start-up: the cursor shown and freed first.
void startup_box(PLAT_HWND owner, const char* text, uint32_t style) {
  emouse_ShowCursor();
  emouse_ClipToDesktop();
  plat_MessageBox(owner, text, app_Title(), style);
}

// The renderer plug-in: false when the start-up must end without saving the settings.
bool bind_renderer() {
  bool software = (app_OptionFlags & APP_OPT_SOFTWARE) != 0;
  int32_t status = hw3d_StartupBind(app_State.instance, app_State.main_window, software);
  // Only -4 brings up the dialog; every other status, failures included, lets start-up go on.
  if (status != -4) return true;
  int32_t before = app_Ini.skip_bad3dfxdlls_check;
  if (!app_ShowBad3dDialog()) return false;
  // The file is rewritten only when the dialog changed the skip value, e.g. from 0 to 1.
  if (app_Ini.skip_bad3dfxdlls_check != before) app_WriteIniFile();
  return true;
}

}  // namespace

void app_LoadingTask(intptr_t, intptr_t) {
  app_OpenLoadingWindow();
  progress(0);

  const _PLANE_CLASS* own = plane_FindClass(app_Descriptor.short_name);
  if (!own) {
    // With no class for the program's short name, a zeroed description with placeholder names
    // stands in, and loading continues.
    std::memset(&PlayerDescription, 0, sizeof PlayerDescription);
    std::snprintf(PlayerDescription.plane_class_name, sizeof PlayerDescription.plane_class_name, "BAD NEWS");
    std::snprintf(PlayerDescription.plane_pak_filename, sizeof PlayerDescription.plane_pak_filename, "boo.pak");
  } else {
    netmsg_ResetPlayerDescription(own);
  }
  progress(2);

  bool logo = app_StartWords.logo != 0;
  if (logo) g_task.callbacks[0] = disp_AddOtwCallback(1, app_DrawLogos);
  g_task.callbacks[1] = disp_AddOtwCallback(1, app_DrawNetMessageList);
  g_task.callbacks[2] = disp_AddOtwCallback(3, app_RestoreScreenView);
  g_task.callbacks[3] = disp_AddOtwCallback(4, app_RestoreScreenView);
  progress(4);
  // Returns only after the menus have ended or start-up has failed, so what follows is clean-up
  // for both cases.
  app_InitAndRun();

  // The callbacks go before the logos are freed, so no drawing pass can reach a freed picture.
  for (_OTW_FUNCTION*& node : g_task.callbacks) {
    if (node) disp_RemoveOtwCallback(node);
    node = nullptr;
  }
  if (logo) app_FreeLogos();
}

// Brings the services up in dependency order, runs the menus, then takes down what they used. A
// missing key file or a refused renderer ends it early with the failure exit set.
void app_InitAndRun() {
  progress(5);
  mem_InitMainPool();
  progress(10);
  mem_InitTempPool();
  progress(20);
  mem_InitSysPool();
  progress(30);
  if (app_StartWords.logo) app_LoadLogos();
  bool mono = (app_OptionFlags & APP_OPT_MONO) != 0;
  if (mono) {
    mono_Attach();
    mono_SetOutputMode(2);
  }

  progress(35);
  winput_ClearAll();
  disp_Init(640, 480, 2, 1, 0);
  draw_SetCurrentView(&disp_ScreenView);
  file_ResetState();
  pal_ClearImagePalette();
  pal_Init();

  progress(40);
  dbg_ClearToggles();
  ekey_Init();
  emouse_Init();
  ejoy_Init();

  progress(45);
  draw_Init();
  wnd_PumpFrame();
  // Must be read before the next line overwrites the state.
  g_task.saved_numlock = plat_GetKeyLocks().num;
  ekey_SetNumLock(1);
  net_SetPumpRoutine(wnd_PumpMessages);
  net_SelectDriver(1);

  progress(50);
  net_Init();
  // A crash dump lists 128 four-byte stack words: 512 bytes, in 16 rows of 8.
  app_SetDumpStackDepth(128);

  progress(55);
  app_MountArchives();
  file_SetErrorBoxes(1);
  file_SetDiskOnly(1);

  // This check precedes the settings and both hooks, so ending here saves no settings.
  if (!file_ExistsEx("finalkvf.txt")) {
    startup_box(nullptr, app_StringGet(16), MB_OK | MB_ICONERROR);
    app_SetFailureExit();
    disp_Shutdown();
    edisp_Stop(0);
    return;
  }

  settings_LoadAll();
  // Needs the loaded settings to choose its argument. Failed sound is reported but does not stop
  // the start.
  snd_Init(settings_DirectSound ? 0 : 2);
  if (!snd_SoundOn) startup_box(app_State.main_window, app_StringGet(1), MB_OK);
  if (app_OptionFlags & APP_OPT_DISKFIRST) file_SetDiskOnly(1);
  app_SetShutdownHook(app_ShutdownServices);
  // Set only after the settings are loaded; an earlier crash would otherwise save values that were
  // never read.
  app_SetCrashHook(app_CrashSaveSettings);

  sky_CloudDeck = 2000;
  tri_InitFpuConstants();
  dd_SetDoubleBuffered(settings_PageFlipping);
  disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 1, 0);

  if (bind_renderer()) {
    rast_SelectFamily(app_State.has_mmx ? 2 : 1);
    progress(60);
    inmap_TextLoad();
    ovl_CensorLoad();
    progress(65);
    mnu_QuickMissionListBuild();
    progress(75);

    // The whole menu session runs inside this call.
    state_RunChain(&mnu_MainMenu);

    // The menus' music closes with the menus: its program lives in the main pool that the next start makes anew.
    mnu_MusicStop();
    mnu_ContextFree(mnu_Context);
    // The quick missions' list goes with the memory it was built in.
    mnu_QuickMissionListFree();
    inmap_TextFree();
    if (mono) mono_Detach();
    settings_Save();
    ekey_SetNumLock(g_task.saved_numlock ? 1 : 0);
  } else {
    // The settings are deliberately left unsaved on this path.
    app_SetFailureExit();
  }
  // The display made at the start goes with the run, so that nothing after it draws into a surface that is gone.
  disp_Shutdown();
  edisp_Stop(0);
}

void app_MountArchive(const char* path) {
  // An absent archive is normal, since app_MountArchives tries eight fixed places; it is skipped
  // silently.
  if (!efile_ExistsSingle(path)) return;
  _KVF_STRUCT* archive = kvf_Open(path);
  if (!archive) return;
  archive->show_errors = 0;
  kvf_AddToSlot(archive);
}

void app_MountArchives() {
  const _APP_DIRECTORIES& d = app_Directories;
  auto mount = [](const char* dir, const char* name) {
    // The directory must not be null. "C:\GAME" and "UPDATED.KVF" give "C:\GAME\UPDATED.KVF".
    std::string path = std::string(dir) + "\\" + name;
    app_MountArchive(path.c_str());
  };
  // Update archives are added first, then the product's, then the common ones. The product archive
  // is not sought in the install directory.
  mount(d.program, "UPDATED.KVF");
  mount(d.install, "UPDATED.KVF");
  mount(d.cd_root, "UPDATED.KVF");
  mount(d.program, app_Profile.product_archive);
  mount(d.cd_root, app_Profile.product_archive);
  mount(d.program, app_Profile.common_archive);
  mount(d.install, app_Profile.common_archive);
  mount(d.cd_root, app_Profile.common_archive);
}

// There is one slot: a later call replaces the earlier routine.
void app_SetShutdownHook(void (*routine)()) { app_State.shutdown_hook = routine; }

// Installed by app_InitAndRun only after network and sound initialisation have been called, so an
// earlier exit does not reach it through the hook.
void app_ShutdownServices() {
  snd_Shutdown();
  dd_RestoreDisplayMode();
  net_Shutdown();
  winput_ShowCursor();
  state_SetAbort(1);
}
