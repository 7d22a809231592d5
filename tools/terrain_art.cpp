// The demo installation's landscapes: per region a coast, hills and mountains inland, a
// flattened airfield on the coastal plain, the water, shade and tile maps made from them,
// and the files of the whole terrain art.
#include "tools/terrain_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/kvf_writer.h"
#include "tools/terrain_art_noise.h"
#include "tools/terrain_pictures.h"

namespace {

// Builds a region's maps from seeded noise and writes them as picture and tile files. Data flows
// one way: make_field gives land values and heights, place_airfield levels a site in them, and
// tartw_MakeRegion turns them into byte heights, water bits, shade and tiles. The order matters,
// because shade and tiles read the finished heights, and tiles also need the water and the
// airfield's place. Coordinates wrap at the map edges, so opposite sides join. The file writer and
// the preview both go through tartw_MakeRegion.
constexpr int32_t kCells = 512;
// A block is 4 by 4 cells, since 512 / 128 = 4; the code relies on this in 4 * br and r >> 2.
constexpr int32_t kBlocks = 128;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSeed = 0x5EED2118u;

// The remainder of a negative number is negative in C++, so n is added before a second remainder:
// -1 over 512 gives -1, then 511.
int32_t wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

struct Field {
  std::vector<double> land;  // > 0 on land
  // Zero at sea and at least 1 on land; one step is 64 ft in the preview's printout.
  std::vector<int32_t> height;
};

// The land shape: one side of the map is sea, the other a land mass with bays, islands
// and hills; regions differ by seed and by how much of the map is land.
Field make_field(int32_t region) {
  uint32_t seed = kSeed + 7919u * static_cast<uint32_t>(region);
  // The phases, 0 to 511, slide the land mass around the map. The cosines run one full period over
  // the map, so shifting them leaves no seam.
  double phase_x = (tartw_Hash(1, 2, seed) & 511), phase_z = (tartw_Hash(3, 4, seed) & 511);
  // Runs -0.04, -0.02, 0, 0.02 and then repeats; a higher bias means more land.
  double bias = -0.04 + 0.02 * (region % 4);
  Field f;
  f.land.resize(kCells * kCells);
  f.height.resize(kCells * kCells);
  for (int32_t r = 0; r < kCells; r++)
    for (int32_t c = 0; c < kCells; c++) {
      double shape =
          0.55 * std::cos(2 * kPi * (c - phase_x) / kCells) + 0.2 * std::cos(2 * kPi * (r - phase_z) / kCells);
      double n = tartw_Fbm(c, r, kCells, 4, 6, 0.5, seed) - 0.5;
      double land = 0.55 * shape + 1.3 * n + bias;
      f.land[r * kCells + c] = land;
      // Sea cells keep the height 0 that resize gave them.
      if (land <= 0) continue;
      double hills = tartw_Fbm(c, r, kCells, 16, 4, 0.5, seed + 17);
      // Folds the noise so that 0.5 becomes a crest of 1 and both 0 and 1 become valleys of 0.
      double ridge = 1 - std::fabs(2 * tartw_Fbm(c, r, kCells, 8, 5, 0.5, seed + 29) - 1);
      double e = std::min(land, 1.0);
      // The power of 1.6 keeps mountains inland: with ridge at 1 that term adds about 1.6 at a
      // land value of 0.05, but about 63 at 0.5.
      double h = 2 + 40 * e + 190 * std::pow(e, 1.6) * ridge * ridge + 12 * hills;
      f.height[r * kCells + c] = std::clamp(static_cast<int32_t>(h), 1, 240);
    }
  return f;
}

// The runway's two blocks and a ring of one block around them, placed where the coastal
// plain is flattest, then flattened with a gentle slope into the land around.
void place_airfield(Field* f, TARTW_REGION* out) {
  // If no site is dry enough, best_c and best_r stay 0 and the airfield goes to block (0, 0),
  // where the flattening below raises land.
  double best = 1e9;
  int32_t best_c = 0, best_r = 0;
  for (int32_t br = 0; br < kBlocks; br++)
    for (int32_t bc = 0; bc < kBlocks; bc++) {
      int32_t lo = 1 << 30, hi = -1, sum = 0, n = 0;
      bool dry = true;
      // Looks at the runway's two blocks and two more on each side, 25 by 21 samples. The inner
      // break leaves only the column loop, so dry is tested here too.
      for (int32_t r = 4 * (br - 2); r <= 4 * (br + 4) && dry; r++)
        for (int32_t c = 4 * (bc - 2); c <= 4 * (bc + 3); c++) {
          int32_t i = wrap(r, kCells) * kCells + wrap(c, kCells);
          if (f->land[i] < 0.04) {
            dry = false;
            break;
          }
          lo = std::min(lo, f->height[i]);
          hi = std::max(hi, f->height[i]);
          sum += f->height[i];
          n++;
        }
      if (!dry) continue;
      // Relief counts fully and mean height a tenth: a range of 3 at mean 10 scores 4 and beats a
      // range of 2 at mean 25, which scores 4.5.
      double score = (hi - lo) + 0.1 * sum / n;
      // The strict comparison keeps the first of equal sites, so the choice does not waver.
      if (score < best) best = score, best_c = bc, best_r = br;
    }
  int32_t sum = 0, n = 0;
  for (int32_t r = 4 * (best_r - 1); r <= 4 * (best_r + 3); r++)
    for (int32_t c = 4 * (best_c - 1); c <= 4 * (best_c + 2); c++, n++)
      sum += f->height[wrap(r, kCells) * kCells + wrap(c, kCells)];
  // Never under 2, so the field stands clear of the sea's 0.
  int32_t flat = std::max(2, sum / n);
  constexpr int32_t kMargin = 6;
  for (int32_t r = 4 * (best_r - 1) - kMargin; r <= 4 * (best_r + 3) + kMargin; r++)
    for (int32_t c = 4 * (best_c - 1) - kMargin; c <= 4 * (best_c + 2) + kMargin; c++) {
      int32_t dr = std::max({0, 4 * (best_r - 1) - r, r - 4 * (best_r + 3)});
      int32_t dc = std::max({0, 4 * (best_c - 1) - c, c - 4 * (best_c + 2)});
      // 0 on the levelled area and 1 at the outer edge of the margin; 3 cells out gives 0.5,
      // halfway between the flat height and the old one.
      double t = std::min(1.0, std::max(dr, dc) / static_cast<double>(kMargin));
      int32_t i = wrap(r, kCells) * kCells + wrap(c, kCells);
      f->height[i] = static_cast<int32_t>(std::lround(flat + (f->height[i] - flat) * t));
      // tartw_MakeRegion writes height 0 wherever land is not positive, so levelled cells must
      // count as land.
      if (t < 1) f->land[i] = std::max(f->land[i], 0.05);
      if (f->land[i] > 0) f->height[i] = std::max(f->height[i], 1);
    }
  out->airfield_column = best_c;
  out->airfield_row = best_r;
  out->airfield_height = flat;
}

int32_t height_at(const TARTW_REGION& g, int32_t c, int32_t r) {
  return g.heights[wrap(r, kCells) * kCells + wrap(c, kCells)];
}

// Unlike height_at this does not wrap: c and r must lie in 0 to 511. The leftmost cell is the high
// bit, so c = 10 is byte 1, mask 0x20.
bool cell_is_land(const TARTW_REGION& g, int32_t c, int32_t r) {
  return g.water[r * 64 + (c >> 3)] & (0x80 >> (c & 7));
}

// Light from the south-west, a little above 40 degrees: 128 on level ground.
void make_shade(TARTW_REGION* g) {
  const double lx = -0.55, ly = 0.65, lz = -0.52;
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  for (int32_t r = 0; r < kCells; r++)
    for (int32_t c = 0; c < kCells; c++) {
      // Slope from the neighbours on both sides; a height difference of 64 makes a slope of 1.
      double dx = (height_at(*g, c + 1, r) - height_at(*g, c - 1, r)) * 64.0 / 4096.0;
      double dz = (height_at(*g, c, r + 1) - height_at(*g, c, r - 1)) * 64.0 / 4096.0;
      double nl = std::sqrt(dx * dx + 1 + dz * dz);
      double lit = (-dx * lx + ly - dz * lz) / (nl * ll);
      // Subtracting the light on level ground puts flat land at 128. Ground rising eastward at
      // 0.25 faces the light and comes to about 176.
      double shade = 128 + (lit - ly / ll) * 420;
      g->shade[r * kCells + c] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(shade), 24, 230));
    }
}

