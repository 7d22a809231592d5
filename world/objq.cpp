// Object queries: labels, bearings and distances, the registered lists, the filter and the nearest-object searches.
#include "world/objq.h"

#include <cstdlib>
#include <cstring>

#include "shell/bin.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "world/level.h"
#include "world/objq_state.h"
#include "world/terrain_blocks.h"

// Answers questions about world objects, chiefly by walking the doubly linked registered list of
// an object's world, which the list functions here maintain. The nearest-object searches start
// with the range as the best distance and lower it as closer candidates pass; several share
// objq_PassesFilter and add cone or terrain tests. objq_NearestVisible leaves the cone width in
// objq_State, where objq_InForwardCone picks it up. Without a world the list counts as empty, so
// walks find nothing and insertions do nothing.
_OBJQ_TARGET_LIST objq_TargetList;
_OBJQ_ID_ENTRY objq_ObjectIdTable[OBJQ_IDS];
_PLAYER_NAME net_PlayerNames[NET_PLAYER_NAMES];
_OBJQ_STATE objq_State;

namespace {

// The model's name, cut at its field.
void model_name(const _PAK_HEADER* model, char (&out)[37]) {
  out[0] = 0;
  if (!model) return;
  size_t n = strnlen(model->name, sizeof model->name);
  std::memcpy(out, model->name, n);
  out[n] = 0;
}

// Category 1 with label_index 3 reads entry 160; a category other than 0 or 1 falls back to entry
// 0. Callers must handle null, returned when there is no entry.
const char* label_text(uint8_t category, uint8_t label_index) {
  int32_t entry = category == 0 ? 27 + label_index : category == 1 ? 157 + label_index : 0;
  const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(bin_GameStrings, entry);
  return e ? e->data : nullptr;
}

// The wrapped difference gives the short way round the world. The negation is done unsigned
// because the most negative int32_t has no positive counterpart.
uint32_t abs_diff(int32_t a, int32_t b) {
  int32_t d = fix_WrapSub(a, b);
  return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
}

// The ground distance of the elevations: max + min / 2.
int32_t ground_distance(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  // An estimate without a square root: differences of 300 and 400 give 400 + 150 = 550, where the
  // true length is 500.
  uint32_t dx = abs_diff(p->x, q->x), dz = abs_diff(p->z, q->z);
  uint32_t hi = dx > dz ? dx : dz, lo = dx > dz ? dz : dx;
  return static_cast<int32_t>(hi + lo / 2);
}

_DCB_WORLD* world_of(const DCB* object) { return dcb_World(object); }

DCB* list_head(const DCB* object) {
  _DCB_WORLD* world = world_of(object);
  return world ? world->registered_head : nullptr;
}

uint32_t scaled_range(uint32_t range, const DCB* candidate) {
  const _CLIENT_DCB* o = dcb_Long(candidate);
  int32_t factor = o ? o->size_factor : 0x10000;  // a short record has no size: range unscaled
  // The factor is 16.16 fixed point, so 0x8000 turns a range of 1000 into 500; the product needs
  // 64 bits before the shift.
  return static_cast<uint32_t>((static_cast<uint64_t>(range) * static_cast<uint32_t>(factor)) >> 16);
}

bool size_tested(const DCB* candidate) { return candidate->side_flags & (DCB_STATIC | DCB_PLAYER | DCB_WINGMAN); }

}  // namespace

void objq_Reset() { std::memset(&objq_State, 0, sizeof objq_State); }

void sim_FormatObjectLabel(char* buffer, size_t size, const DCB* object) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (!object) return;
  if (!object->model) {
    print_Format("NOPAK", buffer, size);
    return;
  }
  char name[37];
  model_name(object->model, name);
  if (object->side_flags & DCB_PLAYER) {
    char player[sizeof(_PLAYER_NAME::name) + 1] = "";
    if (object->start_slot < NET_PLAYER_NAMES) {
      const _PLAYER_NAME& record = net_PlayerNames[object->start_slot];
      size_t n = strnlen(record.name, sizeof record.name);
      std::memcpy(player, record.name, n);
      player[n] = 0;
    }
    print_Format("%s %s", buffer, size, name, player);
    return;
  }
  // Text that starts with a positive number is a base for the label number: "100" with
  // label_number 3 prints 103 after the model name. Other text is printed as it stands.
  const char* text = label_text(object->category, object->label_index);
  if (!text)
    print_Format("%s ??? %ld", buffer, size, name, object->label_number);
  else if (std::atoi(text) > 0)
    print_Format("%s %ld", buffer, size, name, std::atoi(text) + object->label_number);
  else
    print_Format("%s %s %ld", buffer, size, name, text, object->label_number);
}

void objq_ObjectLabel(char* buffer, size_t size, const DCB* object) { sim_FormatObjectLabel(buffer, size, object); }

