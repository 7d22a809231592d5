// Test support: a fresh folder made current for one test, file writing and reading, and the pools the file layer needs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/mem.h"

// Makes MEMMGR and SYSMEM once per test program.
inline void testkit_InitPools() {
  static const bool made = [] {
    app_State.pool_main_size = 0x1000000;
    app_State.pool_sys_size = 0x400000;  // room for the largest windowed frame (1024 x 768 x 2)
    return mem_InitMainPool() == 0 && mem_InitSysPool() == 0;
  }();
  (void)made;
}

// A new empty folder, current while the object lives.
class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zph-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    path_ = mkdtemp(name.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

inline void testkit_WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p(name);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void testkit_WriteText(const std::string& name, const std::string& text) {
  testkit_WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The whole file (empty when it cannot be read).
inline std::vector<uint8_t> testkit_ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string testkit_ReadText(const std::string& name) {
  std::vector<uint8_t> bytes = testkit_ReadFile(name);
  return std::string(bytes.begin(), bytes.end());
}
