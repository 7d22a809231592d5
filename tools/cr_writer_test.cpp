// The colour-map writer: a map the game accepts, whose search finds the whole palette's nearest.
#include "tools/cr_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/pal.h"
#include "tools/content_art.h"

namespace {

TEST(ColourMapWriter, TheMapsSearchFindsTheWholePalettesNearestColour) {
  std::vector<uint8_t> demo(768), scattered(768);
  art_DefaultPalette(demo.data());
  // A palette of uneven colours, some of them repeated.
  uint32_t seed = 12345;
  // A fixed seed gives the same palette on every run, so a difference can be reproduced.
  for (uint8_t& c : scattered) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<uint8_t>(seed >> 16);
  }
  // Entries 200 to 209 repeat 100 to 109, which makes exact ties. The searches are compared by the
  // index they return, so both must settle a tie the same way.
  for (int32_t i = 200; i < 210; ++i)
    for (int32_t c = 0; c < 3; ++c) scattered[i * 3 + c] = scattered[(i - 100) * 3 + c];
  for (const std::vector<uint8_t>* palette : {&demo, &scattered}) {
    std::vector<uint8_t> map = crw_BuildColourMap(palette->data());
    ASSERT_TRUE(pal_CheckColourMap(map.data(), static_cast<int32_t>(map.size())));
    pal_SetColourMap(map.data());
    int32_t differ = 0;
    // Steps of 5 from 0 to 255 give 52 values a channel, 140,608 colours for each palette.
    for (int32_t r = 0; r < 256; r += 5)
      for (int32_t g = 0; g < 256; g += 5)
        for (int32_t b = 0; b < 256; b += 5) {
          const uint8_t colour[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
          if (pal_SearchColourMap(colour, palette->data()) != pal_SearchPalette(colour, palette->data())) ++differ;
        }
    EXPECT_EQ(differ, 0);
    // The map is a local of this pass, so the pointer is cleared before its bytes go.
    pal_SetColourMap(nullptr);
  }
}

}  // namespace
