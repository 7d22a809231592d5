// Stand-in: the HUD elements of the weapons, targets and waypoints; each draws nothing.
#include "cockpit/hud/hud_extras.h"

void hud_WeaponReadoutDraw() {}
void hud_WaypointReadoutsDraw() {}
void hud_TargetDataDraw() {}
void hud_TargetMarkersDraw() {}
void hud_GunCueDraw() {}
void hud_BombCueDraw() {}
void hud_ApproachDraw() {}
void hud_WrongWayDraw() {}
void hud_TargetArrowDraw() {}
