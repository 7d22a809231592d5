// Part information files: checked and relocated into native lists, and the table of named parts built from them.
#include "world/pib.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "shell/bytes.h"
#include "shell/emem.h"
#include "shell/file.h"

// The position in this list is the slot number in a part table row, as pak_BuildPartTable fills
// slots[i] from name i. Reordering or inserting names therefore moves every later slot for
// whatever reads the rows. Matching ignores case but needs the whole name.
const char* const pak_PartNames[PAK_NAMED_PARTS] = {
    "Body",
    "Wing Left",
    "Wing Right",
    "Flap Left",
    "Flap Right",
    "Elevator Left",
    "Elevator Right",
    "Canopy",
    "Rudder",
    "Rudder Left",
    "Rudder Right",
    "Aileron Left",
    "Aileron Right",
    "Gear Front",
    "Gear Back",
    "Gear Back Left",
    "Gear Back Right",
    "Gear Door Front Left",
    "Gear Door Front Right",
    "Gear Door Back Left Inner",
    "Gear Door Back Left Outer",
    "Gear Door Back Right Inner",
    "Gear Door Back Right Outer",
    "Gear Bays",
    "Brake Top",
    "Brake Bottom",
    "Pilot",
    "Black Interior",
    "Radar",
    "Lantirn Left",
    "Lantirn Right",
    "Vapor",
    "Vapor Wingtip Left",
    "Vapor Wingtip Right",
    "Bay",
    "Bay Door Left",
    "Bay Door Right",
    "Top Door Front",
    "Top Door Back",
    "Engine",
    "Exhaust",
    "Exhaust Left",
    "Exhaust Right",
    "Heat",
    "Heat Left",
    "Heat Right",
    "Reactor",
    "Vector Top",
    "Vector Bottom",
    "Blade 1",
    "Blade 2",
    "Blade 3",
    "Blade Blur 1",
    "Blade Blur 2",
    "Blade Blur 3",
    "Prop 1",
    "Prop 2",
    "Prop Blur 1",
    "Prop Blur 2",
    "Chute",
    "Mount Center",
    "Mount Left Wing",
    "Mount Left Outer",
    "Mount Left Outer Bottom",
    "Mount Left Center",
    "Mount Left Center Outer",
    "Mount Left Center Inner",
    "Mount Left Center Bottom",
    "Mount Left Inner",
    "Mount Left Inner Outer",
    "Mount Left Inner Inner",
    "Mount Left Inner Bottom",
    "Mount Right Wing",
    "Mount Right Outer",
    "Mount Right Outer Bottom",
    "Mount Right Center",
    "Mount Right Center Outer",
    "Mount Right Center Inner",
    "Mount Right Center Bottom",
    "Mount Right Inner",
    "Mount Right Inner Outer",
    "Mount Right Inner Inner",
    "Mount Right Inner Bottom",
};

namespace {

// Sizes of the records as stored in the file, where links are 32-bit offsets. The native structs
// hold pointers instead, so sizeof must not replace these numbers.
constexpr uint32_t HEADER_SIZE = 44;
constexpr uint32_t NAME_NODE_SIZE = 20;
constexpr uint32_t DETAIL_SIZE = 32;
constexpr uint32_t LINK_SIZE = 24;

// The cast to unsigned char matters because tolower is undefined for negative values other than
// EOF, which a plain char above 127 can give.
bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // At least one string has ended here, so they match only if both have: "Bay" against "Bay Door
  // Left" compares the terminator with a space and fails.
  return *a == *b;
}

// The file's lists as node offsets in walk order.
struct Walk {
  // Borrowed from the caller's buffer, which must outlive the walk; the vectors below hold offsets
  // into it.
  const uint8_t* data;
  uint32_t size;
  // A node's position in these vectors becomes its index in the native arrays.
  std::vector<uint32_t> names;
  std::vector<uint32_t> details;
  std::vector<std::vector<uint32_t>> links;  // per detail entry
  // Total length of all names with their terminators, used to size the text area of the block.
  size_t name_bytes = 0;
};

