// Stand-in: the aircraft type and class registries; the aircraft types and classes (W2-06) replace it.
// The registries are linked empty and no class is found.
#include "world/plane.h"

#include <cstring>

_PLAYER_DESCRIPTION PlayerDescription;
_PLANE_GLOBALS Plane;

void plane_RegistryInit() {
  if (Plane.initialised) return;
  std::memset(&Plane.current_class, 0, sizeof(Plane.current_class));
  Plane.initialised = 1;
}

void plane_RegistryShutdown() {
  if (!Plane.initialised) return;
  std::memset(&Plane.current_class, 0, sizeof(Plane.current_class));
  Plane.initialised = 0;
}

const _PLANE_CLASS* plane_FindClass(const char*) { return nullptr; }
