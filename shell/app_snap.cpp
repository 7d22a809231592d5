// Shell services of the E-library: the next free snapshot name.
#include "shell/app_snap.h"

#include <cstdio>

#include "shell/efile.h"

int32_t app_NextSnapshotName(char* text, int32_t size) {
  if (!text || size <= 0) return 0;
  char name[16];
  for (long i = 0; i <= 9999; ++i) {
    std::snprintf(name, sizeof name, "SNAP%4.4ld.RAW", i);
    if (!efile_ExistsSingle(name)) {
      std::snprintf(text, static_cast<size_t>(size), "%s", name);
      return 0;
    }
  }
  std::snprintf(text, static_cast<size_t>(size), "%s", "SNAPXXXX.RAW");
  return 0;
}