// A tile per block from its water, height and a patchwork noise; orientations vary so the
// tiles do not repeat visibly; the runway's two halves face each other.
void make_tile_map(int32_t region, TARTW_REGION* g) {
  uint32_t seed = kSeed + 104729u * static_cast<uint32_t>(region + 1);
  // One byte per block for the tile, then half a byte per block for its orientation: 16384 + 8192
  // bytes.
  g->tile_map.assign(kBlocks * kBlocks + kBlocks * kBlocks / 2, 0);
  for (int32_t br = 0; br < kBlocks; br++)
    for (int32_t bc = 0; bc < kBlocks; bc++) {
      int32_t wet = 0, sum = 0, hi = 0;
      for (int32_t r = 4 * br; r < 4 * br + 4; r++)
        for (int32_t c = 4 * bc; c < 4 * bc + 4; c++) {
          wet += !cell_is_land(*g, c, r);
          sum += height_at(*g, c, r);
          hi = std::max(hi, height_at(*g, c, r));
        }
      double mean = sum / 16.0;
      double patch = tartw_Fbm(bc, br, kBlocks, 16, 3, 0.5, seed);
      // Water decides first: 16 wet cells give water, 1 to 15 give sand. After that the mean
      // height picks the group and the noise picks within it. The highest cell matters too: a mean
      // of 50 with a peak of 115 is rock.
      uint8_t tile;
      if (wet == 16)
        tile = TARTW_WATER;
      else if (wet > 0)
        tile = TARTW_SAND;
      else if (mean < 6)
        tile = patch > 0.55 ? TARTW_FIELD : TARTW_GRASS;
      else if (mean < 28)
        tile = patch > 0.66 ? TARTW_FIELD : patch < 0.42 ? TARTW_FOREST : TARTW_GRASS;
      else if (mean < 70 && hi < 110)
        tile = patch < 0.6 ? TARTW_FOREST : TARTW_ROCK;
      else
        tile = TARTW_ROCK;
      int32_t orientation = static_cast<int32_t>(tartw_Hash(bc, br, seed + 5) & 7);
      // Signed distance the short way around the map: with the airfield in column 0, block 127
      // gives 191, wrapped to 63, less 64, so -1.
      int32_t dc = wrap(bc - g->airfield_column + 64, kBlocks) - 64, dr = wrap(br - g->airfield_row + 64, kBlocks) - 64;
      // Grass replaces the chosen tile on the runway's blocks and the ring around them. The runway
      // test must come after, or it would be overwritten.
      if (dc >= -1 && dc <= 1 && dr >= -1 && dr <= 2) tile = TARTW_GRASS;
      if (dc == 0 && (dr == 0 || dr == 1)) {
        tile = TARTW_RUNWAY;
        orientation = dr == 0 ? 0 : 2;
      }
      int32_t i = br * kBlocks + bc;
      g->tile_map[i] = tile;
      // Two blocks share a byte, the even one in the low half: block 5 uses the high half of byte
      // 2 in this part. The masks keep the neighbour's half.
      uint8_t& pair = g->tile_map[kBlocks * kBlocks + (i >> 1)];
      pair = static_cast<uint8_t>((i & 1) ? (pair & 0x0F) | (orientation << 4) : (pair & 0xF0) | orientation);
    }
}

