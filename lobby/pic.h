// The lobby browser's images: 8-bit PCX files for the pages' pictures, as a picture and a mask, cached for the run.
#pragma once
#include <cstdint>

#include "platform/desk/desk_surface.h"

// Entries of the cache.
constexpr int32_t PIC_CACHE_SIZE = 511;
// The longest source name cached (without the terminator).
constexpr int32_t PIC_NAME_MAX = 259;
// The largest side of an image.
constexpr int32_t PIC_MAX_SIDE = 2048;

struct PIC_ENTRY {
  DESK_SURFACE* picture;        // index 0 black, every other index its palette colour
  DESK_SURFACE* mask;           // index 0 white, every other index black
  char name[PIC_NAME_MAX + 1];  // the source exactly as the page wrote it
};

// The cache index of the page's image source, loaded locally or from the server as a PCX file
// the first time; -1 when it cannot be had.
int32_t pic_Load(const char* name);
// The cache index when the name is cached; otherwise loads the PCX file the name stands for
// into the page buffer (the local file first, then relative to the page) and answers -1.
int32_t pic_Fetch(const char* name);
// The picture and mask (24-bit) of a PCX file in memory; null, with no mask, when the data is
// not an 8-bit one-plane PCX within its bounds.
DESK_SURFACE* pic_ConvertPcx(const uint8_t* data, int32_t length, DESK_SURFACE** mask);
// Appends an entry: its index, or -1 when the cache is full or the name too long.
int32_t pic_CacheAdd(DESK_SURFACE* picture, const char* name, DESK_SURFACE* mask);
const PIC_ENTRY* pic_Entry(int32_t index);
int32_t pic_Count();
// Draws the cached image at (x, y) of the target: the mask by AND, then the picture by OR, so
// that index 0 shows what is behind it.
void pic_Draw(DESK_SURFACE* target, int32_t index, int32_t x, int32_t y);
// A new run: every entry and its surfaces freed.
void pic_Reset();
