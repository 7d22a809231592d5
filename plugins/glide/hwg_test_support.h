// Test support: the built plug-in bound through the game's binding over the built 3-D runtime,
// the board given as the runtime reads it, and the runtime's trace taken a piece at a time.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/hw3d.h"
#include "graphics/tri.h"
#include "shell/testkit_dirs.h"

struct GlideRig {
  std::filesystem::path trace =
      std::filesystem::temp_directory_path() / ("zph-glide-trace-" + std::to_string(getpid()) + ".txt");

  static std::string built(const char* name) { return std::string(ZPH_BINARY_DIR) + "/" + name; }
  static std::string runtime() { return built("libglide2x.so"); }
  static std::string lacking_runtime() { return std::string(ZPH_TEST_PLUGIN_DIR) + "/libglide2x_lacking.so"; }

  // Binds the plug-in as the game's start-up does, over the runtime file and the board given;
  // answers the binding's status. The trace starts empty.
  int32_t Bind(const std::string& board, const std::string& runtime_file = runtime()) {
    hw3d_Unload();
    setenv("ZPH_GLIDE_RUNTIME", runtime_file.c_str(), 1);
    setenv("ZPH_GLIDE_BOARD", board.c_str(), 1);
    setenv("ZPH_GLIDE_TRACE", trace.c_str(), 1);
    std::filesystem::remove(trace);
    return hw3d_LoadPlugin(nullptr, nullptr, built("HW_GLIDE.DLL").c_str());
  }
  // Binds and opens the plug-in's rendering; the trace starts empty after the open.
  void Open(const std::string& board = "") {
    ASSERT_EQ(Bind(board), 0);
    ASSERT_EQ(hw3d_StartHardware(), 0);
    Take();
  }
  // The trace since the last take.
  std::string Take() {
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    if (std::filesystem::exists(trace)) std::filesystem::resize_file(trace, 0);
    return text.str();
  }
  ~GlideRig() {
    hw3d_Unload();
    unsetenv("ZPH_GLIDE_RUNTIME");
    unsetenv("ZPH_GLIDE_BOARD");
    unsetenv("ZPH_GLIDE_TRACE");
    std::filesystem::remove(trace);
  }
};

// A vertex at a pixel position (in the game's 1/128 pixel) with a depth and a light word.
inline _POLY_VERTEX glide_Vertex(int32_t x, int32_t y, int32_t depth, uint32_t light) {
  _POLY_VERTEX v{};
  v.screen_x = x * 128;
  v.screen_y = y * 128;
  v.depth = depth;
  v.light = light;
  return v;
}

// The lines of a trace that begin with the name.
inline std::string glide_Lines(const std::string& trace, const std::string& name) {
  std::istringstream in(trace);
  std::string line, out;
  while (std::getline(in, line))
    if (line.compare(0, name.size(), name) == 0) out += line + "\n";
  return out;
}

// The calls of a trace by name alone, one a line.
inline std::string glide_Names(const std::string& trace) {
  std::istringstream in(trace);
  std::string line, out;
  while (std::getline(in, line)) out += line.substr(0, line.find('(')) + "\n";
  return out;
}
