// The menus' pictures, drawn from simple shapes as 8-bit pictures: backgrounds, four-frame button strips,
// the two animated cursors and the scroll thumb. Colour 0 is the menus' transparent colour; every opaque
// pixel has a colour that stays non-zero as a 5-5-5 pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MNUART_PICTURE {
  std::string file;  // the file name the menu file gives
  int32_t width = 0, height = 0;
  int32_t frames = 1;           // stacked vertically
  std::vector<uint8_t> pixels;  // width x height palette indices
};

// The palette every menu picture carries.
void mnuart_Palette(uint8_t* rgb768);
// Every menu picture of the demo installation.
std::vector<MNUART_PICTURE> mnuart_Pictures();
// A picture as an 8-bit PCX file with the menu palette.
std::vector<uint8_t> mnuart_Pcx(const MNUART_PICTURE& picture);
