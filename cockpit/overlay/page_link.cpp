// Stand-in: a page table of its own that only the mission pages fill; the overlay pages work replaces it.
#include "cockpit/overlay/page_link.h"

_PAGE_KEYS page_Keys;
int32_t page_Current = -1;
int32_t page_Previous = -1;

namespace {
struct Entry {
  void (*draw)();
  void (*keys)();
};
Entry g_pages[14];
}  // namespace

void page_Select(int32_t n) {
  if (n < 0 || n > 13) return;
  page_Previous = page_Current;
  page_Current = n;
}
void page_Back() { page_Current = page_Previous; }
void page_Close() { page_Current = -1; }
void page_Register(int32_t n, void (*draw)(), void (*keys)()) {
  if (n < 1 || n > 13) return;
  g_pages[n] = {draw, keys};
}
void (*page_DrawRoutine(int32_t n))() { return n >= 0 && n < 14 ? g_pages[n].draw : nullptr; }
void (*page_KeyRoutine(int32_t n))() { return n >= 0 && n < 14 ? g_pages[n].keys : nullptr; }
