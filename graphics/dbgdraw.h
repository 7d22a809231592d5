// The 8 x 8 debug font: plain text into the current overlay viewport, needing no loading.
#pragma once
#include <cstdint>

// The text colour: the 8-bit routines write its low byte, the 16-bit ones its low 16 bits.
extern uint32_t dbgdraw_Colour;

// One glyph (codes 0x21 to 0x7F) with its top-left pixel at (x, y), only when the whole
// cell lies inside the viewport's clip rectangle.
void dbgdraw_PutChar8(int32_t x, int32_t y, int32_t code);
void dbgdraw_PutChar16(int32_t x, int32_t y, int32_t code);
// A zero-terminated string; a carriage return goes back to x and 8 pixels down.
void dbgdraw_PutString8(int32_t x, int32_t y, const char* text);
void dbgdraw_PutString16(int32_t x, int32_t y, const char* text);
// 16-bit text in colour; the outlined form draws the four neighbours first.
void draw_DebugText(int32_t x, int32_t y, const char* text, uint32_t colour);
void draw_DebugTextOutlined(int32_t x, int32_t y, const char* text, uint32_t outline_colour, uint32_t text_colour);
