// The colour-map writer: the ".CR1" and ".CR2" files that go beside a palette picture, so that
// colours are matched against that palette (64 cells of the colour cube, each with its candidates).
#pragma once
#include <cstdint>
#include <vector>

// The file's bytes for a palette of 256 red, green, blue triples: 64 little-endian offsets, one
// per cell (red >> 6) x 16 + (green >> 6) x 4 + (blue >> 6), each to a list of one count byte
// and that many palette indices (1-255, ascending). A cell lists every entry that can be the
// nearest to some colour of the cell, so a search over its list finds what a search of the whole
// palette finds.
std::vector<uint8_t> crw_BuildColourMap(const uint8_t* palette);
