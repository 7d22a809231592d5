// The main menu (WndMain): its start (the intro movie and the music on the program's first start, a
// transition on later entries), its drawing and its button routines.
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_options.h"
#include "shell/app_hooks.h"
#include "shell/ejoy.h"
#include "shell/screen_chain.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd.h"
#include "sound/snd_music.h"

const _SCREEN_DESC mnu_MainMenu = {mnu_MainEnter, mnu_ScreenUpdate, mnu_MainDraw, nullptr, 0};

void mnu_MainEnter() {
  if (!state_Chain.previous) {
    mnu_IntroPending = 1;
    mnu_MusicOn = 0;
  }
  mnu_ScreenDone = 0;
  ejoy_PollEnabled = 0;
  mnu_TypingSet(0);
  winput_LockKeys(0);
  mnu_FrontEndInit();

  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndMain");
  mnu_WindowShow(mnu_Context, "WndMain");
  mnu_AcceptHookSet(nullptr);
  mnu_CancelHookSet(nullptr);
  mnu_HoverCount = 0;
  snd_SetMasterVolume(settings_Current.master_volume);
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_AfterDrawHookSet(nullptr);
  // No renderer plug-in answers a mode check here, so the resolution choice stands.

  if (mnu_IntroPending) {
    if (app_Hooks.set_loading_progress) app_Hooks.set_loading_progress(101);
    mnu_IntroPending = 0;
    mnu_MusicStop();
    mnu_MoviePlay(mnu_IntroMovie, "WndMain", mnu_Context);
    mnu_CursorSelect(mnu_Context, "Cursor1");
    mnu_MusicStart();
    snd_SetMusicVariable(1, 0);
    return;
  }
  mnu_Update(mnu_Context);
  mnu_TransitionSet(mnu_Context, mnu_TransOutKind, "WndMain", mnu_MainRedraw, "TRANSITION_IN", &mnu_MainShape);
}

void mnu_MainRedraw() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndMain");
  mnu_ImageAreasDraw(mnu_Context);
}

void mnu_MainDraw() { mnu_ScreenDraw(mnu_MainRedraw); }

// The screens of later waves: these routines act once their screens exist.
void cbCredits(intptr_t) {}
void cbMulti(intptr_t) {}
void cbNewCamp(intptr_t) {}

void cbOverview(intptr_t) {
  mnu_MusicStop();
  mnu_MoviePlay(mnu_OverviewMovie, "WndMain", mnu_Context);
  mnu_MusicStart();
}

void cbExit(intptr_t) {
  mnu_MusicStop();
  state_StopChain();
  mnu_ScreenDone = 1;
}

void cbOptions(intptr_t) {
  state_SetNext(&mnu_OptionScreen);
  mnu_ScreenDone = 1;
}

void cbSingle(intptr_t) {
  state_SetNext(&mnu_QuickMisScreen);
  mnu_ScreenDone = 1;
}