void objq_SlotLabel(char* buffer, size_t size, int32_t id) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (id < 0 || id >= OBJQ_IDS) return;
  const _OBJQ_ID_ENTRY& entry = objq_ObjectIdTable[id];
  char name[37];
  model_name(entry.model, name);
  if (entry.flags == 2) {
    print_Format("%s ", buffer, size, name);
    return;
  }
  const char* text = label_text(entry.category, entry.label_index);
  print_Format("%s %s %d", buffer, size, name, text ? text : "???", entry.number);
}

// The direction of p as seen from q, 0 along +z and a quarter turn toward +x. Swapping the
// arguments turns the result by half a turn.
_BINANGLE objq_Bearing(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  return fix_Atan2(fix_WrapSub(q->x, p->x), fix_WrapSub(q->z, p->z));
}

_BINANGLE objq_BearingHalf(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  // Coordinates are read as unsigned and halved, so the plain subtraction cannot overflow and
  // takes no wrap: an x of -0x100000 becomes 0x7FF80000, far to the east of 0.
  auto half = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> 1); };
  return fix_Atan2(half(q->x) - half(p->x), half(q->z) - half(p->z));
}

// Both arguments have the opposite sign to those in objq_Elevation, so the two results lie half a
// turn apart.
_BINANGLE objq_ElevationReverse(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  return fix_Atan2(fix_WrapSub(q->y, p->y), fix_WrapNeg(ground_distance(p, q)));
}

_BINANGLE objq_Elevation(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  return fix_Atan2(fix_WrapSub(p->y, q->y), ground_distance(p, q));
}

uint32_t objq_DistancePoints(const _FIX_VECTOR* p, const _FIX_VECTOR* q) {
  _FIX_VECTOR d;
  fix_VecWrapSub(p, q, &d);
  return static_cast<uint32_t>(fix_VecLengthFast(&d));
}

uint32_t objq_Distance(const DCB* a, const DCB* b) { return objq_DistancePoints(&a->position, &b->position); }

uint32_t objq_DistanceHalf(const DCB* a, const DCB* b) {
  _FIX_VECTOR d;
  fix_VecWrapSub(&a->position, &b->position, &d);
  // Halving comes before the length, so the result is in half units: a separation of 1000 comes
  // back as about 500 and must be compared with a halved limit.
  d = {d.x >> 1, d.y >> 1, d.z >> 1};
  return static_cast<uint32_t>(fix_VecLengthFast(&d));
}

uint32_t objq_DistanceExact(const DCB* a, const DCB* b) {
  _FIX_VECTOR d;
  fix_VecWrapSub(&a->position, &b->position, &d);
  d = {d.x >> 1, d.y >> 1, d.z >> 1};
  return static_cast<uint32_t>(fix_VecLength(&d));
}

// The object must not be linked already: pushing the current head again would make it its own
// successor and later walks endless.
void objq_ListPushFront(DCB* object) {
  _DCB_WORLD* world = world_of(object);
  if (!world) return;
  object->registered_next = world->registered_head;
  object->registered_prev = nullptr;
  if (world->registered_head) world->registered_head->registered_prev = object;
  world->registered_head = object;
}

void objq_ListAppend(DCB* object) {
  _DCB_WORLD* world = world_of(object);
  if (!world) return;
  if (!world->registered_head) {
    objq_ListPushFront(object);
    return;
  }
  DCB* last = world->registered_head;
  while (last->registered_next) last = last->registered_next;
  last->registered_next = object;
  object->registered_prev = last;
  object->registered_next = nullptr;
}

void objq_ListUnlink(DCB* object) {
  if (object->side_flags & DCB_NOAI) return;
  objq_ListRemove(object);
}

void objq_ListRemove(DCB* object) {
  // OBJQ_UNLINKED marks an object outside the list, while null is the head's own previous link;
  // the difference turns a second removal into a no-op.
  if (object->registered_prev == OBJQ_UNLINKED) return;
  _DCB_WORLD* world = world_of(object);
  DCB* next = object->registered_next;
  if (world && world->registered_head == object) {
    world->registered_head = next;
    if (next) next->registered_prev = nullptr;
  } else {
    if (object->registered_prev) object->registered_prev->registered_next = next;
    if (next) next->registered_prev = object->registered_prev;
  }
  object->registered_next = nullptr;
  object->registered_prev = OBJQ_UNLINKED;
}

DCB* objq_ListTail(const DCB* object) {
  DCB* o = list_head(object);
  while (o && o->registered_next) o = o->registered_next;
  return o;
}

int32_t objq_CountList(const DCB* object) {
  int32_t n = 0;
  for (DCB* o = list_head(object); o; o = o->registered_next) ++n;
  return n;
}

