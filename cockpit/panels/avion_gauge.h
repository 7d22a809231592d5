// The gauge primitives of the cockpit panels: scrolling tapes, needles, rotated pictures and sprites drawn into the
// current 2-D target, and the avionics scratch buffer the rotated pictures are composed in.
#pragma once
#include <cstdint>

#include "graphics/tri.h"

// A tape: a picture scrolled along its rows (vertical) or columns (horizontal) by value x scale + offset.
struct _AVION_TAPE {
  const char* picture_name;
  uint8_t* pixels;     // cached by the first draw
  uint8_t* shade_map;  // null for a plain blit
  float scale;         // source pixels per unit of the value
  float value;
  int32_t target_width, target_height;
  int32_t offset;
  int32_t source_pitch;
  int32_t x, y, width, height;
  int32_t shade_pitch;
  // The cached picture's and the shade map's sizes, which no source row or column is read beyond.
  int32_t picture_width, picture_height;
  int32_t shade_rows;
};

// A needle: two flat triangles about a centre (1/128 pixel) turned clockwise by the angle (0 points up).
struct _AVION_NEEDLE {
  uint8_t colour;  // the 2-D context's colour slot
  int32_t centre_x, centre_y;
  _POLY_VERTEX v[5];  // tip, tail, the two sides, the fifth point
  uint8_t fifth;
  int32_t angle;
};

// A window of a picture rotated by the angle about the source centre.
struct _AVION_BALL {
  const char* picture_name;
  uint8_t* pixels;
  uint8_t* shade_map;
  uint8_t* work;  // null: the scratch buffer
  int32_t angle;
  int32_t centre_x, centre_y;
  int32_t source_pitch;  // a power of two
  int32_t target_width, target_height;
  int32_t x, y;
  int32_t corner_up, corner_across;  // 1/128 pixel
  int32_t window_width, window_height;
  int32_t shade_pitch;
  int32_t picture_height;
  int32_t shade_rows;
};

// One rectangle of a picture.
struct _AVION_SPRITE {
  const char* picture_name;
  uint8_t* pixels;
  uint8_t* shade_map;
  int32_t source_pitch;
  int32_t target_width, target_height;
  int32_t x, y;
  int32_t source_y, source_x;
  int32_t width, height;
  int32_t picture_width, picture_height;
  int32_t shade_rows;
};

// The scratch buffer (640 x 480 bytes) while a cockpit is loaded, else null.
extern uint8_t* Avion_ScratchBuffer;
constexpr int32_t AVION_SCRATCH_SIZE = 640 * 480;

// Allocates the scratch buffer (a failure ends the program through the load-failure box), takes the failure
// baseline and clears the glass-layer and night flags.
void Avion_InitGeneralAvionics();
void Avion_FreeGeneralAvionics();

void Avion_TapeVerticalDraw(_AVION_TAPE* tape);
void Avion_TapeHorizontalDraw(_AVION_TAPE* tape);
void Avion_NeedlePrepare(_AVION_NEEDLE* needle);
void Avion_NeedleDraw(_AVION_NEEDLE* needle);
void Avion_NeedleUpdate(_AVION_NEEDLE* needle);
void Avion_AttitudeBallDraw(_AVION_BALL* ball);
void Avion_SpriteDraw(_AVION_SPRITE* sprite);

// Looks a picture up in the material table: its pixels, width and height; null when it is not there.
uint8_t* Avion_FindPicture(const char* name, int32_t* width, int32_t* height);
