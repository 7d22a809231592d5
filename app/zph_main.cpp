// The game program's entry: the shell's words become one command line for WinMain.
#include <string>

#include "app/app_run.h"
#include "platform/plat_win.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!line.empty()) line += ' ';
    if (word.find_first_of(" \t\n\v\f\r") != std::string::npos)
      line += '"' + word + '"';
    else
      line += word;
  }
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWDEFAULT);
}
