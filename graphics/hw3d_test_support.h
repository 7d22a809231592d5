// Test support: the recording plug-in bound into the descriptor, its call log and its polygons.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/hw3d.h"
#include "graphics/testdata/test_plugin.h"
#include "platform/plat_library.h"
#include "shell/testkit_dirs.h"

struct PluginRecorder {
  PLAT_LIBRARY* library = nullptr;
  const char* (*log)() = nullptr;
  void (*reset)(int32_t, int32_t, int32_t, int32_t) = nullptr;
  const TP_POLYGON* (*polygons)(int32_t*) = nullptr;

  static std::string path(const char* name) { return std::string(ZPH_TEST_PLUGIN_DIR) + "/" + name; }
  // Loads the plug-in into the descriptor (no window needed) and opens a second handle for the controls.
  bool Bind() {
    hw3d_Unload();
    library = plat_LoadLibrary(path("libtp_record.so").c_str());
    if (!library) return false;
    log = reinterpret_cast<const char* (*)()>(plat_GetProcAddress(library, "tp_Log"));
    reset = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t)>(plat_GetProcAddress(library, "tp_Reset"));
    polygons = reinterpret_cast<const TP_POLYGON* (*)(int32_t*)>(plat_GetProcAddress(library, "tp_Polygons"));
    if (!log || !reset || !polygons) return false;
    if (hw3d_LoadPlugin(nullptr, nullptr, path("TP_RECORD.DLL").c_str()) != 0) return false;
    hw3d_Available = 1;
    hw3d_Active = 1;
    reset(0, 0, 0, 0);
    return true;
  }
  ~PluginRecorder() {
    hw3d_Unload();
    if (library) plat_FreeLibrary(library);
  }
  void Clear() { reset(0, 0, 0, 0); }
  std::string Calls() const { return log(); }
  std::vector<TP_POLYGON> Polygons() const {
    int32_t count = 0;
    const TP_POLYGON* p = polygons(&count);
    return std::vector<TP_POLYGON>(p, p + (count < TP_POLYGON_CAPACITY ? count : TP_POLYGON_CAPACITY));
  }
};
