// The in-flight page table's services as the mission pages use them: the key being delivered,
// selecting, going back from and closing pages, and registering a page's routines, over the one
// page table of the overlay pages.
#pragma once
#include <cstdint>

#include "cockpit/overlay/ovl.h"

// The page key fields of the key being delivered (the overlay pages' own record).
using _PAGE_KEYS = _OVL_KEYS;
inline _OVL_KEYS& page_Keys = ovl_Keys;

// The previous page becomes the current one's predecessor and page n the current one.
void page_Select(int32_t n);
// The previous page becomes current again.
void page_Back();
// No page is current.
void page_Close();
// Puts a page's routines into the page table (n 1 to 13).
void page_Register(int32_t n, void (*draw)(), void (*keys)());
// The registered routines of page n (for the overlay pass and the tests); null when none.
void (*page_DrawRoutine(int32_t n))();
void (*page_KeyRoutine(int32_t n))();
