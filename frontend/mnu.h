// Stand-in: the front-end menus; the menu engine (W2-20) and the front-end start (W2-21) replace it.
// Front-end menus: the main-menu screen record, the quick-mission list and the menu context.
#pragma once

struct _SCREEN_DESC;

// The main-menu screen record that start-up hands to the state loop.
extern const _SCREEN_DESC mnu_MainMenu;
void mnu_MainEnter();
void mnu_MainDraw();
// The stand-in main menu's picture: the version text and a line in each font.
void mnu_DrawFontDemo();

// The menu context freed when the state loop returns.
struct _MENU_CONTEXT;
extern _MENU_CONTEXT* mnu_Context;

void mnu_QuickMissionListBuild();
void mnu_ContextFree(_MENU_CONTEXT* context);
