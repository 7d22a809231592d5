// Triangles and pixels per second of the software rasteriser, each figure also given as a
// ratio to a plain memset fill of the same pixels over the same surface.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/rast.h"
#include "graphics/tri.h"

namespace {

struct Size {
  int32_t w, h;
};
constexpr Size kSurfaces[] = {{640, 480}, {1024, 768}};
constexpr int32_t kTriangleSizes[] = {8, 32, 128};

// The values index kKindNames and kKindFlags, main walks them from FLAT to TEXTURED_LIT, and
// BM_Triangles takes kind >= TEXTURED to mean that a texture is read. A new kind needs an entry in
// both arrays, and an untextured one has to come before TEXTURED.
enum Kind { FLAT, SHADED, TEXTURED, TEXTURED_LIT };
const char* const kKindNames[] = {"flat", "shaded", "textured", "textured_lit"};
constexpr uint32_t kKindFlags[] = {0, RAST_LIGHT_VERTEX, RAST_TEXTURED, RAST_TEXTURED | RAST_LIGHT_VERTEX};

// Tables and a 256 x 256 texture that every triangle reads.
struct Tables {
  std::vector<uint8_t> shade8 = std::vector<uint8_t>(32 * 256);
  std::vector<uint32_t> pal16 = std::vector<uint32_t>(256);
  std::vector<uint16_t> shade16 = std::vector<uint16_t>(64 * 256);
  std::vector<uint8_t> texture = std::vector<uint8_t>(256 * 256);
  Tables() {
    for (int r = 0; r < 32; ++r)
      for (int i = 0; i < 256; ++i) {
        // Row r scales the index by (r + 1) / 32: index 200 gives 100 in row 15 and stays 200 in
        // row 31.
        shade8[r * 256 + i] = static_cast<uint8_t>((i * (r + 1)) >> 5);
        shade16[r * 256 + i] = static_cast<uint16_t>(i * 31 + r * 2048);
      }
    // Multiplying by 257 repeats the byte in both halves of a 16-bit value, so index 0x12 gives
    // 0x1212.
    for (int i = 0; i < 256; ++i) pal16[i] = static_cast<uint32_t>(i * 257);
    // The product is unsigned and wraps at 32 bits; its top byte scatters neighbouring texels,
    // 0x9E for i = 1 and 0x3C for i = 2.
    for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    rast_SetShadeTable8(shade8.data());
    rast_SetPaletteTable16(pal16.data());
    rast_SetShadeTable16(shade16.data());
  }
};

// A surface of w x h pixels covered by a grid of quads of the triangle size, two triangles
// each, so the pixels drawn per pass are exactly the grid's area.
struct Scene {
  int32_t w, h, bytes, size;
  std::vector<uint8_t> pixels;
  std::vector<_POLY_VERTEX> vertices;
  int64_t triangles = 0, pixel_count = 0;
  Scene(Size s, int32_t b, int32_t triangle) : w(s.w), h(s.h), bytes(b), size(triangle) {
    pixels.assign(static_cast<size_t>(w) * h * b, 0);
    // The division keeps whole quads only. At 640 x 480 with size 128 the grid is 5 x 3, which
    // makes 30 triangles and 245760 pixels; the 96 rows left at the bottom are neither covered nor
    // counted.
    const int32_t nx = w / size, ny = h / size;
    for (int32_t y = 0; y < ny; ++y)
      for (int32_t x = 0; x < nx; ++x) {
        auto v = [&](int32_t px, int32_t py, uint32_t light) {
          _POLY_VERTEX p{};
          // Screen coordinates are in 1/128 of a pixel: grid corner 3 at size 32 is pixel 96,
          // stored as 12288.
          p.screen_x = px * size * 128;
          p.screen_y = py * size * 128;
          // A quad spans a quarter of the 0x10000 that BM_Fixed gives a whole texture, so 64 of
          // the 256 texels. That is 8 texels a pixel at size 8 and half a texel a pixel at size
          // 128.
          p.u = px * 0x4000;
          p.v = py * 0x4000;
          p.light = light;
          return p;
        };
        // Light rises by 0xC0000 along x and by the same along y, so both triangles of a quad lie
        // on one gradient. Both also go round in the same direction, since one
        // rast_ReversedWinding value serves the whole scene. The vertex b hides the constructor's
        // depth parameter b from here on.
        const _POLY_VERTEX a = v(x, y, 0x40000), b = v(x, y + 1, 0x100000), c = v(x + 1, y + 1, 0x1C0000),
                           d = v(x + 1, y, 0x100000);
        vertices.insert(vertices.end(), {a, b, c, a, c, d});
      }
    triangles = static_cast<int64_t>(nx) * ny * 2;
    pixel_count = static_cast<int64_t>(nx) * size * ny * size;
  }
  void makeCurrent() {
    _SCREEN_VIEW view;
    draw_InitView(&view, pixels.data(), w, h, bytes);
    draw_SetCurrentView(&view);
  }
};

// Pixels per second of the plain fill, by surface and depth, measured once before the run.
std::map<std::tuple<int32_t, int32_t, int32_t>, double> fill_rate;

// Fills until a quarter of a second has passed, then divides by the time really taken, so the last
// fill counts in both pixels and time. The rate is in pixels, not bytes: a 640 x 480 pass adds
// 307200 at either depth, although 16 bits writes twice the bytes.
double measureFill(Size s, int32_t bytes) {
  std::vector<uint8_t> pixels(static_cast<size_t>(s.w) * s.h * bytes);
  const int64_t px = static_cast<int64_t>(s.w) * s.h;
  int64_t done = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  int32_t value = 0;
  while (elapsed.count() < 0.25) {
    std::memset(pixels.data(), ++value, pixels.size());
    benchmark::ClobberMemory();
    done += px;
    elapsed = std::chrono::steady_clock::now() - start;
  }
  return static_cast<double>(done) / elapsed.count();
}

void BM_Fill(benchmark::State& state, Size s, int32_t bytes, bool copy) {
  std::vector<uint8_t> pixels(static_cast<size_t>(s.w) * s.h * bytes), source(pixels.size(), 7);
  int32_t value = 0;
  for (auto _ : state) {
    if (copy)
      std::memcpy(pixels.data(), source.data(), pixels.size());
    else
      std::memset(pixels.data(), ++value, pixels.size());
    benchmark::ClobberMemory();
  }
  const double px = static_cast<double>(s.w) * s.h;
  // px is the count for one pass; the counter flag multiplies it by the iterations before dividing
  // by the time, so it must not be scaled here.
  state.counters["pixels/s"] = benchmark::Counter(px, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Triangles(benchmark::State& state, Size s, int32_t bytes, Kind kind, int32_t size) {
  // Built on the first call and kept until the program ends, so the table addresses handed to the
  // rasteriser stay valid across runs. BM_Fixed builds its own set with the same values, so it
  // makes no difference which was installed last.
  static Tables tables;
  rast_SelectFamily(bytes == 2 ? RAST_FAMILY_16 : RAST_FAMILY_8_MMX);
  // Set on every call because BM_Fixed leaves these globals at 7; 2^8 = 256 is the side of the
  // texture.
  rast_TextureLog2Width = rast_TextureLog2Height = 8;
  rast_ReversedWinding = 0;
  Scene scene(s, bytes, size);
  scene.makeCurrent();
  // One argument serves two uses: the address of the texels for the textured kinds, a plain number
  // for the others.
  const uintptr_t source = kind >= TEXTURED ? reinterpret_cast<uintptr_t>(tables.texture.data()) : 37;
  const uint32_t flags = kKindFlags[kind];
  const _POLY_VERTEX* v = scene.vertices.data();
  const size_t count = scene.vertices.size();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (size_t i = 0; i < count; i += 3)
      rast_DrawTriangleMode(&v[i], &v[i + 1], &v[i + 2], scene.pixels.data(), source, flags);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double passes = static_cast<double>(state.iterations());
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(scene.triangles), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(scene.pixel_count), benchmark::Counter::kIsIterationInvariantRate);
  // The ratio needs a rate now, while the library works out its own only after the return. Both
  // sides use steady_clock, so a vs_fill of 0.25 means a quarter of the memset's pixels in the
  // same time.
  const double rate = passes * static_cast<double>(scene.pixel_count) / elapsed.count();
  state.counters["vs_fill"] = rate / fill_rate[{s.w, s.h, bytes}];
}

// The fixed work: at 1024 x 768, 16 bits, a 32 x 24 grid of 32 x 32 quads (two triangles
// each, three passes, nearest texel of a 128 x 128 texture, or flat), or two triangles covering
// the screen, or a memset of the surface; each as pixels per second and as a ratio to the memset.
enum FixedWork { FIXED_TEXTURED_QUADS, FIXED_FLAT_QUADS, FIXED_SCREEN_TRIANGLES, FIXED_MEMSET };
const char* const kFixedNames[] = {"textured_32px_quads", "flat_32px_quads", "two_screen_triangles", "memset"};

void BM_Fixed(benchmark::State& state, FixedWork work) {
  static Tables tables;
  constexpr Size s = {1024, 768};
  rast_SelectFamily(RAST_FAMILY_16);
  rast_TextureLog2Width = rast_TextureLog2Height = 7;
  rast_ReversedWinding = 0;
  Scene scene(s, 2, 32);
  if (work == FIXED_SCREEN_TRIANGLES) {
    auto v = [](int32_t x, int32_t y) {
      _POLY_VERTEX p{};
      p.screen_x = x * 128;
      p.screen_y = y * 128;
      return p;
    };
    // The two triangles replace the grid's vertices, so pixel_count is set again to match.
    // scene.triangles keeps the grid's 1536, which this function does not read.
    scene.vertices = {v(0, 0), v(0, s.h), v(s.w, s.h), v(0, 0), v(s.w, s.h), v(s.w, 0)};
    scene.pixel_count = static_cast<int64_t>(s.w) * s.h;
  } else {
    // Texture coordinates of one 128 x 128 texture across each quad.
    for (_POLY_VERTEX& p : scene.vertices) {
      // The division recovers the grid index from the screen position: corner 2 is at 8192, 8192 /
      // 4096 = 2, and u becomes 0x20000. It holds only while the 32 here equals the scene's quad
      // size.
      p.u = (p.screen_x / (32 * 128)) * 0x10000;
      p.v = (p.screen_y / (32 * 128)) * 0x10000;
    }
  }
  const int32_t passes = work == FIXED_SCREEN_TRIANGLES || work == FIXED_MEMSET ? 1 : 3;
  scene.makeCurrent();
  const uintptr_t source =
      work == FIXED_TEXTURED_QUADS ? reinterpret_cast<uintptr_t>(tables.texture.data()) : uintptr_t{37};
  const uint32_t flags = work == FIXED_TEXTURED_QUADS ? uint32_t{RAST_TEXTURED} : 0u;
  const _POLY_VERTEX* v = scene.vertices.data();
  const size_t count = scene.vertices.size();
  // main has to have measured 1024 x 768 at 2 bytes by now; for a missing key the map would insert
  // a rate of 0.
  const double memset_rate = fill_rate[{s.w, s.h, 2}];
  int32_t value = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (work == FIXED_MEMSET) {
      std::memset(scene.pixels.data(), ++value, scene.pixels.size());
    } else {
      for (int32_t pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < count; i += 3)
          rast_DrawTriangleMode(&v[i], &v[i + 1], &v[i + 2], scene.pixels.data(), source, flags);
    }
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The memset relies on the grid's count too, which equals the full surface because 32 divides
  // both 1024 and 768. Three passes of quads make 2359296 pixels an iteration.
  const double pixels = static_cast<double>(scene.pixel_count) * passes;
  const double rate = static_cast<double>(state.iterations()) * pixels / elapsed.count();
  state.counters["Mpixels/s"] = rate / 1e6;
  state.counters["vs_memset"] = rate / memset_rate;
}

}  // namespace

int main(int argc, char** argv) {
  tri_InitFpuConstants();
  for (const Size s : kSurfaces)
    for (int32_t bytes : {1, 2}) {
      // Measured for all four pairs of surface and depth even when a filter picks few benchmarks,
      // which adds at least a second to the start.
      fill_rate[{s.w, s.h, bytes}] = measureFill(s, bytes);
      const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h) + "/" + std::to_string(bytes * 8) + "bit";
      benchmark::RegisterBenchmark(("limit/memset/" + tag).c_str(), BM_Fill, s, bytes, false);
      benchmark::RegisterBenchmark(("limit/memcpy/" + tag).c_str(), BM_Fill, s, bytes, true);
      for (int k = FLAT; k <= TEXTURED_LIT; ++k)
        for (int32_t size : kTriangleSizes)
          benchmark::RegisterBenchmark(
              ("rast/" + std::string(kKindNames[k]) + "/" + std::to_string(size) + "px/" + tag).c_str(), BM_Triangles,
              s, bytes, static_cast<Kind>(k), size);
    }
  for (int w = FIXED_TEXTURED_QUADS; w <= FIXED_MEMSET; ++w)
    benchmark::RegisterBenchmark((std::string("fixed/") + kFixedNames[w] + "/1024x768/16bit").c_str(), BM_Fixed,
                                 static_cast<FixedWork>(w));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
