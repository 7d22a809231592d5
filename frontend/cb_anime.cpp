// The animation screen (WndAnime): between the briefing's accept and the loading screen; it presets the
// loading screen, the host game mode and the return to the briefing and passes straight on.
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "session/net/gamemode.h"
#include "shell/app_hooks.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "sound/snd_music.h"

const _SCREEN_DESC mnu_AnimeScreen = {mnu_AnimeEnter, mnu_AnimeUpdate, mnu_AnimeDraw, mnu_AnimeLeave, 0};

namespace {

// The memory mark "mnu Anime Anchor": never set in this product, so the exit releases nothing.
void* g_anchor = nullptr;

void to_loading() {
  state_SetNext(&mnu_LoadingScreen);
  state_SetReturnTo(&mnu_MisBriefScreen);
  state_SetGameMode(&client_HostMode);
}

}  // namespace

void mnu_AnimeEnter() {
  to_loading();
  g_anchor = nullptr;
  mnu_ScreenDone = 1;
}

int32_t mnu_AnimeUpdate() {
  if (app_Hooks.pump_frame) app_Hooks.pump_frame();
  return 1;
}

void mnu_AnimeDraw() {
  if (mnu_Transition.running) mnu_TransitionStep();
}

void mnu_AnimeLeave() {
  if (g_anchor) mem_ReleaseFrom(g_anchor);
  g_anchor = nullptr;
  snd_SetMusicVariable(0, 0);
}

void cbAnimeAccept(intptr_t) {
  to_loading();
  mnu_ScreenDone = 1;
}

void cbAnimeBack(intptr_t) {
  state_SetNext(&mnu_MisBriefScreen);
  mnu_ScreenDone = 1;
}
