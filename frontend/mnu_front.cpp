// The front end's start: the menu video mode, the front-end initialisation and its update hook, the
// menu music switch, movies over the menus and the shared hover routines.
#include <cstdio>

#include "flight/model/level_load.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/frame_hooks.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/kdv.h"
#include "shell/app_hooks.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd.h"
#include "sound/snd_music.h"

const char* const mnu_MenuFile = "zephr.mnu";
const char* const mnu_IntroMovie = "ZPHINTRO.KDV";
const char* const mnu_OverviewMovie = "ZPHOVER.KDV";
const char* const mnu_MovieFolder = "ZPHSETUP";

// Kept for the run.
int32_t mnu_IntroPending = 0;
int32_t mnu_MusicOn = 0;
int32_t mnu_HoverCount = 0;
int32_t mnu_TransInKind = 0;
int32_t mnu_TransOutKind = 0;
int32_t mnu_Allow1024 = 0;

namespace {

const char* const kMusicBank = "zphmusic.sbf";
const char* const kMusicProgram = "zphmusic.bin";
const char* const kMusicEntry = "Zephr_Menu";

// The cursor for the display's kind: the system cursor in a window, the software one full screen.
void cursor_for_display() {
  if (disp_Windowed()) {
    mnu_CursorHide();
    winput_ShowCursorFully();
  } else {
    mnu_CursorShow();
    winput_HideCursorFully();
    mnu_CursorSelect(mnu_Context, "Cursor1");
  }
}

}  // namespace

void mnu_VideoModeSet() {
  mnu_Allow1024 = 0;
  if (settings_Current.windowed_menus)
    disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 1, 0);
  else if (disp_Windowed())
    disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 0, 0);
  // No renderer plug-in answers a mode check here: the settings' hardware word alone decides.
  if (settings_Current.hardware_3d == 0) mnu_Allow1024 = 1;
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  disp_SetFullViewport();
  gfx_InitPixelFormat();
  gfx_RebuildColourTables();
  level_SetPaletteColours();
  draw_SetCurrentView(&disp_ScreenView);
  mnu_ImagesReconvert(mnu_Context);
  cursor_for_display();
}

void mnu_FrontEndInit() {
  if (mnu_Context->mark) return;
  app_SetTimeCompression(1);
  mnu_VideoModeSet();
  mnu_UpdateHookSet(mnu_FrontEndTick);
  mnu_ContextSetup(mnu_Context);
  mnu_ResourceLoad(mnu_MenuFile, mnu_Context);
  mnu_TransInKind = 2;
  mnu_TransOutKind = 3;
  if (!mnu_IntroPending) {
    mnu_MusicStop();
    mnu_MusicStart();
  }
  cursor_for_display();
}

int32_t mnu_FrontEndTick() {
  if (mnu_IntroPending && app_Hooks.set_loading_progress) {
    if (disp_Windowed())
      app_Hooks.set_loading_progress(75 + static_cast<int32_t>(25.0f * mnu_LoadPercent));
    else
      app_Hooks.set_loading_progress(101);
  }
  if (mnu_MusicOn) snd_MusicTick();
  if (frame_Hooks.pump_messages) frame_Hooks.pump_messages();
  return 0;
}

void mnu_MusicStart() {
  if (!settings_Current.music_on) {
    mnu_MusicStop();
    return;
  }
  if (mnu_MusicOn) return;
  snd_SetWaveChunk(5);
  snd_OpenMusicBank(kMusicBank, kMusicProgram, kMusicEntry);
  snd_SetMusicLevel(settings_Current.music_level);
  mnu_MusicOn = 1;
}

void mnu_MusicStop() {
  snd_CloseMusicBank();
  mnu_MusicOn = 0;
}

void mnu_MoviePlay(const char* movie, const char* window, _MNU_CONTEXT* c) {
  if (!movie) return;
  const int32_t disk_first = file_State.disk_first;
  file_SetDiskOnly(1);
  char path[1024];
  std::snprintf(path, sizeof path, "%s", movie);
  if (!file_ExistsEx(path)) {
    // The CD root start-up accepted from the CD drive file, and the movies' folder on it.
    const char* root = app_Hooks.cd_root ? app_Hooks.cd_root() : nullptr;
    int32_t n = root ? std::snprintf(path, sizeof path, "%s\\%s\\%s", root, mnu_MovieFolder, movie) : -1;
    if (n < 0 || n >= static_cast<int32_t>(sizeof path) || !efile_ExistsSingle(path)) {
      file_SetDiskOnly(disk_first);
      return;
    }
  }
  mnu_CursorHide();
  if (disp_Windowed()) winput_HideCursorFully();
  winput_SuppressMouseCallback(1);
  snd_SetMusicVolume(255);
  const int32_t windowed = disp_Windowed();
  kdv_PlayMovie(path, 1);
  // The movie sets its own mode underneath the display's record: the menu mode is made again.
  disp_SetMode(DISP_ALL_FIELDS | DISP_FORCE, 640, 480, 2, windowed, 0);
  snd_SetMusicVolume(settings_Current.music_level);
  mnu_VideoModeSet();
  winput_SuppressMouseCallback(0);
  if (disp_Windowed()) {
    winput_ShowCursorFully();
    mnu_CursorHide();
  } else {
    mnu_CursorSelect(c, "Cursor1");
    mnu_CursorShow();
  }
  file_SetDiskOnly(disk_first);
  if (window) mnu_Invalidate(c, window, nullptr, 0);
}

void cbInHover(intptr_t) {
  mnu_CursorSelect(mnu_Context, "Cursor2");
  mnu_HoverCount++;
}

void cbOutHover(intptr_t) {
  if (mnu_HoverCount > 0) mnu_HoverCount--;
  if (mnu_HoverCount == 0) mnu_CursorSelect(mnu_Context, "Cursor1");
}
