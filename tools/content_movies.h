// The front end's movies of the demo installation: the intro (the jet crossing the dusk sky
// of the splash to the title, with a stereo swoosh) and the overview.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kdv_writer.h"

struct CONTENT_MOVIE {
  KDVW_MOVIE movie;
  uint8_t palette[768] = {};   // the palette of an 8-bit movie
  std::vector<uint8_t> sound;  // the sound as the player hands it on: left/right pairs, in order
  int32_t frames = 0;
};

// "ZPHINTRO.KDV": 640 x 480, 8-bit, 18 frames at 6 a second, stereo sound.
CONTENT_MOVIE content_IntroMovie();
// "ZPHOVER.KDV": 320 x 240, 24-bit, 12 frames at 6 a second, mono sound.
CONTENT_MOVIE content_OverviewMovie();
