// The renderer plug-in's exports: the descriptor and its slots, the status texts and the name.
#include <cstring>

#include "plugins/glide/hwg_internal.h"

HwgState hwg;

namespace {

// The descriptor's slots, in its order; the size word and the settings pointer are filled apart.
const _HW3D_DESCRIPTOR kSlots = {
    .size = 0,
    .settings = nullptr,
    // 640 x 480, with a depth buffer when it fits; -1 when no mode opens.
    .hw3d_Open = hwg_Open,
    // The mode with a depth buffer, else without; 0 or -6.
    .hw3d_SetResolution = hwg_SetResolution,
    // Reopens the window in the mode; -6 for a mode the board has not, or a window it cannot open.
    .hw3d_SetMode = hwg_SetMode,
    // 0 when two colour buffers (and the depth buffer) fit the frame-buffer memory, else -6.
    .hw3d_ModeFits = hwg_ModeFits,
    // Closes the window when one is open; 0.
    .hw3d_Close = hwg_Close,
    // 1 rebuilds the heaps, 2 writes the statistics, 3 answers 262, 4 the interleave flag, 5 and 6
    // switch the video output; else 0.
    .hw3d_Control = hwg_Control,
    // Stores the palettized-upload flag and answers it.
    .hw3d_SetPalettizedUpload = hwg_SetPalettizedUpload,
    // Sends the fog colour and keeps it as colour entry 0.
    .hw3d_SetFogColour = hwg_SetFogColour,
    // Sends the depth bias level when it changed.
    .hw3d_SetDepthBias = hwg_SetDepthBias,
    // The clip window, its far corner clamped to the screen.
    .hw3d_SetClipWindow = hwg_SetClipWindow,
    // The rectangle that the clear clears, clamped likewise.
    .hw3d_SetClearRect = hwg_SetClearRect,
    // Loads a texture without regard to the frame's budget; -1 when not open, a bad unit or no memory.
    .hw3d_LoadTexture = hwg_LoadTexture,
    // Releases a resident texture's block.
    .hw3d_UnloadTexture = hwg_UnloadTexture,
    // Clears the depth buffer within the clip window, leaving the colours.
    .hw3d_ClearDepth = hwg_ClearDepth,
    // Clears the clear rectangle to colour entry 3 and the depth buffer to far.
    .hw3d_ClearRect = hwg_ClearRect,
    // Shows the frame and starts the next.
    .hw3d_SwapBuffers = hwg_SwapBuffers,
    // Stores the texture conversion mode.
    .hw3d_SetTextureConversion = hwg_SetTextureConversion,
    // Stores the s and t offsets of the texture coordinates.
    .hw3d_SetSettingsPair = hwg_SetSettingsPair,
    // One untextured triangle; nothing while the back buffer is locked.
    .hw3d_DrawColourPolygon = hwg_DrawColourPolygon,
    // One textured triangle (the one-unit routine; the binding may install the two-unit one).
    .hw3d_DrawTexturedPolygon = hwg_DrawTexturedOneUnit,
    // A line, or a point for the same record twice; nothing while locked.
    .hw3d_DrawLine = hwg_DrawLine,
    // Darkens, lightens or tints a rectangle; nothing while locked.
    .hw3d_FillRect = hwg_FillRect,
    // Locks the back buffer for writing: its pixels and stride, null when it fails.
    .hw3d_LockFrameBuffer = hwg_LockFrameBuffer,
    // Unlocks the back buffer; 0.
    .hw3d_UnlockFrameBuffer = hwg_UnlockFrameBuffer,
    // Locks the front buffer: its pixels and stride, null when it fails.
    .hw3d_LockFrontBuffer = hwg_LockFrontBuffer,
    // Unlocks the front buffer.
    .hw3d_UnlockFrontBuffer = hwg_UnlockFrontBuffer,
    // The last frame's statistics as 80-character lines.
    .hw3d_GetStatsLines = hwg_GetStatsLines,
    // Colour entry 0-7 (0 the fog colour); another index is ignored.
    .hw3d_SetColourEntry = hwg_SetColourEntry,
    // Stores option word 0-15; answers the value.
    .hw3d_SetOption = hwg_SetOption,
    // The heat haze over the back buffer; nothing while locked.
    .hw3d_HeatBlit = hwg_HeatBlit,
    // The exhaust sprites; 1 when nothing was drawn because the back buffer is locked.
    .hw3d_DrawSprites = hwg_DrawSprites,
};

// The status codes' texts, from 0 down to -8.
const char* const kStatusTexts[] = {"Status Okay",
                                    "3D Card Error",
                                    "DLL Not Found",
                                    "Incorrect Software Version",
                                    "Installed Glide driver is not supported",
                                    "Hardware Error",
                                    "Unsupported Resolution",
                                    "Glide driver present, hardware not detected",
                                    "Glide driver not detected"};

}  // namespace

HWG_EXPORT int32_t hw3d_GetDescriptor(void*, _HW3D_DESCRIPTOR* descriptor, int32_t version) {
  hwg.bound.descriptor = descriptor;
  if (!descriptor || version != HW3D_VERSION || descriptor->size != static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR)))
    return -3;
  int32_t size = descriptor->size;
  *descriptor = kSlots;
  descriptor->size = size;
  descriptor->settings = &hwg.settings;
  return 0;
}

HWG_EXPORT const char* hw3d_GetErrorStr(int32_t code) {
  if (code > 0 || code < -8) return "Unknown Error";
  return kStatusTexts[-code];
}

HWG_EXPORT const char* hw3d_GetNameStr() { return "3Dfx Voodoo1/Voodoo2 (Glide)"; }
