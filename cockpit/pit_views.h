// Stand-in: the cockpit's view-slot templates and camera entries, the HUD's display marks and the mouse turn of
// the free camera; the cockpit's view-select table (W2-16) and its controls replace it.
#pragma once
#include <cstdint>

#include "graphics/view/view.h"

struct _PAK_HEADER;

// The HUD's three symbol marks that the outside cameras clear.
extern uint8_t hud_DisplayMarks[3];
// One template per view kind.
extern _VIEW_SLOT pit_ViewTemplates[VIEW_KINDS];

// The cockpit's camera entries: the cockpit view (panel 7), the HUD view (panel 8) and the
// panel views (the entry value is the panel number).
void view_CockpitEntry(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitEntryHud(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitPanelEntry(DCB* object, const _VIEW_ENTRY* entry);

// Restores the templates and points view_Slots at them.
void pit_AssignViewSlots();
// Hands the view code the marks and the slot assignment.
void pit_InstallViewHooks();
// The frame's mouse step: while the outside camera drives the view with the stunt camera on
// and the view lets the mouse look, the mouse turns that camera; true when it did.
bool ctrl_FrameInput(int32_t dx, int32_t dy);