// Turns a file offset into an array index. The -1 for an unknown offset also serves as the test
// for revisited nodes and for links that lead nowhere.
int32_t index_of(const std::vector<uint32_t>& list, uint32_t offset) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == offset) return static_cast<int32_t>(i);
  return -1;
}

// Follows next links from first; a node outside the block, a revisited node or more nodes
// than the count stop the walk and refuse the file, and so does a count beyond the list's
// end: the count is what the tables are made for.
bool walk_list(const Walk& w, uint32_t first, uint32_t count, uint32_t node_size, uint32_t next_field,
               std::vector<uint32_t>* out) {
  // Offset 0 ends a list. The next offset is read only after the body has checked that the node
  // lies inside the file.
  for (uint32_t at = first; at != 0; at = bytes_U32(w.data + at + next_field)) {
    // The sum is made in 64 bits because a 32-bit one could wrap: 0xFFFFFFF0 + 20 would give 4 and
    // pass.
    if (at < HEADER_SIZE || uint64_t(at) + node_size > w.size) return false;
    if (out->size() >= count || index_of(*out, at) >= 0) return false;
    out->push_back(at);
  }
  return out->size() == count;
}

// Proves every offset that pak_LoadPartInfo follows later, so that function can relocate without
// further checks. The caller must already have made sure of a full header. Names and details are
// walked before the links are resolved, because links refer to both.
bool check_walk(Walk* w) {
  const uint8_t* d = w->data;
  if (bytes_U32(d + 12) != 0 || bytes_U32(d + 40) != 0) return false;
  if (!walk_list(*w, bytes_U32(d + 16), bytes_U32(d + 24), NAME_NODE_SIZE, 4, &w->names)) return false;
  for (uint32_t node : w->names) {
    uint32_t name = bytes_U32(d + node + 16);
    // A terminator must be found before the end of the file, otherwise the strlen here and in the
    // loader would run past the buffer.
    if (name == 0 || name >= w->size || !std::memchr(d + name, 0, w->size - name)) return false;
    w->name_bytes += std::strlen(reinterpret_cast<const char*>(d + name)) + 1;
  }
  if (!walk_list(*w, bytes_U32(d + 28), bytes_U32(d + 36), DETAIL_SIZE, 4, &w->details)) return false;
  for (uint32_t detail : w->details) {
    std::vector<uint32_t> links;
    if (!walk_list(*w, bytes_U32(d + detail + 16), bytes_U32(d + detail + 24), LINK_SIZE, 4, &links)) return false;
    // The detail and name of a link must be nodes reached by the walks; an offset that is merely
    // inside the file is not enough.
    for (uint32_t link : links)
      if (index_of(w->details, bytes_U32(d + link + 8)) < 0 || index_of(w->names, bytes_U32(d + link + 16)) < 0)
        return false;
    // Added in the order of details, so links[i] belongs to details[i].
    w->links.push_back(std::move(links));
  }
  return true;
}

// Rounds up to a multiple of 8 (13 gives 16, 16 stays 16), which keeps the arrays packed into one
// block aligned for their pointers.
size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

// Put on blocks as they are allocated, so a change affects later loads and tables but not existing
// ones.
int32_t g_info_tag = 0;

}  // namespace

void pak_SetInfoTag(int32_t tag) { g_info_tag = tag; }
int32_t pak_InfoTag() { return g_info_tag; }

