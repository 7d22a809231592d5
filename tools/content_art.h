// The demo installation's pictures, drawn from simple shapes: the same pictures on every run.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/bmp_writer.h"

// The 640 x 480 start-up picture: a sky at dusk, a sun, hills, the jet and the title.
BMPW_PICTURE art_Splash();
// The splash's parts: the dusk sky with the sun and the hills; the jet at (cx, cy), nose
// along degrees (positive turns clockwise on screen), with trail puffs behind it; the title.
BMPW_PICTURE art_DuskSky();
void art_DrawJet(BMPW_PICTURE* picture, double cx, double cy, double scale, double degrees, int trail);
void art_DrawTitle(BMPW_PICTURE* picture);
// The maker's logo plate and the product's logo (the jet over its name, on black).
BMPW_PICTURE art_MakerLogo();
BMPW_PICTURE art_ProductLogo();

// The default palette: 0 black, 1-216 a 6 x 6 x 6 colour cube with the HUD's greens at 16-22,
// 217-239 a sky ramp, 240-255 the interface greys.
void art_DefaultPalette(uint8_t* palette768);
// The default palette's picture (width x height indices): a frame and swatches of the
// interface greys only, so that the tint, which keeps the colours a picture uses, keeps
// them and changes every other colour.
std::vector<uint8_t> art_DefaultPalettePicture(int32_t* width, int32_t* height);
