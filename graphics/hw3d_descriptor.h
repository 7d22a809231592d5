// The renderer plug-in's descriptor and the records it shares with the game. Plain records
// only: the plug-in includes this header without linking anything of the game.
#pragma once
#include <cstddef>
#include <cstdint>

// The descriptor interface version that both sides check.
constexpr int32_t HW3D_VERSION = 0x101;

// The game's vertex record (the triangle module defines it); the slots take pointers to it.
struct _POLY_VERTEX;

// The plug-in's settings block, which the game reads and writes through the descriptor.
struct _HW3D_SETTINGS {
  int32_t conversion_mode;      // written by the texture-conversion slot
  int32_t s_offset;             // added to every vertex u (settings-pair slot)
  int32_t t_offset;             // the same for v
  const uint8_t* palette;       // the game's current 256-colour palette (768 bytes), null until set
  int32_t palettized_upload;    // written by the palettized-upload slot
  const uint8_t* palette_sent;  // the palette whose colour table the board holds (the plug-in's)
  int32_t depth_bias;           // the last depth bias level sent (the plug-in's)
  int32_t locked;               // 1 while the back buffer is locked for writing; the game reads it
};

// A texture built and owned by the game; the plug-in writes only the cache field.
struct _HW3D_TEXTURE {
  void* texels;         // row-major texels; the software path reads them as the texture
  int32_t word;         // not read by the plug-in
  uint8_t log2_width;   // width = 1 << this
  uint8_t log2_height;  // height = 1 << this
  uint8_t spare[2];
  uint32_t flags;    // format and drawing flags; the lower 16 bits carry the rasteriser mode flags
  uint8_t bytes[2];  // not read by the plug-in
  uint8_t detail;    // detail kind of terrain tiles (1: all corners of the face are water)
  uint8_t byte;      // not read by the plug-in
  void* cache;       // the plug-in's texture-memory block, null when not in the board
};

// One exhaust particle as the game keeps it and the sprite slot reads it (76 bytes, no
// pointers): the plug-in reads the fields up to the alpha byte at their offsets, the rest are
// the game's.
struct _HW3D_SPRITE {
  int32_t screen_x;          // 0: 1/128 pixel
  int32_t screen_y;          // 4
  int32_t view_x;            // 8: view space
  int32_t view_y;            // 12
  int32_t depth;             // 16
  uint8_t red, green, blue;  // 20-22
  uint8_t spare23;
  int32_t size;   // 24: the sprite's width on screen, 1/128 pixel
  uint8_t flags;  // 28: bit 0 set while the particle is live (drawn additively)
  uint8_t alpha;  // 29: its brightness
  uint8_t core;   // 30: a core particle
  uint8_t spare31;
  int32_t x, y, z;      // 32: relative to the aircraft, in its axes
  int32_t vx, vy, vz;   // 44: per tick
  int32_t life;         // 56
  int32_t phase;        // 60: colour phase (the colour-table entry is phase >> 8)
  int32_t phase_step;   // 64
  int32_t sprite_size;  // 68: world units
  uint8_t spare72[4];
};
static_assert(sizeof(_HW3D_SPRITE) == 76);
static_assert(offsetof(_HW3D_SPRITE, screen_y) == 4 && offsetof(_HW3D_SPRITE, depth) == 16 &&
              offsetof(_HW3D_SPRITE, red) == 20 && offsetof(_HW3D_SPRITE, blue) == 22 &&
              offsetof(_HW3D_SPRITE, size) == 24 && offsetof(_HW3D_SPRITE, flags) == 28 &&
              offsetof(_HW3D_SPRITE, alpha) == 29);

