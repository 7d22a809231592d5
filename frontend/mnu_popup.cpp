// The pop-up box: a one-shot shaded panel with an optional centred text, painted by the screen's draw.
#include <cstdio>
#include <cstring>

#include "frontend/mnu.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"

// Cleared whole by mnu_PopupClear.
_MNU_POPUP mnu_Popup;

// Dropping the flags here also cancels a box still waiting to be painted.
void mnu_PopupClear() {
  mnu_Popup = _MNU_POPUP{};
  gfx_SetHazeColour(255, 255, 255);
  gfx_RebuildColourTables();
}

// Keeps the text pointer but copies the font name, so the text must live until the box is painted.
// With no text the size stays 0 and the box shrinks to its middle point.
void mnu_PopupSet(_MNU_CONTEXT* c, const char* text, const char* font_name, int32_t colour, int32_t flags) {
  mnu_PopupClear();
  _MNU_POPUP& p = mnu_Popup;
  p.text = text;
  if (font_name) std::snprintf(p.font_name, sizeof p.font_name, "%s", font_name);
  p.colour = colour == -1 ? 5 : colour;
  p.flags = flags;
  int32_t w = 0, h = 0;
  if (text) mnu_TextMeasure(c, p.font_name, text, &w, &h);
  p.text_flags = MNU_TXT_CENTRE;
  // A text wider than the box is broken into the lines the box's height is made for.
  if (w > 320) p.text_flags = MNU_TXT_BLOCK;
  // A 200 wide text spans 220 to 420; anything over 320 spans 160 to 480.
  const int32_t half = w <= 320 ? w / 2 : 160;
  p.left = 320 - half;
  p.right = 320 + half;
  // A text 700 wide and 12 high gets 700 / 320 + 1 = 3 lines, so 36.
  const int32_t height = h * (w / 320 + 1);
  if (flags & MNU_POPUP_TOP) {
    p.top = 8;
    p.bottom = height + 8;
  } else if (flags & MNU_POPUP_MIDDLE) {
    p.top = 240 - height / 2;
    p.bottom = 240 + height / 2;
  } else {
    p.bottom = 472;
    p.top = 472 - height;
  }
  p.flags |= MNU_POPUP_PENDING;
}

// Call it after mnu_PopupSet, which resets the box. The inset of 8 is added back by
// mnu_PopupPaint, so x 100 and width 200 give a panel at 100, 200 wide.
void mnu_PopupSetRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t text_flags) {
  mnu_Popup.left = x + 8;
  mnu_Popup.top = y + 8;
  mnu_Popup.right = x + width - 8;
  mnu_Popup.bottom = y + height - 8;
  mnu_Popup.text_flags = text_flags;
}

bool mnu_PopupDraw(_MNU_CONTEXT* c) {
  if (!(mnu_Popup.flags & MNU_POPUP_PENDING)) return false;
  mnu_PopupPaint(c, nullptr);
  return true;
}

void mnu_PopupPaint(_MNU_CONTEXT* c, _MNU_POPUP* box) {
  _MNU_POPUP& p = box ? *box : mnu_Popup;
  const _SCREEN_VIEW& view = draw_CurrentView;
  // The pitch is divided into pixels: 1280 bytes at 2 per pixel is 640.
  if (view.pixels && view.bytes > 0) draw_SetBlitDest(view.pixels, view.pitch / view.bytes);
  draw_ShadedPanel(p.left - 8, p.top - 8, p.right - p.left + 16, p.bottom - p.top + 16, p.colour);
  if (p.text) {
    const int32_t rect[4] = {p.left, p.top, p.right, p.bottom};
    mnu_TextDraw(c, p.font_name, p.text, rect, 0, 0, p.text_flags, 1, 0);
  }
  p.flags &= ~MNU_POPUP_PENDING;
}
