// Stand-in: the cockpit art of the class and the cockpit's remap flag, until the cockpit panels module replaces them.
#include "cockpit/pit.h"

#include "cockpit/hud/hud.h"
#include "flight/model/plane.h"
#include "world/pak.h"

_PAK_HEADER* pit_CockpitModel = nullptr;
_PAK_HEADER* pit_GlassModel = nullptr;
int32_t pit_SecondRemap = 0;

void pit_CockpitLoad() {
  pit_CockpitFree();
  hud_ResetTapes();
  const char* cockpit = Plane.current_class.paks[PLANE_PAK_COCKPIT_DAY];
  const char* glass = Plane.current_class.paks[PLANE_PAK_GLASS];
  if (cockpit[0]) pit_CockpitModel = pak_Load(cockpit);
  if (glass[0]) pit_GlassModel = pak_Load(glass);
}

void pit_ForgetRunState() { pit_CockpitModel = pit_GlassModel = nullptr; }

void pit_CockpitFree() {
  if (pit_CockpitModel) pak_Release(Plane.current_class.paks[PLANE_PAK_COCKPIT_DAY]);
  if (pit_GlassModel) pak_Release(Plane.current_class.paks[PLANE_PAK_GLASS]);
  pit_CockpitModel = pit_GlassModel = nullptr;
  hud_ResetTapes();
}
