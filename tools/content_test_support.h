// Test support: the demo installation written into a fresh folder and made current.
#pragma once
#include <string>

#include "shell/efile.h"
#include "shell/file.h"
#include "shell/testkit_files.h"
#include "tools/content.h"

// The folder holding the demo installation in "demo", which is made current with the pools
// made and the file layer cleared; null when the installation could not be written.
inline TestFolder* testkit_EnterDemoInstallation() {
  testkit_InitPools();
  auto* folder = new TestFolder;
  if (content_WriteDemoInstallation(folder->path() + "/demo") != 0 || efile_SetCurrentDirectory("demo") != 0) {
    delete folder;
    return nullptr;
  }
  file_ResetState();
  return folder;
}
