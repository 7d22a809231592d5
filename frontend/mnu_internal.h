// Links between the menu engine's own files.
#pragma once
#include <cstdint>

// Names compare without regard to letter case.
bool mnu_SameName(const char* a, const char* b);
// Frees a menu image block (a watched image's free is the menus' own then).
void mnu_FreeImageBlock(void* block);
void mnu_ReleaseToMark(void* mark);
// Blits 16-bit display pixels (pitch in pixels) into the current view, colour 0 transparent when asked.
void mnu_BlitToView(const uint16_t* pixels, int32_t pitch, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, int32_t transparent);