// Entry n is the grey (n, n, n), so height and shade bytes can serve directly as picture indices.
std::vector<uint8_t> grey_palette() {
  std::vector<uint8_t> rgb(768);
  for (int32_t i = 0; i < 768; i++) rgb[i] = static_cast<uint8_t>(i / 3);
  return rgb;
}

// Reports a failure on stderr and returns false, so that callers can stop at the first one.
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (kvfw_WriteFile(path, bytes, &error)) return true;
  std::fprintf(stderr, "content: %s\n", error.c_str());
  return false;
}

std::string numbered(const char* format, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

}  // namespace

void tartw_MakeRegion(int32_t region, TARTW_REGION* out) {
  Field f = make_field(region);
  place_airfield(&f, out);
  out->heights.assign(kCells * kCells, 0);
  // Must start at zero, because the loop below only sets bits.
  out->water.assign(kCells * 64, 0);
  out->shade.assign(kCells * kCells, 0);
  for (int32_t i = 0; i < kCells * kCells; i++)
    out->heights[i] = static_cast<uint8_t>(f.land[i] > 0 ? std::clamp(f.height[i], 1, 255) : 0);
  // A cell is land when any of its corners stands above the sea.
  for (int32_t r = 0; r < kCells; r++)
    for (int32_t c = 0; c < kCells; c++)
      if (height_at(*out, c, r) | height_at(*out, c + 1, r) | height_at(*out, c, r + 1) | height_at(*out, c + 1, r + 1))
        out->water[r * 64 + (c >> 3)] |= static_cast<uint8_t>(0x80 >> (c & 7));
  make_shade(out);
  make_tile_map(region, out);
}

