// Stand-in: the front end's first screen, until the front-end start (W2-21) builds the main menu.
// Front-end menus: the main-menu screen record, the quick-mission list and the menu context.
#pragma once

// The menu engine, whose context start-up frees when the state loop returns.
#include "frontend/mnu_engine.h"

struct _SCREEN_DESC;

// The main-menu screen record that start-up hands to the state loop.
extern const _SCREEN_DESC mnu_MainMenu;
void mnu_MainEnter();
void mnu_MainDraw();
// The stand-in main menu's picture: the version text and a line in each font.
void mnu_DrawFontDemo();

void mnu_QuickMissionListBuild();
