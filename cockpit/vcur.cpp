// Stand-in: the virtual cockpit cursor's pictures, until the clickable cockpit module replaces them.
#include "cockpit/vcur.h"

#include "graphics/img.h"
#include "shell/mem.h"

uint8_t* vcur_Pictures[3] = {nullptr, nullptr, nullptr};

int32_t vcur_Create(const char* first, const char* second, const char* third) {
  vcur_Free();
  const char* names[3] = {first, second, third};
  for (int32_t i = 0; i < 3; ++i) {
    vcur_Pictures[i] = names[i] ? static_cast<uint8_t*>(Pcx_loadimage(names[i], 8)) : nullptr;
    if (!vcur_Pictures[i]) {
      vcur_Free();
      return -1;
    }
  }
  return 0;
}

void vcur_Free() {
  for (uint8_t*& picture : vcur_Pictures) {
    if (picture) mem_Free(picture);
    picture = nullptr;
  }
}
