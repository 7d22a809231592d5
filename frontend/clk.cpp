// Click regions: the menus' hit testing of the pointer, hover enter and leave, and held-button repeat.
#include "frontend/clk.h"

#include <cstring>

#include "shell/clock.h"
#include "shell/mem.h"
#include "shell/winput.h"

// Keeps a list of screen rectangles and routes pointer events to the handlers bound to them.
// clk_OnMouse stores the held buttons in the panel last reset and passes the event to clk_HitTest,
// which walks the list newest first and gives it to the first enabled region under the pointer
// through clk_RegionDispatch. The panel's hovered pointer decides when enter and leave events are
// sent. clk_RepeatTick must be called regularly, as it makes the repeated button-down events from
// the stored position and held bits. Reset a panel before adding regions, since a reset forgets
// the list.
_CLICK_PANEL clk_Panel;

namespace {

// The panel that the mouse callback feeds (the last one reset).
_CLICK_PANEL* g_mouse_panel = &clk_Panel;

}  // namespace

void clk_PanelReset(_CLICK_PANEL* panel) {
  if (!panel) return;
  // This drops the region list without freeing the regions, so their blocks stay in the pool until
  // the pool's owner releases them.
  std::memset(panel, 0, sizeof(*panel));
  panel->x = panel->y = -1;
  panel->interval = 10;
  panel->next_repeat = app_TickCount.load();
  g_mouse_panel = panel;
}

_CLICK_REGION* clk_RegionAdd(_CLICK_PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             intptr_t user) {
  if (!panel) return nullptr;
  auto* region = static_cast<_CLICK_REGION*>(mem_Alloc(sizeof(_CLICK_REGION), 8, 0, "chs PTR"));
  if (!region) return nullptr;
  std::memset(region, 0, sizeof(*region));
  region->panel = panel;
  region->left = left;
  region->top = top;
  region->right = right;
  region->bottom = bottom;
  region->enabled = 1;
  region->user = user;
  // Adding at the head is what makes a later region win where two overlap.
  region->next = panel->head;
  panel->head = region;
  panel->region_count++;
  return region;
}

void clk_HandlerAdd(_CLICK_REGION* region, int32_t mask, CLK_ROUTINE routine, intptr_t argument) {
  if (!region || region->handler_count >= CLK_HANDLERS) return;
  region->handlers[region->handler_count++] = {mask, routine, argument};
}

void clk_RegionRemove(_CLICK_PANEL* panel, _CLICK_REGION* region) {
  if (!panel || !region) return;
  // Cleared whichever region is removed. clk_HitTest reads the change as a sign that a handler
  // altered the list, and the next hit sends CLK_ENTER again.
  panel->hovered = nullptr;
  for (_CLICK_REGION** link = &panel->head; *link; link = &(*link)->next) {
    if (*link != region) continue;
    *link = region->next;
    panel->region_count--;
    mem_Free(region);
    return;
  }
}

void clk_RegionEnable(_CLICK_REGION* region) {
  if (region) region->enabled = 1;
}

void clk_RegionDisable(_CLICK_REGION* region) {
  if (region) region->enabled = 0;
}

void clk_HookMouse() { winput_SetMouseCallback(clk_OnMouse); }
void clk_UnhookMouse() { winput_SetMouseCallback(nullptr); }

void clk_SetRepeatInterval(_CLICK_PANEL* panel, int32_t ticks) {
  if (!panel) return;
  panel->interval = ticks;
  clk_RepeatArm(panel);
}

void clk_RepeatArm(_CLICK_PANEL* panel) {
  if (panel) panel->next_repeat = app_TickCount.load() + static_cast<uint32_t>(panel->interval);
}

bool clk_RegionDispatch(_CLICK_REGION* region, int32_t event) {
  if (!region || !region->enabled) return false;
  bool ran = false;
  // A handler may remove its own region: take the count and handlers before calling.
  int32_t count = region->handler_count;
  _CLICK_HANDLER handlers[CLK_HANDLERS];
  std::memcpy(handlers, region->handlers, sizeof(handlers));
  for (int32_t i = 0; i < count; ++i) {
    // The mask picks events by bit: mask 6 accepts CLK_LEFT_DOWN (2) and CLK_LEFT_UP (4) but skips
    // CLK_RIGHT_DOWN (8).
    if (!(handlers[i].mask & event) || !handlers[i].routine) continue;
    handlers[i].routine(region, handlers[i].argument);
    ran = true;
  }
  return ran;
}

bool clk_HitTest(_CLICK_PANEL* panel, int32_t event, int32_t x, int32_t y) {
  if (!panel) return false;
  // Stored before the disabled test, so later repeats use the newest position even if this event
  // is refused.
  panel->x = x;
  panel->y = y;
  if (panel->disabled) return false;
  _CLICK_REGION* region = panel->head;
  for (int32_t steps = 0; region && steps < panel->region_count; ++steps, region = region->next) {
    if (!region->enabled || x < region->left || x > region->right || y < region->top || y > region->bottom) continue;
    if (region != panel->hovered) {
      _CLICK_REGION* left = panel->hovered;
      // Set before the handlers run, so that the check after them can tell whether one of them
      // removed a region.
      panel->hovered = region;
      clk_RegionDispatch(region, CLK_ENTER);
      if (left) clk_RegionDispatch(left, CLK_LEAVE);
      // The handlers may have removed the region.
      if (panel->hovered != region) return true;
    }
    clk_RegionDispatch(region, event);
    return true;
  }
  return false;
}

void clk_OnMouse(int32_t event, uint32_t held) {
  _CLICK_PANEL* panel = g_mouse_panel;
  if (!panel) return;
  panel->held = held;
  clk_HitTest(panel, event, winput_MouseX, winput_MouseY);
}

void clk_RepeatTick(_CLICK_PANEL* panel) {
  if (!panel) return;
  uint32_t now = app_TickCount.load();
  // The signed difference survives the tick counter's wrap: now 5 and next_repeat 0xFFFFFFFB give
  // 10, which is due.
  if (static_cast<int32_t>(now - panel->next_repeat) < 0) return;
  // Counted from now, so a late call yields one repeat, not a burst.
  panel->next_repeat = now + static_cast<uint32_t>(panel->interval);
  if (panel->held & 1) clk_HitTest(panel, CLK_LEFT_DOWN, panel->x, panel->y);
  if (panel->held & 2) clk_HitTest(panel, CLK_RIGHT_DOWN, panel->x, panel->y);
}

_CLICK_REGION* mnu_ClickRegionAdd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t margin_x,
                                  int32_t margin_y, CLK_ROUTINE routine, intptr_t argument, intptr_t user) {
  _CLICK_REGION* region =
      clk_RegionAdd(&clk_Panel, x - margin_x, y - margin_y, x + width + margin_x, y + height + margin_y, user);
  // A failed allocation needs no test here, because clk_HandlerAdd ignores a null region.
  clk_HandlerAdd(region, CLK_LEFT_UP, routine, argument);
  return region;
}
