// The software polygon rasteriser: mode flags, routine families, tables and triangle entry points.
#pragma once
#include <cstdint>

struct _POLY_VERTEX;

// Mode flags (the caller loads the whole word, normally a face's material flags).
enum : uint32_t {
  RAST_LIGHT_VERTEX = 0x1,    // light interpolated across the triangle
  RAST_LIGHT_CONSTANT = 0x2,  // one shade level for the whole triangle
  RAST_FLAT_COLOUR = 0x4,     // colour given by the caller
  RAST_TEXTURED = 0x8,        // textured; else filled with the colour
  RAST_KEYED = 0x10,          // textured: texel 0 is transparent
  RAST_SMOOTHED = 0x20,       // textured: smoothed intensity texture
  RAST_TINT = 0x80,           // tint the destination by the colour's or texel's row
  RAST_RELIGHT = 0x100,       // flat: relight the destination, the colour is not drawn
  RAST_BLEND = 0x200,         // 50 % blend with the destination
  RAST_HW_ONLY_A = 0x800,     // not used in software
  RAST_HW_ONLY_B = 0x1000,    // not used in software
  RAST_JITTER = 0x2000,       // textured: jittered sampling
  RAST_SHIMMER = 0x4000,      // flat: each pixel averaged with a random neighbour
};

// Routine families.
enum : int32_t { RAST_FAMILY_8 = 1, RAST_FAMILY_8_MMX = 2, RAST_FAMILY_16 = 3 };

// The mode-flag word and its companions, read by every triangle.
extern uint32_t rast_ModeFlags;
extern int32_t rast_ConstantShade;      // shade level 0-63 of constant light (16 = unshaded)
extern uint8_t rast_TextureLog2Width;   // texture width = 1 << this
extern uint8_t rast_TextureLog2Height;  // texture height = 1 << this
extern uint8_t rast_TextureReduce;      // texture reduction shift (jitter range)
extern uint8_t rast_ReversedWinding;    // 1: the triangle's vertices run clockwise

// 1 = 8-bit, 2 = 8-bit MMX, 3 = 16-bit; another code keeps the current family. Clears the
// cached set-up values.
void rast_SelectFamily(int32_t code);
// The current family code.
int32_t rast_Family();
// Zeroes the jitter accumulator, the shimmer seed and the cached set-up values.
void rast_ClearSpanState();

// Fills one triangle into the surface whose top-left pixel is destination (rows
// draw_CurrentView.pitch bytes apart), clipped to the current view's clip window. source is
// the colour (flat; its low byte is the palette index) or the texel pointer (textured).
void rast_PutTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                      uintptr_t source);
// The same for the application modules.
void rast_DrawTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                       uintptr_t source);
// Stores flags into rast_ModeFlags, then draws as above.
void rast_DrawTriangleMode(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                           uintptr_t source, uint32_t flags);

// The noise generator: state = rotl(rotl(state, 11) + state, 3); answers the new state.
uint32_t rast_NextNoise();

// Tables of the 8-bit families. A group whose table is not set draws nothing.
void rast_SetShadeTable8(const uint8_t* table);         // 32 rows x 256 palette indices
void rast_SetTranslucencyTable8(const uint8_t* table);  // 32 rows (tint level) x 256 (destination)
void rast_SetMixTable8(const uint8_t* table);           // 256 rows (source) x 256 (destination)
// Tables of the 16-bit family (those of the current palette reference and pixel format).
void rast_SetPaletteTable16(const uint32_t* table);       // 256 pixels, low 16 bits used
void rast_SetShadeTable16(const uint16_t* table);         // 32 rows x 256 pixels
void rast_SetTranslucencyTable16(const uint32_t* table);  // 32 rows x 256 contribution pairs
void rast_SetIntensityRamp16(const uint32_t* table);      // 256 pixels, low 16 bits used
void rast_SetBlendMask16(uint32_t mask);                  // pixel mask without each channel's lowest bit

// Builds a 256 x 256 mix table from a 768-byte RGB palette: entry [source][destination] is
// the palette index (1-255) nearest to the two colours' average in linear light.
void rast_BuildMixTable8(const uint8_t* palette, uint8_t* table);
