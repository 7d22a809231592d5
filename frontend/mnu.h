// Front-end menus: the front end's start, music and movies, the main menu, the loading screen that
// hands over to a flight, the pop-up box and the quick-mission list.
#pragma once
#include <cstdint>

// The menu engine, whose context start-up frees when the state loop returns.
#include "frontend/mnu_engine.h"
#include "frontend/mnu_quick.h"

struct _SCREEN_DESC;

// This product's names.
extern const char* const mnu_MenuFile;       // "zephr.mnu"
extern const char* const mnu_IntroMovie;     // "ZPHINTRO.KDV"
extern const char* const mnu_OverviewMovie;  // "ZPHOVER.KDV"
extern const char* const mnu_MovieFolder;    // "ZPHSETUP", the movies' folder on the CD

// The front end's start (kept for the run): the first-start flag (set while WndMain starts the
// program: menu loading moves the start-up loading bar and the intro is due), the music-on flag,
// the nested hover count (every screen resets it), the transition kinds the menu file's load
// sets, and the options screen's 1024 x 768 flag.
extern int32_t mnu_IntroPending;
extern int32_t mnu_MusicOn;
extern int32_t mnu_HoverCount;
extern int32_t mnu_TransInKind;
extern int32_t mnu_TransOutKind;
extern int32_t mnu_Allow1024;

// The menu video mode: 640 x 480 at 16 bits (windowed when the settings ask for windowed menus),
// the colour masks, tables and interface colours, the images converted again and the cursors.
void mnu_VideoModeSet();
// Brings the front end up when the menus are not loaded: the video mode, the update hook, the
// context and the menu file, the music (not on the first start) and the cursor.
void mnu_FrontEndInit();
// The update hook: the loading bar during the first start, the music pump, the window messages.
int32_t mnu_FrontEndTick();
// The menu music on (or off when the settings say so) and off.
void mnu_MusicStart();
void mnu_MusicStop();
// Plays a movie over the menus (loose files first, else the CD's movie folder) and invalidates the
// named window; a movie found nowhere plays nothing.
void mnu_MoviePlay(const char* movie, const char* window, _MNU_CONTEXT* context);

// The main menu (WndMain), the first screen start-up hands to the state loop.
extern const _SCREEN_DESC mnu_MainMenu;
void mnu_MainEnter();
void mnu_MainDraw();
void mnu_MainRedraw();

// The loading screen (WndLoading): one picture, then the front end goes and the game mode runs.
extern const _SCREEN_DESC mnu_LoadingScreen;
void mnu_LoadingEnter();
void mnu_LoadingDraw();
void mnu_LoadingRedraw();
void mnu_LoadingLeave();

// The pop-up box: a shaded panel with an optional centred text, painted once per set.
constexpr int32_t MNU_POPUP_TOP = 8;
constexpr int32_t MNU_POPUP_MIDDLE = 16;
constexpr int32_t MNU_POPUP_PENDING = 0x2000;
struct _MNU_POPUP {
  const char* text;  // the caller's characters, or null
  char font_name[MNU_NAME];
  int32_t left, top, right, bottom;  // the text rectangle; the panel reaches 8 pixels further
  int32_t colour;                    // a palette colour index
  int32_t flags;
  int32_t text_flags;
};
extern _MNU_POPUP mnu_Popup;
void mnu_PopupClear();
void mnu_PopupSet(_MNU_CONTEXT* context, const char* text, const char* font_name, int32_t colour, int32_t flags);
void mnu_PopupSetRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t text_flags);
bool mnu_PopupDraw(_MNU_CONTEXT* context);
void mnu_PopupPaint(_MNU_CONTEXT* context, _MNU_POPUP* box);

// The quick-mission screen (WndQuickMis): the unlocked missions (copies, rebuilt at every entry), the
// first row's and the highlighted mission's indices in them (kept between visits) and the slider's step.
extern const _SCREEN_DESC mnu_QuickMisScreen;
extern _QUICK_MISSION* mnu_QuickMisVisible;
extern int32_t mnu_QuickMisVisibleCount;
extern int32_t mnu_QuickMisTop;
extern int32_t mnu_QuickMisCursor;
extern float mnu_QuickMisStep;
void mnu_QuickMisEnter();
int32_t mnu_QuickMisUpdate();
void mnu_QuickMisDraw();
void mnu_QuickMisRedraw();
void mnu_QuickMisLeave();
void mnu_QuickMisVisibleBuild();
int32_t mnu_QuickMisVisibleIndex();
void mnu_QuickMisRowsFill();
void mnu_QuickMisTick();
// The list top for a knob top, as a drag step sets it.
void mnu_QuickMisDragTo(int32_t knob_top);
// Shows the loader's text for a mission file that does not load, in a box.
void mnu_QuickMisRefuse(const char* file_name);

// The mission briefing (WndMisBrief): the screen that opened it, the briefing text and header, the
// skip button's state on entry and the visit's flags.
extern const _SCREEN_DESC mnu_MisBriefScreen;
extern const _SCREEN_DESC* mnu_BriefingOrigin;
extern char* mnu_BriefingText;
extern char mnu_BriefingHeader[256];
extern int32_t mnu_SkipButtonState;
extern int32_t mnu_LoadoutPrepared;
extern int32_t mnu_MissionSkipped;
void mnu_MisBriefEnter();
int32_t mnu_MisBriefUpdate();
void mnu_MisBriefDraw();
void mnu_MisBriefRedraw();
void mnu_MisBriefLeave();
void mnu_BriefingTextBuild();
void mnu_RouteFromMission();
void mnu_DefaultLoadout();

// The animation screen (WndAnime): passes straight on to the loading screen.
extern const _SCREEN_DESC mnu_AnimeScreen;
void mnu_AnimeEnter();
int32_t mnu_AnimeUpdate();
void mnu_AnimeDraw();
void mnu_AnimeLeave();
