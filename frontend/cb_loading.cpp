// The loading screen (WndLoading): one complete picture after its transition, then its exit tears the
// front end down and hands the chosen game mode to the state loop.
#include "combat/goal.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "shell/app_state.h"
#include "shell/ejoy.h"
#include "shell/emouse.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/winput.h"

const _SCREEN_DESC mnu_LoadingScreen = {mnu_LoadingEnter, mnu_ScreenUpdate, mnu_LoadingDraw, mnu_LoadingLeave, 0};

void mnu_LoadingEnter() {
  mnu_ScreenDone = 0;
  mnu_HoverCount = 0;
  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndLoading");
  mnu_WindowShow(mnu_Context, "WndLoading");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_CursorHide();
  winput_HideCursorFully();
  mnu_Update(mnu_Context);
  mnu_TransitionSet(mnu_Context, mnu_TransInKind, "WndLoading", mnu_LoadingRedraw, "TRANSITION_IN", &mnu_MainShape);
}

void mnu_LoadingRedraw() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndLoading");
  mnu_ImageAreasDraw(mnu_Context);
}

void mnu_LoadingDraw() {
  if (mnu_Transition.running) {
    mnu_TransitionStep();
    return;
  }
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  if (disp_ScreenView.pixels) mnu_LoadingRedraw();
  disp_Unlock();
  disp_Flip();
  mnu_ScreenDone = 1;
}

void mnu_LoadingLeave() {
  mnu_MusicStop();
  mnu_ContextFree(mnu_Context);
  emouse_HideCursor();
  goal_ClearMissionState();
  state_SetNext(state_Chain.game_mode);
  // A single-player mission lets the clock stop while the window is inactive.
  app_State.keep_clock_running = session_IsMission ? 0 : 1;
  ejoy_PollEnabled = 1;
}

void cbSplashExit(intptr_t) {
  state_StopChain();
  mnu_ScreenDone = 1;
}
