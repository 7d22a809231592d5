// The in-flight page selection, pause and map flags and squadron table as the client calls them.
#pragma once
#include <cstdint>

// Shows in-flight page n (1 to 13): 7 the aircraft choice, 10 the winner box, 11 the round scores.
void ovl_ShowPage(int32_t page);
// True while a page is current or the last frame drew a page that takes the keys.
bool ovl_PageShown();
// True while the tactical map is shown instead of the world.
bool ovl_MapShown();
// The paused word (game_Paused) is set.
bool ovl_Paused();
// The squadron table: entry index takes the name (at most 21 characters); -1 when the index lies outside it.
constexpr int32_t OVL_SQUADRONS = 16;
int32_t ovl_SquadronSet(int32_t index, const char* name);