// The descriptor: a size word, the settings pointer and 31 operation slots in this order.
// After a successful binding no slot is null.
struct _HW3D_DESCRIPTOR {
  int32_t size;  // the game writes sizeof(_HW3D_DESCRIPTOR); the plug-in checks it
  _HW3D_SETTINGS* settings;
  // Opens 640 x 480 at 16 bits; 0, or -1 when no mode could be opened.
  int32_t (*hw3d_Open)();
  // The same as a mode set of (width, height, 16, depth buffer); 0 or -6.
  int32_t (*hw3d_SetResolution)(int32_t width, int32_t height);
  // Opens a window of two colour buffers and, with the flag, a depth buffer; 0 or -6.
  int32_t (*hw3d_SetMode)(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer);
  // 0 when the mode fits the board's frame-buffer memory, else -6.
  int32_t (*hw3d_ModeFits)(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer);
  // Closes the window; the result has no meaning.
  int32_t (*hw3d_Close)();
  // 3: the lock-capability mask; 4: the scan-line-interleave flag; 1, 2, 5, 6 actions; else 0.
  int32_t (*hw3d_Control)(int32_t code);
  // Stores the texture uploads' palettized flag; answers it.
  int32_t (*hw3d_SetPalettizedUpload)(int32_t flag);
  // Sends the fog colour and stores it as colour entry 0.
  void (*hw3d_SetFogColour)(int32_t red, int32_t green, int32_t blue);
  // Depth bias level of the following primitives.
  void (*hw3d_SetDepthBias)(int32_t level);
  // The clip window in pixels (x1, y1 exclusive, clamped to the screen).
  void (*hw3d_SetClipWindow)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The rectangle that the clear-rectangle slot clears.
  void (*hw3d_SetClearRect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Loads a texture into the board; 0, or -1 (not open, bad unit, no memory).
  int32_t (*hw3d_LoadTexture)(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t unit, int32_t expand);
  // Releases a resident texture's block.
  void (*hw3d_UnloadTexture)(_HW3D_TEXTURE* texture);
  // Clears the depth buffer.
  void (*hw3d_ClearDepth)();
  // Clears the stored rectangle to colour entry 3 and the depth buffer to far.
  void (*hw3d_ClearRect)();
  // Shows the back buffer and counts the frame.
  void (*hw3d_SwapBuffers)();
  // The texture conversion mode (4: the alternative alpha expansion).
  void (*hw3d_SetTextureConversion)(int32_t mode);
  // The s and t offsets added to texture coordinates.
  void (*hw3d_SetSettingsPair)(int32_t s_offset, int32_t t_offset);
  // One untextured triangle; nothing is drawn while the frame buffer is locked.
  void (*hw3d_DrawColourPolygon)(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                                 uint32_t flags, int32_t shading);
  // One textured triangle, loading the texture when the frame's budget allows.
  void (*hw3d_DrawTexturedPolygon)(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                                   _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value);
  // A line between two vertices' screen positions (the same vertex twice: a point).
  void (*hw3d_DrawLine)(const _POLY_VERTEX* a, const _POLY_VERTEX* b, uint32_t colour, uint32_t flags);
  // Fills or dims a rectangle in pixels at level -1 or 0-31.
  void (*hw3d_FillRect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level);
  // Locks the back buffer for writing: its pixels and stride in bytes; null when it fails.
  void* (*hw3d_LockFrameBuffer)(int32_t* pitch);
  // Unlocks the back buffer; 0.
  int32_t (*hw3d_UnlockFrameBuffer)();
  // Locks the front buffer for reading; null when it fails.
  void* (*hw3d_LockFrontBuffer)(int32_t* pitch);
  // Unlocks the front buffer.
  void (*hw3d_UnlockFrontBuffer)();
  // The statistics text: its lines, line stride and line count.
  int32_t (*hw3d_GetStatsLines)(const char** text, int32_t* stride, int32_t* count);
  // Entry 0-7 of the colour table (0 fog, 3 clear colour).
  void (*hw3d_SetColourEntry)(int32_t index, int32_t red, int32_t green, int32_t blue);
  // Stores an option word; answers the value.
  int32_t (*hw3d_SetOption)(int32_t index, int32_t value);
  // The heat-vision pass over the back buffer.
  void (*hw3d_HeatBlit)();
  // The exhaust particle records; 1 when nothing was drawn because the buffer is locked.
  int32_t (*hw3d_DrawSprites)(const void* records, int32_t count, int32_t stride);
};

// The plug-in's exports, bound by name.
typedef int32_t (*HW3D_GET_DESCRIPTOR)(void* instance, _HW3D_DESCRIPTOR* descriptor, int32_t version);
typedef int32_t (*HW3D_INIT_ONCE)();
