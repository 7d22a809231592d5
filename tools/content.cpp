// The demo installation's contents, grown as the game learns to read more formats.
#include "tools/content.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int content_WriteDemoInstallation(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return -1;
  }
  return 0;
}
