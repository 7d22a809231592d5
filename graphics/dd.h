// The video back end: the full-screen surfaces, the windowed frame buffer, the 8-bit
// palettes and the present routine, over the platform's video layer.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// A present hook: called with the display width and height.
typedef void (*DD_PRESENT_HOOK)(int32_t width, int32_t height);

// One palette entry as the full-screen palette holds it.
struct DD_PALETTE_ENTRY {
  uint8_t red, green, blue, flags;
};

// Opens the video layer on the main window (fatal when it cannot), resets the system
// palette, creates the window's palette, permits the 320 x 240 fallback, 8 bits per pixel.
void dd_Init();
void dd_SetBitsPerPixel(int32_t bits);
int32_t dd_BitsPerPixel();
void dd_SetDoubleBuffered(int32_t flag);
// Applies the requested windowed flag at the display and render sizes; 0 or -1.
int32_t dd_ApplyMode(int32_t display_width, int32_t display_height, int32_t render_width, int32_t render_height);
// Stores the windowed flag and applies the mode with the 320 x 240 fallback; 0 or -1.
int32_t dd_SetModeEx(int32_t display_width, int32_t display_height, int32_t windowed, int32_t render_width,
                     int32_t render_height);
int32_t dd_SetMode(int32_t width, int32_t height, int32_t windowed);
int32_t dd_ApplyModeWithFallback(int32_t width, int32_t height);
// Presents with 2 x 2 pixel doubling; -1 in a window, else 0.
int32_t dd_UsePixelDoubling();

// The render target: the windowed buffer, or the locked render surface (null without one).
void* dd_LockRenderSurface();
void dd_UnlockRenderSurface();
// The row pitch in bytes of the render target the last lock handed out.
int32_t dd_RenderPitch();
// The image being shown: the windowed buffer, or the locked primary (its pitch kept).
void* dd_LockPrimary();
void dd_UnlockPrimary();
int32_t dd_PrimaryPitch();
void dd_RestoreIfLost();
void dd_WaitVerticalBlank();

// Presents the whole frame (hooks around it), or one rectangle of it (no hooks). Nothing
// happens unless the main window has the focus and a mode is set.
void dd_Present();
void dd_PresentRect(const PLAT_RECT* rect);
void dd_SetPrePresentHook(DD_PRESENT_HOOK hook);
void dd_SetPostPresentHook(DD_PRESENT_HOOK hook);
// The present routines (one of them is the current one).
void dd_PresentBlit();
void dd_PresentPlanar();
void dd_PresentDoubled();
void dd_PresentWindowed();

// Palettes: entries 1-254 from a 768-byte RGB palette, 0 black, 255 white.
void dd_SetPalette(const uint8_t* rgb);
void dd_SetPaletteScaled(const uint8_t* rgb, int32_t factor);
// Makes the stored palette visible (8 bits per pixel only); 0, or -1 when the layer
// refused it.
int32_t dd_ApplyPalette();
void dd_SetAndApplyPalette(const uint8_t* rgb);
void dd_ResetSystemPalette();
void dd_CreateGdiPalette(PLAT_HWND window);
void dd_SetNoStaticPalette();
void dd_RestoreDisplayMode();

// The channel masks of 16- and 32-bit pixels.
void dd_SetChannelMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
void dd_GetChannelMasks(uint32_t* red, uint32_t* green, uint32_t* blue, uint32_t* alpha);

// True when the mode last applied is windowed.
bool dd_IsWindowed();
// Read-outs of the back end's state (tests, the options screen).
bool dd_ModeSet();
bool dd_IsFullScreen();
void dd_GetDisplaySize(int32_t* width, int32_t* height);
void dd_GetRenderSize(int32_t* width, int32_t* height);
void dd_GetDirtyRects(PLAT_RECT* destination, PLAT_RECT* source);
// The planar page offset the last planar present showed (0, 0x4B00, 0x9600).
int32_t dd_PlanarStart();
// The full-screen palette entries and the windowed image's colour table (blue, green, red, 0).
const DD_PALETTE_ENTRY* dd_PaletteEntries();
const uint8_t* dd_ColourTable();
