// Stand-in: the tactical map's zoom and its drawing; the tactical map overlay replaces it.
// The tactical map's zoom and its full-screen drawing.
#pragma once
#include <cstdint>

// Zooms the map in or out; fast 1 for the fast forms.
void tmap_ZoomIn(int32_t fast);
void tmap_ZoomOut(int32_t fast);
// Draws the full-screen map in place of the world view (the frame calls it while the map is shown).
void ovl_TacMapDraw();