bool tartw_WriteTerrainArt(const std::string& folder) {
  TARTW_TILES tiles;
  tartw_MakeTiles(&tiles);
  // The same tile set is written for each region under its own number.
  std::vector<uint8_t> tile_file = tartw_TileSetFile(tiles);
  std::vector<uint8_t> grey = grey_palette();
  const uint8_t sea[3] = {24, 64, 140}, land[3] = {60, 130, 50};
  for (int32_t region = 0; region < TARTW_REGIONS; region++) {
    TARTW_REGION g;
    tartw_MakeRegion(region, &g);
    int32_t n = region + 1;
    // The tile map goes out unchanged under two names.
    std::vector<uint8_t> ref = g.tile_map;
    // The chain stops at the first failed write and leaves the files already written.
    if (!write(folder + "/" + numbered("depth%02d.pcx", n), tartw_Pcx(kCells, kCells, g.heights.data(), grey.data())) ||
        !write(folder + "/" + numbered("water%02d.bmp", n), tartw_Bmp1(kCells, kCells, g.water.data(), sea, land)) ||
        !write(folder + "/" + numbered("shadow%02d.pcx", n), tartw_Pcx(kCells, kCells, g.shade.data(), grey.data())) ||
        !write(folder + "/" + numbered("bmp%02d.bms", n), tile_file) ||
        !write(folder + "/" + numbered("AKDM%02d.REF", n), ref) ||
        !write(folder + "/" + numbered("AKCTF%02d.REF", n), ref))
      return false;
  }
  std::string config = tartw_ArtConfig();
  return write(folder + "/skymono.pcx", tartw_SkyPicture()) &&
         write(folder + "/ART.CFG", std::vector<uint8_t>(config.begin(), config.end()));
}

std::vector<uint8_t> tartw_PreviewRgb(int32_t region, int32_t* size) {
  *size = kCells;
  TARTW_REGION g;
  tartw_MakeRegion(region, &g);
  TARTW_TILES tiles;
  tartw_MakeTiles(&tiles);
  std::vector<uint8_t> rgb(kCells * kCells * 3);
  for (int32_t r = 0; r < kCells; r++)
    for (int32_t c = 0; c < kCells; c++) {
      // North (high z) at the top of the picture.
      uint8_t* px = &rgb[((kCells - 1 - r) * kCells + c) * 3];
      int32_t block = (r >> 2) * kBlocks + (c >> 2);
      int32_t h = g.heights[r * kCells + c];
      double light = g.shade[r * kCells + c] / 128.0;
      if (!cell_is_land(g, c, r)) {
        px[0] = 24, px[1] = 64, px[2] = 150;
        continue;
      }
      // The colour of the block's tile under the cell, brightened with height.
      int32_t tile = g.tile_map[block];
      // A tile has 16 two-byte entries, one per cell: row 6, column 9 is entry 9, at offset 18.
      // The byte there indexes the tiles' palette.
      const uint8_t* far = &tiles.rgb[tiles.far_colours[tile * 32 + 2 * (((r & 3) << 2) | (c & 3))] * 3];
      double lift = 1 + h / 400.0;
      for (int32_t k = 0; k < 3; k++) px[k] = static_cast<uint8_t>(std::clamp(far[k] * light * lift, 0.0, 255.0));
      // Paints one cell column of the runway nearly white so that it shows at this scale.
      if (tile == TARTW_RUNWAY && (c & 3) == 1) px[0] = px[1] = px[2] = 235;
    }
  return rgb;
}

// Makes the region here for the airfield's position, which tartw_PreviewRgb does not return; that
// function makes it again for the picture.
bool tartw_WritePreview(const std::string& path, int32_t region) {
  TARTW_REGION g;
  tartw_MakeRegion(region, &g);
  std::printf("region %d: airfield on blocks (%d, %d) and (%d, %d), %d ft; north is up\n", region + 1,
              g.airfield_column, g.airfield_row, g.airfield_column, (g.airfield_row + 1) % kBlocks,
              g.airfield_height * 64);
  int32_t size = 0;
  std::vector<uint8_t> rgb = tartw_PreviewRgb(region, &size);
  return write(path, tartw_Bmp24(size, size, rgb.data()));
}
