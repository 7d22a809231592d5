// The demo installation's tile set (seven 128 x 128 tiles over one palette of material
// ramps, with their far colours), its cloud picture and its art configuration.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/kvf_writer.h"
#include "tools/terrain_art.h"
#include "tools/terrain_art_noise.h"
#include "tools/terrain_pictures.h"

namespace {

constexpr int32_t kTile = 128;
constexpr uint32_t kSeed = 0x711E5E7u;
constexpr int32_t kRamp = 32;
constexpr uint8_t kWhite = 255;

// Material ramps of 32 shades each, from index 1; a grey ramp for markings from 225.
enum { RAMP_GRASS, RAMP_FIELD, RAMP_FOREST, RAMP_ROCK, RAMP_SAND, RAMP_WATER, RAMP_ASPHALT, RAMP_COUNT };
const uint8_t kMaterial[RAMP_COUNT][3] = {{78, 124, 48},   {176, 156, 78}, {36, 78, 38}, {128, 118, 104},
                                          {206, 190, 142}, {38, 82, 140},  {84, 86, 92}};

uint8_t ramp(int32_t material, double shade) {
  int32_t j = std::clamp(static_cast<int32_t>(shade), 0, kRamp - 1);
  return static_cast<uint8_t>(1 + material * kRamp + j);
}

std::vector<uint8_t> make_palette() {
  std::vector<uint8_t> rgb(768, 0);
  for (int32_t m = 0; m < RAMP_COUNT; m++)
    for (int32_t j = 0; j < kRamp; j++) {
      double factor = 0.45 + j * (1.1 / (kRamp - 1));
      for (int32_t k = 0; k < 3; k++)
        rgb[(1 + m * kRamp + j) * 3 + k] = static_cast<uint8_t>(std::min(255.0, kMaterial[m][k] * factor));
    }
  for (int32_t i = 1 + RAMP_COUNT * kRamp; i < 256; i++)
    rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = static_cast<uint8_t>(100 + (i - 225) * 5);
  return rgb;
}

double fbm(int32_t u, int32_t v, int32_t cells, int32_t octaves, uint32_t seed) {
  return tartw_Fbm(u, v, kTile, cells, octaves, 0.5, seed);
}

uint8_t grass(int32_t u, int32_t v) {
  return ramp(RAMP_GRASS, 15 + (fbm(u, v, 4, 4, kSeed) - 0.5) * 16 + (fbm(u, v, 32, 2, kSeed + 1) - 0.5) * 6);
}

// Four fields to a tile with crop rows, separated by dark hedges.
uint8_t field(int32_t u, int32_t v) {
  if (u % 64 == 0 || v % 64 == 0) return ramp(RAMP_FOREST, 7 + fbm(u, v, 32, 1, kSeed + 2) * 6);
  int32_t patch = (u / 64) + 2 * (v / 64);
  double n = (fbm(u, v, 16, 3, kSeed + 3) - 0.5) * 5;
  switch (patch) {
    case 0: return ramp(RAMP_FIELD, 17 + ((v & 3) < 2 ? 3 : -3) + n);
    case 1: return ramp(RAMP_GRASS, 19 + n);
    case 2: return ramp(RAMP_FIELD, 10 + ((u & 3) < 2 ? 2 : -2) + n);
    default: return ramp(RAMP_FIELD, 22 + n);
  }
}

uint8_t forest(int32_t u, int32_t v) {
  double n = fbm(u, v, 16, 3, kSeed + 4);
  return n > 0.45 ? ramp(RAMP_FOREST, 12 + (n - 0.45) * 40) : ramp(RAMP_FOREST, 4 + n * 8);
}

uint8_t rock(int32_t u, int32_t v) {
  double ridge = 1 - std::fabs(2 * fbm(u, v, 8, 4, kSeed + 5) - 1);
  return ramp(RAMP_ROCK, 6 + ridge * 18 + (fbm(u, v, 64, 1, kSeed + 6) - 0.5) * 6);
}

uint8_t sand(int32_t u, int32_t v) {
  return ramp(RAMP_SAND, 16 + (fbm(u, v, 64, 1, kSeed + 7) - 0.5) * 6 + (fbm(u, v, 8, 2, kSeed + 8) - 0.5) * 8);
}

uint8_t water(int32_t u, int32_t v) { return ramp(RAMP_WATER, 13 + (fbm(u, v, 16, 3, kSeed + 9) - 0.5) * 14); }

// A runway along v (8 texels, 512 ft wide) with threshold bars at v = 0; a taxiway beside it,
// a link near the threshold and an apron, on grass. The terrain samples its texels jittered by
// up to half a texel, so close to the ground every colour edge dissolves into a band of dither
// 64 ft wide: a marking one texel across has no solid core left and shows as scattered single
// pixels. The bars and the gap between them are therefore two texels or more across, and the
// runway has no centre line (at 64 ft a texel it could only be a stripe under the wheels that
// the pilot sees as dither on the whole take-off roll).
uint8_t runway(int32_t u, int32_t v) {
  double n = (fbm(u, v, 32, 2, kSeed + 10) - 0.5) * 3;
  if (u >= 60 && u <= 67) {
    if (v >= 2 && v <= 7 && (u <= 61 || u >= 66)) return kWhite;
    return ramp(RAMP_ASPHALT, 12 + n);
  }
  bool taxiway = (u >= 74 && u <= 76 && v >= 8) || (v >= 8 && v <= 10 && u > 67 && u < 74);
  if (taxiway) return ramp(RAMP_ASPHALT, 14 + n);
  if (u >= 80 && u <= 100 && v >= 30 && v <= 60) return ramp(RAMP_ASPHALT, 18 + n);
  return grass(u, v);
}

using TEXEL = uint8_t (*)(int32_t u, int32_t v);
const TEXEL kTiles[TARTW_TILE_COUNT] = {grass, field, forest, rock, sand, water, runway};

int32_t nearest(const std::vector<uint8_t>& rgb, const double colour[3]) {
  int32_t best = 0;
  double best_distance = 1e30;
  for (int32_t i = 0; i < 256; i++) {
    double d = 0;
    for (int32_t k = 0; k < 3; k++) d += (rgb[i * 3 + k] - colour[k]) * (rgb[i * 3 + k] - colour[k]);
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

void put_rgb(std::string* out, const char* name, const int32_t c[3]) {
  char line[96];
  std::snprintf(line, sizeof line, "%s_RGB=%d,%d,%d\r\n", name, c[0], c[1], c[2]);
  *out += line;
}

// Sky and haze colours of one time of day, as the art configuration lists them.
struct TimeOfDay {
  int32_t colours[13][3];
  int32_t brighten[5];
  int32_t cool_haze;
};

const char* const kColourNames[13] = {"R1_START", "R1_END",   "R2_START", "R2_END",      "R3_START",
                                      "R3_END",   "R4_START", "R4_END",   "CLOUD_START", "CLOUD_END",
                                      "HAZE",     "SMOKE",    "SPACE"};

// In the order of the times of day: day, night, dawn, storm (overcast) and sunset (dusk).
const TimeOfDay kTimes[TARTW_TIMES_OF_DAY] = {
    {{{110, 150, 205},
      {175, 200, 230},
      {175, 200, 225},
      {150, 170, 185},
      {150, 170, 185},
      {120, 135, 140},
      {40, 80, 170},
      {120, 160, 220},
      {200, 205, 215},
      {245, 245, 250},
      {170, 190, 210},
      {90, 90, 95},
      {20, 40, 110}},
     {128, 128, 128, 128, 128},
     0},
    {{{10, 15, 40},
      {25, 35, 70},
      {25, 35, 60},
      {20, 25, 40},
      {20, 25, 40},
      {10, 12, 20},
      {2, 4, 15},
      {15, 20, 50},
      {40, 45, 60},
      {70, 75, 90},
      {25, 30, 50},
      {20, 20, 25},
      {0, 0, 8}},
     {60, 90, 100, 110, 150},
     1},
    {{{120, 110, 150},
      {240, 170, 120},
      {230, 170, 130},
      {170, 140, 130},
      {170, 140, 130},
      {110, 100, 100},
      {50, 60, 120},
      {150, 130, 160},
      {200, 160, 150},
      {250, 210, 180},
      {220, 180, 150},
      {90, 80, 80},
      {20, 25, 70}},
     {110, 120, 150, 125, 110},
     0},
    {{{130, 135, 140},
      {170, 175, 180},
      {165, 170, 175},
      {140, 145, 150},
      {140, 145, 150},
      {110, 115, 118},
      {90, 110, 150},
      {150, 165, 190},
      {150, 150, 155},
      {200, 200, 205},
      {160, 165, 170},
      {80, 80, 82},
      {30, 50, 110}},
     {105, 80, 122, 124, 128},
     1},
    {{{90, 70, 120},
      {230, 130, 80},
      {220, 140, 90},
      {150, 100, 80},
      {150, 100, 80},
      {80, 60, 60},
      {30, 30, 90},
      {140, 90, 110},
      {180, 120, 110},
      {240, 170, 130},
      {200, 140, 110},
      {70, 60, 60},
      {10, 10, 50}},
     {100, 115, 150, 115, 100},
     0},
};

}  // namespace

void tartw_MakeTiles(TARTW_TILES* out) {
  out->rgb = make_palette();
  out->texels.resize(TARTW_TILE_COUNT * kTile * kTile);
  out->far_colours.resize(TARTW_TILE_COUNT * 32);
  for (int32_t t = 0; t < TARTW_TILE_COUNT; t++) {
    uint8_t* tile = &out->texels[t * kTile * kTile];
    for (int32_t v = 0; v < kTile; v++)
      for (int32_t u = 0; u < kTile; u++) tile[v * kTile + u] = kTiles[t](u, v);
    // Far colours: the average of each tile cell's z-side (column <= row) and x-side triangle.
    for (int32_t cell = 0; cell < 16; cell++) {
      double sums[2][3] = {}, counts[2] = {};
      for (int32_t lz = 0; lz < 32; lz++)
        for (int32_t lx = 0; lx < 32; lx++) {
          int32_t side = lx <= lz ? 0 : 1;
          uint8_t index = tile[((cell >> 2) * 32 + lz) * kTile + (cell & 3) * 32 + lx];
          for (int32_t k = 0; k < 3; k++) sums[side][k] += out->rgb[index * 3 + k];
          counts[side]++;
        }
      for (int32_t side = 0; side < 2; side++) {
        double mean[3] = {sums[side][0] / counts[side], sums[side][1] / counts[side], sums[side][2] / counts[side]};
        out->far_colours[t * 32 + 2 * cell + side] = static_cast<uint8_t>(nearest(out->rgb, mean));
      }
    }
  }
}

std::vector<uint8_t> tartw_TileSetFile(const TARTW_TILES& tiles) {
  std::vector<uint8_t> out;
  uint32_t n = static_cast<uint32_t>(tiles.far_colours.size() / 32);
  kvfw_PutU32(&out, n);
  for (uint32_t i = 0; i < n; i++) kvfw_PutU32(&out, i * kTile * kTile);
  kvfw_PutU32(&out, static_cast<uint32_t>(tiles.texels.size()));
  out.insert(out.end(), tiles.texels.begin(), tiles.texels.end());
  kvfw_PutU32(&out, 1024);
  for (int32_t i = 0; i < 256; i++) {
    out.push_back(tiles.rgb[i * 3 + 2]);
    out.push_back(tiles.rgb[i * 3 + 1]);
    out.push_back(tiles.rgb[i * 3]);
    out.push_back(0);
  }
  out.insert(out.end(), tiles.far_colours.begin(), tiles.far_colours.end());
  return out;
}

std::vector<uint8_t> tartw_SkyPicture() {
  constexpr int32_t kSky = 256;
  std::vector<uint8_t> pixels(kSky * kSky), grey(768);
  for (int32_t i = 0; i < 768; i++) grey[i] = static_cast<uint8_t>(i / 3);
  for (int32_t y = 0; y < kSky; y++)
    for (int32_t x = 0; x < kSky; x++) {
      double n = tartw_Fbm(x, y, kSky, 4, 5, 0.55, kSeed + 11);
      pixels[y * kSky + x] = static_cast<uint8_t>(std::clamp((n - 0.3) * 2.6 * 255, 0.0, 255.0));
    }
  return tartw_Pcx(kSky, kSky, pixels.data(), grey.data());
}

std::string tartw_ArtConfig() {
  std::string out =
      "; Art configuration: sky, cloud and haze colours per region and time of day\r\n"
      "[LOCALE]\r\nMISSION=AKDM01\r\nREGION=1\r\nTIMEOFDAY=1\r\nNIGHT=0\r\n\r\n";
  for (int32_t region = 1; region <= TARTW_REGIONS; region++)
    for (int32_t tod = 1; tod <= TARTW_TIMES_OF_DAY; tod++) {
      const TimeOfDay& t = kTimes[tod - 1];
      char line[96];
      std::snprintf(line, sizeof line, "[REG%d_TOD%d]\r\n", region, tod);
      out += line;
      for (int32_t k = 0; k < 13; k++) put_rgb(&out, kColourNames[k], t.colours[k]);
      std::snprintf(line, sizeof line, "BRIGHTEN=%d,%d,%d,%d,%d\r\nCOOL_HAZE=%d\r\n\r\n", t.brighten[0], t.brighten[1],
                    t.brighten[2], t.brighten[3], t.brighten[4], t.cool_haze);
      out += line;
    }
  return out;
}