// Returns one block holding the header, names, details, links and text, or null on failure. The
// file buffer is dropped on return, so everything kept is copied and every offset becomes a
// pointer into the new block.
_PAK_INFO* pak_LoadPartInfo(const char* file_name) {
  if (!file_name) return nullptr;
  int32_t size = file_RawLoaderEx(file_name, nullptr, 0);
  // The signed comparison turns away negative results as well as short files, so the header fields
  // can be read at fixed offsets.
  if (size < static_cast<int32_t>(HEADER_SIZE)) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file_RawLoaderEx(file_name, bytes.data(), size) != size) return nullptr;
  Walk w{bytes.data(), static_cast<uint32_t>(size), {}, {}, {}};
  if (!check_walk(&w)) return nullptr;

  size_t link_total = 0;
  for (const auto& links : w.links) link_total += links.size();
  // The terms follow the order in which the block is carved up below, and both must change
  // together. Text comes last because characters need no alignment.
  size_t block_size = align8(sizeof(_PAK_INFO)) + align8(w.names.size() * sizeof(_PAK_INFO_NAME)) +
                      align8(w.details.size() * sizeof(_PAK_INFO_DETAIL)) +
                      align8(link_total * sizeof(_PAK_INFO_LINK)) + w.name_bytes;
  // The limit also keeps the size well within the int32_t that the allocator takes.
  if (block_size > 0x10000000) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(emem_Alloc("_PAKINFO", static_cast<int32_t>(block_size)));
  if (!block) return nullptr;
  emem_SetTag(block, g_info_tag);
  const uint8_t* d = bytes.data();
  _PAK_INFO* info = reinterpret_cast<_PAK_INFO*>(block);
  _PAK_INFO_NAME* names = reinterpret_cast<_PAK_INFO_NAME*>(block + align8(sizeof(_PAK_INFO)));
  _PAK_INFO_DETAIL* details = reinterpret_cast<_PAK_INFO_DETAIL*>(reinterpret_cast<uint8_t*>(names) +
                                                                  align8(w.names.size() * sizeof(_PAK_INFO_NAME)));
  _PAK_INFO_LINK* links = reinterpret_cast<_PAK_INFO_LINK*>(reinterpret_cast<uint8_t*>(details) +
                                                            align8(w.details.size() * sizeof(_PAK_INFO_DETAIL)));
  char* text = reinterpret_cast<char*>(links) + align8(link_total * sizeof(_PAK_INFO_LINK));

  info->unused0 = bytes_U32(d);
  // Carried over from the file; it is not the size of the native block.
  info->size = bytes_U32(d + 4);
  info->unused8 = bytes_U32(d + 8);
  info->name_count = static_cast<int32_t>(w.names.size());
  info->detail_count = static_cast<int32_t>(w.details.size());
  info->first_name = w.names.empty() ? nullptr : &names[0];
  info->last_name = w.names.empty() ? nullptr : &names[w.names.size() - 1];
  info->first_detail = w.details.empty() ? nullptr : &details[0];
  info->last_detail = w.details.empty() ? nullptr : &details[w.details.size() - 1];
  info->table = nullptr;
  for (size_t i = 0; i < w.names.size(); ++i) {
    _PAK_INFO_NAME& n = names[i];
    // Neighbours come from the walk order, so the file's own back links are never consulted.
    n.previous = i ? &names[i - 1] : nullptr;
    n.next = i + 1 < w.names.size() ? &names[i + 1] : nullptr;
    n.owner = info;
    n.index = static_cast<int32_t>(bytes_U32(d + w.names[i] + 12));
    const char* source = reinterpret_cast<const char*>(d + bytes_U32(d + w.names[i] + 16));
    size_t length = std::strlen(source) + 1;
    std::memcpy(text, source, length);
    n.name = text;
    text += length;
  }
  // All details share one link array and this cursor marks where the current run begins. With 2
  // and then 3 links, the first detail gets entries 0-1 and the second 2-4.
  _PAK_INFO_LINK* link = links;
  for (size_t i = 0; i < w.details.size(); ++i) {
    _PAK_INFO_DETAIL& e = details[i];
    const uint8_t* s = d + w.details[i];
    e.previous = i ? &details[i - 1] : nullptr;
    e.next = i + 1 < w.details.size() ? &details[i + 1] : nullptr;
    e.owner = info;
    e.lod = static_cast<int32_t>(bytes_U32(s + 12));
    e.link_count = static_cast<int32_t>(w.links[i].size());
    // An empty list must give null here: the cursor would otherwise point at the next detail's
    // links, or past the array after the last one.
    e.first_link = w.links[i].empty() ? nullptr : link;
    e.last_link = w.links[i].empty() ? nullptr : link + w.links[i].size() - 1;
    e.row = nullptr;
    for (size_t k = 0; k < w.links[i].size(); ++k) {
      const uint8_t* ls = d + w.links[i][k];
      link[k].previous = k ? &link[k - 1] : nullptr;
      link[k].next = k + 1 < w.links[i].size() ? &link[k + 1] : nullptr;
      // The index cannot be -1, since check_walk refused files whose links name an unknown detail
      // or name.
      link[k].detail = &details[index_of(w.details, bytes_U32(ls + 8))];
      link[k].part_index = static_cast<int32_t>(bytes_U32(ls + 12));
      link[k].part_name = &names[index_of(w.names, bytes_U32(ls + 16))];
      link[k].unused20 = bytes_U32(ls + 20);
    }
    link += w.links[i].size();
  }
  info->flags = PAK_INFO_RELOCATED;
  return info;
}

