// zph_content_build FOLDER: writes the demo installation into FOLDER.
#include <cstdio>

#include "tools/content.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zph_content_build FOLDER\n");
    return 2;
  }
  std::printf("writing the demo installation into %s\n", argv[1]);
  return content_WriteDemoInstallation(argv[1]) == 0 ? 0 : 1;
}
