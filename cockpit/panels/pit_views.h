// The cockpit's view-select table: the slot templates of the player's views, the cockpit look routines of its
// entries and the view selection of a hot-spot click.
#pragma once
#include <cstdint>

#include "flight/view/view.h"

// One template per view kind; view_AssignSlots points view_Slots at them.
extern _VIEW_SLOT pit_ViewTemplates[VIEW_KINDS];

// The cockpit's camera entries: the cockpit view (panel 7, projection centre at a quarter of the screen's height),
// the HUD view (panel 8, at half the height) and the panel views (the entry's value is the panel number).
void view_CockpitEntry(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitEntryHud(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitPanelEntry(DCB* object, const _VIEW_ENTRY* entry);

// Restores the templates and points view_Slots at them.
void pit_AssignViewSlots();
// The cockpit's routines for the view code (view_Hooks): the HUD's marks cleared, the virtual
// cockpit's model and the slot assignment; the tactical map's close is not among them yet.
_VIEW_HOOKS pit_ViewHooks();
// A click on a cockpit hot spot: with button bit 2, hot-spot kind 0-6 selects its view (COCKPIT, AVION_HORIZON,
// AVION_STATUS, AVION_DEFENSE, AVION_NAVIGATION, AVION_DEFENSE, AVION_STORES); anything else does nothing.
void Avion_ViewMenuOpen(uint32_t buttons, int32_t kind);
