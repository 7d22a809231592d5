// Stand-in: the in-flight page table's services that the mission pages use (the key delivered, selecting and
// leaving pages, the pages' registration); the overlay pages work replaces it.
#pragma once
#include <cstdint>

// The page key fields of the key being delivered.
struct _PAGE_KEYS {
  uint8_t code;        // virtual key
  uint8_t character;   // the typed character
  uint16_t code_mods;  // code + the modifier word (0x400 CTRL, 0x100 SHIFT, 0x80 extended)
  uint16_t char_mods;  // character + the modifier word
};
extern _PAGE_KEYS page_Keys;

// The current and previous page numbers (-1 none).
extern int32_t page_Current;
extern int32_t page_Previous;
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
