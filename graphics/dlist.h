// Draw-order lists: three fixed lists of {pointer, key} pairs sorted in place each frame.
#pragma once
#include <cstdint>

// Entries of every list.
constexpr int32_t DLIST_CAPACITY = 2048;

struct _DRAW_LIST_ENTRY {
  void* pointer;  // the record to draw (owned elsewhere)
  int32_t key;    // depth, distance or priority
};

// A count followed by entries filled from 0 upward.
struct _DRAW_LIST {
  int32_t count;
  _DRAW_LIST_ENTRY entries[DLIST_CAPACITY];
};

// Terrain faces and attached objects of the blocks being drawn (largest key first).
extern _DRAW_LIST dlist_TerrainItems;
// The visible polygons of the model being drawn (largest key first).
extern _DRAW_LIST dlist_Polygons;
// Visible terrain blocks, or the server's update ordering.
extern _DRAW_LIST dlist_General;

// Empties a list.
void dlist_Reset(_DRAW_LIST* list);
// Appends a pair; false (and nothing changed) when the list already holds 2048 entries.
bool dlist_Append(_DRAW_LIST* list, void* pointer, int32_t key);

// Sorts the terrain item list, largest key first.
void dlist_SortObjectList();
// Sorts the polygon list, largest key first.
void dlist_SortFaceList();
// Sorts the general list, largest key first.
void dlist_SortDescending();
// Sorts the general list, smallest key first.
void dlist_SortAscending();

// The gaps a sort of count entries passes through, largest first, into out (room for 16);
// fast_third selects the (h x 0x5555) >> 16 division of the object and polygon sorts.
// Answers the number of gaps (0 for a count below 2).
int32_t dlist_Gaps(int32_t count, bool fast_third, int32_t* out);