// Gives each detail entry a row with one slot per known part name. A second call returns 0 and
// keeps the old table, even for another model, so free the table first to rebuild it. The slots
// point into the model and must not be used after it is freed.
int32_t pak_BuildPartTable(_PAK_INFO* info, _PAK_HEADER* model) {
  if (!info || !model) return -1;
  if (info->table) return 0;
  // At least one row is allocated, so info->table is set even without details and marks the table
  // as built.
  int32_t rows = info->detail_count > 0 ? info->detail_count : 1;
  auto* table = static_cast<_ORIENT_OBJ_PART_STRUCT*>(
      emem_Alloc("_ORIENT_OBJ_PART_STRUCT", rows * static_cast<int32_t>(sizeof(_ORIENT_OBJ_PART_STRUCT))));
  if (!table) return -1;
  emem_SetTag(table, g_info_tag);
  info->table = table;
  _ORIENT_OBJ_PART_STRUCT* row = table;
  for (_PAK_INFO_DETAIL* e = info->first_detail; e; e = e->next, ++row) {
    e->row = row;
    for (int32_t slot = 0; slot < PAK_NAMED_PARTS; ++slot) {
      _PAK_INFO_LINK* link = pak_FindInfoPart(e, pak_PartNames[slot]);
      // A slot stays null when this level has no part of that name, or when the level or part
      // index is outside the model; readers must expect that.
      row->slots[slot] = link ? pak_GetPartRecord(model, e->lod, link->part_index) : nullptr;
    }
  }
  return 0;
}

void pak_FreePartTable(_PAK_INFO* info) {
  if (!info) return;
  emem_Free(info->table);
  info->table = nullptr;
  // The row pointers led into the released table. Clearing them, and the table pointer, lets
  // pak_BuildPartTable run again.
  for (_PAK_INFO_DETAIL* e = info->first_detail; e; e = e->next) e->row = nullptr;
}

// The information of this loader is always one block (flag 0x01 is never set), so it goes
// with one release.
void pak_FreePartInfo(_PAK_HEADER* model) {
  if (!model || !model->part_info) return;
  // The table is a separate block reached only through the information, so it has to go first.
  pak_FreePartTable(model->part_info);
  emem_Free(model->part_info);
  model->part_info = nullptr;
}

// Finds an entry by its stored level number, not its position; if two entries carry the same
// number, the first wins.
_PAK_INFO_DETAIL* pak_FindInfoEntry(_PAK_INFO* info, int32_t lod) {
  if (!info) return nullptr;
  for (_PAK_INFO_DETAIL* e = info->first_detail; e; e = e->next)
    if (e->lod == lod) return e;
  return nullptr;
}

// Compares whole names without regard to case and returns the first match, so a later link with
// the same name is never reached.
_PAK_INFO_LINK* pak_FindInfoPart(_PAK_INFO_DETAIL* detail, const char* name) {
  if (!detail || !name) return nullptr;
  for (_PAK_INFO_LINK* link = detail->first_link; link; link = link->next)
    if (same_name(link->part_name->name, name)) return link;
  return nullptr;
}
