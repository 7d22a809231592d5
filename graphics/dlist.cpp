// Draw-order lists: appending with a capacity check and the in-place shell sorts.
#include "graphics/dlist.h"

_DRAW_LIST dlist_TerrainItems;
_DRAW_LIST dlist_Polygons;
_DRAW_LIST dlist_General;

namespace {

// Knuth's gaps 1, 4, 13, ...: the first one not below count, then divided by three until 1.
int32_t gaps(int32_t count, bool fast_third, int32_t* out) {
  if (count < 2) return 0;
  int32_t h = 1;
  while (h < count) h = 3 * h + 1;
  int32_t n = 0;
  do {
    h = fast_third ? static_cast<int32_t>((static_cast<uint32_t>(h) * 0x5555u) >> 16) : h / 3;
    out[n++] = h;
  } while (h > 1);
  return n;
}

// Insertion passes at each gap; an entry moves past others only while their key is
// strictly smaller (descending) or strictly larger (ascending).
template <bool Descending>
void sort(_DRAW_LIST* list, bool fast_third) {
  int32_t count = list->count;
  if (count > DLIST_CAPACITY) count = DLIST_CAPACITY;
  int32_t gap[16];
  const int32_t passes = gaps(count, fast_third, gap);
  _DRAW_LIST_ENTRY* e = list->entries;
  for (int32_t p = 0; p < passes; ++p) {
    const int32_t h = gap[p];
    for (int32_t i = h; i < count; ++i) {
      const _DRAW_LIST_ENTRY taken = e[i];
      int32_t j = i;
      if constexpr (Descending) {
        while (j >= h && e[j - h].key < taken.key) {
          e[j] = e[j - h];
          j -= h;
        }
      } else {
        while (j >= h && e[j - h].key > taken.key) {
          e[j] = e[j - h];
          j -= h;
        }
      }
      e[j] = taken;
    }
  }
}

}  // namespace

void dlist_Reset(_DRAW_LIST* list) { list->count = 0; }

bool dlist_Append(_DRAW_LIST* list, void* pointer, int32_t key) {
  if (list->count < 0 || list->count >= DLIST_CAPACITY) return false;
  list->entries[list->count].pointer = pointer;
  list->entries[list->count].key = key;
  ++list->count;
  return true;
}

void dlist_SortObjectList() { sort<true>(&dlist_TerrainItems, true); }
void dlist_SortFaceList() { sort<true>(&dlist_Polygons, true); }
void dlist_SortDescending() { sort<true>(&dlist_General, false); }
void dlist_SortAscending() { sort<false>(&dlist_General, false); }

int32_t dlist_Gaps(int32_t count, bool fast_third, int32_t* out) {
  if (count > DLIST_CAPACITY) count = DLIST_CAPACITY;
  return gaps(count, fast_third, out);
}
