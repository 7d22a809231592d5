// Helpers of the graphics tests: a fresh memory pool, files on disk and ImageMagick.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pal.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"

using Bytes = std::vector<uint8_t>;

// A fresh main pool, with no palette reference pointing into the old one.
inline void test_FreshMemory() {
  pal_PalrefList = _PALREF_LIST{};
  app_State.pool_main_size = 0;  // the default 15 MB, whatever an earlier test asked for
  ASSERT_EQ(mem_InitMainPool(), 0);
}

// Blocks in use in the current pool.
inline uint32_t test_BlocksInUse() {
  uint32_t blocks = 0, used = 0, wasted = 0;
  mem_GetStats(&blocks, &used, &wasted);
  return blocks;
}

inline void test_WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes test_ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs an ImageMagick command line; the test fails loudly when convert is not installed.
inline bool test_Convert(const std::string& arguments) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "ImageMagick's convert is not installed (apt-get install imagemagick)";
    return false;
  }
  std::string command = "convert " + arguments + " 2>&1";
  int rc = std::system(command.c_str());
  EXPECT_EQ(rc, 0) << command;
  return rc == 0;
}

// A picture as red, green, blue triples, row by row from the top.
struct TestRgb {
  int32_t width = 0, height = 0;
  Bytes rgb;
};

// Writes a plain-text PPM of the picture (ImageMagick's input).
inline void test_WritePpm(const std::string& name, const TestRgb& p) {
  std::ofstream out(name);
  out << "P3\n" << p.width << " " << p.height << "\n255\n";
  for (size_t i = 0; i < p.rgb.size(); ++i) out << int(p.rgb[i]) << ((i % 3 == 2) ? "\n" : " ");
}

// Reads a plain-text PPM (ImageMagick's output with -compress none).
inline TestRgb test_ReadPpm(const std::string& name) {
  std::ifstream in(name);
  std::string magic;
  int maximum = 0;
  TestRgb p;
  in >> magic >> p.width >> p.height >> maximum;
  int v;
  while (in >> v) p.rgb.push_back(uint8_t(v));
  return p;
}
