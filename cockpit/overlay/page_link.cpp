// The mission pages' page services over the overlay pages' table and state.
#include "cockpit/overlay/page_link.h"

void page_Select(int32_t n) { ovl_SelectPage(n); }

// Swaps the two pointers, so a second call returns to the page just left: after selecting 3 then
// 9, calls show 3, then 9. Without a previous page, no page is current afterwards.
void page_Back() {
  const _OVL_PAGE* back = ovl_State.previous;
  ovl_State.previous = ovl_State.current;
  ovl_State.current = back;
}

void page_Close() {
  ovl_State.previous = ovl_State.current;
  ovl_State.current = nullptr;
}

void page_Register(int32_t n, void (*draw)(), void (*keys)()) { ovl_RegisterPage(n, draw, keys); }

void (*page_DrawRoutine(int32_t n))() { return n >= 0 && n < OVL_PAGES ? ovl_Pages[n].draw : nullptr; }
void (*page_KeyRoutine(int32_t n))() { return n >= 0 && n < OVL_PAGES ? ovl_Pages[n].keys : nullptr; }