bool objq_PassesFilter(const DCB* candidate, const DCB* searcher, uint8_t side_mask, uint8_t kind_mask) {
  if (candidate == searcher) return false;
  if (!(candidate->side_flags & side_mask)) return false;
  if (!(candidate->kind_flags & kind_mask)) return false;
  if (candidate->hit_points == 0) return false;
  // A player searcher skips the type_mask and IFF tests below, but not the hit point test above.
  // For others, an iff_mask of 2 against an iff_mask2 of 1 shares no bit and fails.
  if (searcher->side_flags & DCB_PLAYER) return true;
  if (candidate->type_mask & 4) return false;
  return (candidate->iff_mask & searcher->iff_mask2) != 0;
}

_OBJQ_RESULT objq_NearestFiltered(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range) {
  _OBJQ_RESULT best{nullptr, range};
  for (DCB* c = list_head(searcher); c; c = c->registered_next) {
    if (!objq_PassesFilter(c, searcher, side_mask, kind_mask)) continue;
    uint32_t d = objq_Distance(searcher, c);
    // The strict comparison makes the range itself exclusive and lets the object nearer the head
    // win a tie.
    if (d < best.distance) best = {c, d};
  }
  return best;
}

_OBJQ_RESULT objq_NearestInBand(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range,
                                uint32_t lower_bound) {
  _OBJQ_RESULT best{nullptr, range};
  for (DCB* c = list_head(searcher); c; c = c->registered_next) {
    if (!objq_PassesFilter(c, searcher, side_mask, kind_mask)) continue;
    uint32_t d = objq_Distance(searcher, c);
    if (d < best.distance && d > lower_bound) best = {c, d};
  }
  return best;
}

_OBJQ_RESULT objq_NearestInRangeLos(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range) {
  _OBJQ_RESULT best{nullptr, range};
  for (DCB* c = list_head(searcher); c; c = c->registered_next) {
    if (!objq_PassesFilter(c, searcher, side_mask, kind_mask)) continue;
    uint32_t d = objq_Distance(searcher, c);
    if (d >= best.distance) continue;
    // Scaled from the full range, not from the best distance so far. A factor above 0x10000 adds
    // no reach, since best.distance starts at the range.
    if (size_tested(c) && d >= scaled_range(range, c)) continue;
    if (objq_LineOfSightObjects(searcher, c)) continue;
    best = {c, d};
  }
  return best;
}

_OBJQ_RESULT objq_NearestVisible(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range,
                                 uint32_t lower_bound) {
  _OBJQ_RESULT best{nullptr, range};
  // objq_InForwardCone takes its width from the shared state, so it must be set before the walk.
  objq_State.half_angle = OBJQ_FORWARD_CONE;
  for (DCB* c = list_head(searcher); c; c = c->registered_next) {
    if (!objq_PassesFilter(c, searcher, side_mask, kind_mask)) continue;
    uint32_t d = objq_Distance(searcher, c);
    if (d >= best.distance || d <= lower_bound) continue;
    if (session_IsMission && size_tested(c) && d >= scaled_range(range, c)) continue;
    if (!objq_InForwardCone(searcher, c)) continue;
    if (objq_LineOfSightObjects(searcher, c)) continue;
    best = {c, d};
  }
  return best;
}

_OBJQ_RESULT objq_NearestInCell(const DCB* searcher, uint32_t range) {
  _OBJQ_RESULT best{nullptr, range};
  // Covers the one grid cell under the searcher through its cell_link chain, without the filter;
  // objects in neighbouring cells are not considered, however near.
  for (DCB* c = terrain_BlockObjects[dcb_GridIndex(&searcher->position)]; c; c = c->cell_link) {
    if (c->list_bits & 8) continue;
    uint32_t d = objq_Distance(searcher, c);
    if (d < best.distance) best = {c, d};
  }
  return best;
}

_OBJQ_RESULT objq_NearestAttacker(const DCB* object) {
  _OBJQ_RESULT best{nullptr, 0x7FFFFFFF};
  for (DCB* c = list_head(object); c; c = c->registered_next) {
    const _CLIENT_DCB* o = dcb_Long(c);
    if (c == object || !o || o->target != object) continue;
    int32_t d = static_cast<int32_t>(objq_Distance(object, c));
    if (d < static_cast<int32_t>(best.distance)) best = {c, static_cast<uint32_t>(d)};
  }
  return best;
}

DCB* objq_FindById(uint16_t id) {
  for (DCB* o = dcb_ServerWorld.registered_head; o; o = o->registered_next)
    if (o->id == id) return o;
  for (int32_t i = 0; i < Level.static_count; ++i) {
    DCB* o = Level.static_list[i];
    // The first static with this id settles the search: one without hit points gives null, whereas
    // a registered server object is returned even at zero.
    if (o && o->id == id) return o->hit_points != 0 ? o : nullptr;
  }
  return nullptr;
}

// Run it while the object is still valid, since its world is looked up from it, and before its
// memory is reused, or targets would point at something else.
void objq_ClearTargetRefs(const DCB* object) {
  for (DCB* c = list_head(object); c; c = c->registered_next)
    if (_CLIENT_DCB* o = dcb_Long(c); o && o->target == object) o->target = nullptr;
}
