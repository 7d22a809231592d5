// Stand-in: the tactical map's zoom; the tactical map overlay replaces it.
// The tactical map's zoom.
#pragma once
#include <cstdint>

// Zooms the map in or out; fast 1 for the fast forms.
void tmap_ZoomIn(int32_t fast);
void tmap_ZoomOut(int32_t fast);
