// The demo installation: every file the game reads, written in the system's own formats.
#pragma once
#include <string>

// Writes the demo installation into folder (created when missing). Answers 0, or -1
// with a message on standard error.
int content_WriteDemoInstallation(const std::string& folder);
