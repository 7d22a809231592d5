// Stand-in: the HUD's target markers and data, weapon and waypoint texts, approach guidance and the weapon cues; the
// target, text and weapon work replaces it.
// The HUD elements that need the weapons, the radar targets and the waypoints.
#pragma once

void hud_WeaponReadoutDraw();
void hud_WaypointReadoutsDraw();
void hud_TargetDataDraw();
void hud_TargetMarkersDraw();
void hud_GunCueDraw();
void hud_BombCueDraw();
void hud_ApproachDraw();
void hud_WrongWayDraw();
void hud_TargetArrowDraw();
