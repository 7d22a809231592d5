// Deterministic periodic noise for the terrain art: hashed lattice values, smoothly
// interpolated, summed over octaves; every field repeats with its period so the art wraps.
#pragma once
#include <cmath>
#include <cstdint>

inline uint32_t tartw_Hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// A value in [0, 1) per lattice point.
inline double tartw_Lattice(int32_t x, int32_t y, int32_t period, uint32_t seed) {
  uint32_t px = static_cast<uint32_t>(((x % period) + period) % period);
  uint32_t py = static_cast<uint32_t>(((y % period) + period) % period);
  return (tartw_Hash(px, py, seed) >> 8) / 16777216.0;
}

// Value noise in [0, 1) at (x, y), lattice cells of size units, repeating every period lattice cells.
inline double tartw_Noise(double x, double y, double size, int32_t period, uint32_t seed) {
  double gx = x / size, gy = y / size;
  int32_t ix = static_cast<int32_t>(std::floor(gx)), iy = static_cast<int32_t>(std::floor(gy));
  double fx = gx - ix, fy = gy - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = tartw_Lattice(ix, iy, period, seed), b = tartw_Lattice(ix + 1, iy, period, seed);
  double c = tartw_Lattice(ix, iy + 1, period, seed), d = tartw_Lattice(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Octaves of noise over a square of extent units that repeats: the first octave has
// first_cells lattice cells across, each further one twice as many at gain times the weight.
// The result is about [0, 1).
inline double tartw_Fbm(double x, double y, int32_t extent, int32_t first_cells, int32_t octaves, double gain,
                        uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  int32_t cells = first_cells;
  for (int32_t o = 0; o < octaves; o++) {
    sum += weight * tartw_Noise(x, y, static_cast<double>(extent) / cells, cells, seed + 101u * o);
    total += weight;
    weight *= gain;
    cells *= 2;
  }
  return sum / total;
}
