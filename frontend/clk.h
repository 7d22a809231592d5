// Click regions: rectangles with handlers chosen by an event mask, hover enter and leave, held-button repeat.
#pragma once
#include <cstdint>

struct _CLICK_REGION;

// Event codes: the mouse callback's and the two made here.
constexpr int32_t CLK_MOVE = 1;
constexpr int32_t CLK_LEFT_DOWN = 2;
constexpr int32_t CLK_LEFT_UP = 4;
constexpr int32_t CLK_RIGHT_DOWN = 8;
constexpr int32_t CLK_RIGHT_UP = 16;
constexpr int32_t CLK_LEAVE = 0x1000;
constexpr int32_t CLK_ENTER = 0x2000;
constexpr int32_t CLK_HANDLERS = 8;

typedef void (*CLK_ROUTINE)(_CLICK_REGION* region, intptr_t argument);

struct _CLICK_HANDLER {
  int32_t mask;
  CLK_ROUTINE routine;
  intptr_t argument;
};

struct _CLICK_PANEL;

struct _CLICK_REGION {
  _CLICK_PANEL* panel;
  int32_t left, top, right, bottom;  // inclusive, screen pixels
  _CLICK_REGION* next;
  _CLICK_HANDLER handlers[CLK_HANDLERS];
  int32_t handler_count;
  int32_t enabled;
  intptr_t user;  // the creator's value (a scroll area keeps its record here)
};

struct _CLICK_PANEL {
  int32_t x, y;  // last position tested
  int32_t region_count;
  _CLICK_REGION* head;  // newest first
  _CLICK_REGION* hovered;
  int32_t disabled;
  uint32_t held;  // bit 0 left, bit 1 right
  uint32_t next_repeat;
  int32_t interval;
};

extern _CLICK_PANEL clk_Panel;

void clk_PanelReset(_CLICK_PANEL* panel);
// A new enabled region at the head of the list (a "chs PTR" block of the current pool), or null.
_CLICK_REGION* clk_RegionAdd(_CLICK_PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             intptr_t user);
void clk_HandlerAdd(_CLICK_REGION* region, int32_t mask, CLK_ROUTINE routine, intptr_t argument);
void clk_RegionRemove(_CLICK_PANEL* panel, _CLICK_REGION* region);
void clk_RegionEnable(_CLICK_REGION* region);
void clk_RegionDisable(_CLICK_REGION* region);
void clk_HookMouse();
void clk_UnhookMouse();
void clk_SetRepeatInterval(_CLICK_PANEL* panel, int32_t ticks);
void clk_RepeatArm(_CLICK_PANEL* panel);
void clk_RepeatTick(_CLICK_PANEL* panel);
// True when at least one handler ran.
bool clk_RegionDispatch(_CLICK_REGION* region, int32_t event);
bool clk_HitTest(_CLICK_PANEL* panel, int32_t event, int32_t x, int32_t y);
void clk_OnMouse(int32_t event, uint32_t held);

// A region (x - mx, y - my) to (x + w + mx, y + h + my) of clk_Panel with one left-button-up handler.
_CLICK_REGION* mnu_ClickRegionAdd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t margin_x,
                                  int32_t margin_y, CLK_ROUTINE routine, intptr_t argument, intptr_t user);
