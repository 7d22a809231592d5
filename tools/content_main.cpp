// zph_content_build FOLDER: writes the demo installation into FOLDER.
// zph_content_build --preview FILE [REGION]: writes an overview of a region's landscape (1-9).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/content.h"
#include "tools/terrain_art.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--preview") == 0) {
    int region = argc > 3 ? std::atoi(argv[3]) : 1;
    if (region < 1 || region > TARTW_REGIONS) {
      std::fprintf(stderr, "region must be 1 to %d\n", TARTW_REGIONS);
      return 2;
    }
    return tartw_WritePreview(argv[2], region - 1) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: zph_content_build FOLDER | --preview FILE [REGION]\n");
    return 2;
  }
  std::printf("writing the demo installation into %s\n", argv[1]);
  return content_WriteDemoInstallation(argv[1]) == 0 ? 0 : 1;
}
