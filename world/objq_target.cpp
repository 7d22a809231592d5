// Object queries: line of sight over the terrain, the forward and boresight cones, the player's target list, waypoint
// cursors and pair lists.
#include <cstring>

#include "world/objq.h"
#include "world/objq_state.h"

namespace {

// Works out what an object can see ahead of it and steps a player's target through the result. The
// cone test and the terrain sampling are combined by the cone cycling, the boresight search and,
// through objq_NearestVisible, objq_BuildTargetList. That function fills the shared
// objq_TargetList, which the find, remove, next and previous functions then use, so it has to run
// before they have anything to step through. The waypoint and pair-list functions stand apart and
// change the record or list they are given.
DCB* list_head(const DCB* object) {
  _DCB_WORLD* world = dcb_World(object);
  return world ? world->registered_head : nullptr;
}

// Inside the cone of the given half-angle index, with the candidate's dot product.
bool in_cone(const DCB* s, const DCB* c, int32_t half_angle, int32_t* dot_out) {
  _SINCOS_SET set;
  fix_SinCosSet(s->attitude.yaw, s->attitude.pitch, s->attitude.roll, &set);
  fix_LoadRotation(&set);
  // The axis starts as +z with length 1.0 and is turned by roll, then pitch, then yaw. Rotations
  // do not commute, so another order would point the cone elsewhere.
  _FIX_VECTOR axis{0, 0, 0x10000}, a, b;
  fix_RotateRoll(&axis, &a);
  fix_RotatePitch(&a, &b);
  fix_RotateYaw(&b, &axis);
  objq_State.cone_axis = axis;
  // objq_DistanceExact returns half units, so this limit is half of OBJQ_CONE_RANGE. Leaving here
  // does not write dot_out.
  if (objq_DistanceExact(s, c) >= 0x1DB00000u) return false;
  // The halved difference has the direction of the whole one and cannot overflow.
  _FIX_VECTOR to;
  fix_VecWrapSub(&c->position, &s->position, &to);
  to = {to.x >> 1, to.y >> 1, to.z >> 1};
  fix_VecNormalize(&to);
  int32_t dot = fix_VecDot(&to, &axis);
  if (dot_out) *dot_out = dot;
  // The dot product is largest straight ahead and shrinks as the candidate moves off the axis, so
  // it has to reach the table's threshold. Requiring a positive value also keeps out whatever lies
  // abeam or behind.
  return dot > 0 && dot >= _SINE_TABLE[half_angle + 128];
}

int32_t list_length(DCB* head) {
  int32_t n = 0;
  for (DCB* o = head; o; o = o->registered_next) ++n;
  return n;
}

DCB* tail_of(DCB* head) {
  while (head && head->registered_next) head = head->registered_next;
  return head;
}

// The walk of the cone cycling: after the target (or from the head), forward or backward,
// wrapping, never past the start, at most once round the list.
DCB* cycle(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, bool forward) {
  DCB* head = list_head(searcher);
  if (!head) return nullptr;
  const _CLIENT_DCB* s = dcb_Long(searcher);
  DCB* target = s ? s->target : nullptr;
  DCB* tail = tail_of(head);
  auto step = [&](DCB* o) -> DCB* {
    DCB* n = forward ? o->registered_next : (o->registered_prev == OBJQ_UNLINKED ? nullptr : o->registered_prev);
    return n ? n : (forward ? head : tail);
  };
  // With no target both directions begin at the head itself; otherwise the walk begins one step
  // past the target, wrapping at the ends.
  DCB* c = target ? step(target) : head;
  // The list length bounds the walk because the target may not be in this list, and then the test
  // for coming back to it would not end the loop.
  for (int32_t left = list_length(head); left > 0; --left) {
    if (c == target) return nullptr;
    if (c != searcher && (c->side_flags & side_mask) && (c->kind_flags & kind_mask) &&
        in_cone(searcher, c, OBJQ_FORWARD_CONE, nullptr) && !objq_LineOfSightObjects(searcher, c))
      return c;
    c = step(c);
    if (!target && c == head) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool objq_LineOfSight(const DCB* a, const _FIX_VECTOR* p) {
  _FIX_VECTOR d;
  fix_VecWrapSub(p, &a->position, &d);
  uint32_t length = static_cast<uint32_t>(fix_VecLengthFast(&d));
  // Short lines count as clear. The check also keeps the divisor below from being zero.
  if (length < 0x400000u) return false;
  uint32_t samples = length >> 22;
  int64_t divisor = length >> 6;
  // A step covers 0x400000 of the line's length. With a length of 0x1000000 along z there are 4
  // samples and the divisor is 0x40000, which makes the z step 0x400000; the samples start at a
  // and stop one step before p.
  int64_t step[3] = {(static_cast<int64_t>(d.x) << 16) / divisor, (static_cast<int64_t>(d.y) << 16) / divisor,
                     (static_cast<int64_t>(d.z) << 16) / divisor};
  for (uint32_t k = 0; k < samples; ++k) {
    _FIX_VECTOR s{fix_WrapAdd(a->position.x, static_cast<int32_t>(static_cast<int64_t>(k) * step[0])),
                  static_cast<int32_t>(a->position.y + static_cast<int64_t>(k) * step[1]),
                  fix_WrapAdd(a->position.z, static_cast<int32_t>(static_cast<int64_t>(k) * step[2]))};
    // The corner maximum is tested first, so terrain_Height is called just for samples that it
    // does not already clear.
    if (terrain_MaxCornerHeight(&s) >= s.y && terrain_Height(&s) >= s.y) return true;
  }
  return false;
}

bool objq_LineOfSightObjects(const DCB* a, const DCB* b) { return objq_LineOfSight(a, &b->position); }

bool objq_InForwardCone(const DCB* searcher, const DCB* candidate) {
  int32_t half = objq_State.half_angle ? objq_State.half_angle : OBJQ_FORWARD_CONE;
  return in_cone(searcher, candidate, half, nullptr);
}

// Ranks candidates by alignment with the axis, not by distance, and applies no side, kind or hit
// point filter. The range is handed back unchanged as the distance.
_OBJQ_RESULT objq_NearestInBoresight(const DCB* searcher, uint32_t range) {
  DCB* result = nullptr;
  int32_t best = 0;
  for (DCB* c = list_head(searcher); c; c = c->registered_next) {
    if (c == searcher) continue;
    int32_t dot = 0;
    if (!in_cone(searcher, c, OBJQ_BORESIGHT_CONE, &dot) || dot <= best) continue;
    best = dot;
    if (!objq_LineOfSightObjects(searcher, c)) result = c;
  }
  return {result, range};
}

DCB* objq_NextInCone(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask) {
  return cycle(searcher, side_mask, kind_mask, true);
}

DCB* objq_PrevInCone(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask) {
  return cycle(searcher, side_mask, kind_mask, false);
}

void objq_BuildTargetList(DCB* player, uint8_t side_mask, uint8_t kind_mask) {
  std::memset(&objq_TargetList, 0, sizeof objq_TargetList);
  uint32_t lower_bound = 0;
  // Each pass searches beyond the distance of the last find, which gives ascending order without
  // repeats. Objects at the same distance share one entry: 1000, 1000, 2000 and 3000 ft fill
  // three.
  while (objq_TargetList.count < 4) {
    _OBJQ_RESULT r = objq_NearestVisible(player, side_mask, kind_mask, OBJQ_CONE_RANGE, lower_bound);
    if (!r.object) break;
    objq_TargetList.entries[objq_TargetList.count++] = r.object;
    lower_bound = r.distance;
  }
  objq_State.lower_bound = lower_bound;
  _CLIENT_DCB* p = dcb_Long(player);
  if (p && !p->target) p->target = objq_TargetList.entries[0];
}

int32_t objq_TargetListFind(const DCB* object, int32_t* count) {
  if (count) *count = objq_TargetList.count;
  for (int32_t i = 0; i < objq_TargetList.count && i < 4; ++i) {
    if (!objq_TargetList.entries[i]) return -1;
    if (objq_TargetList.entries[i] == object) return i;
  }
  return -1;
}

void objq_TargetListRemove(const DCB* object) {
  int32_t i = objq_TargetListFind(object, nullptr);
  if (i < 0) return;
  for (; i + 1 < objq_TargetList.count; ++i) objq_TargetList.entries[i] = objq_TargetList.entries[i + 1];
  --objq_TargetList.count;
}

void objq_NextTarget(DCB* player) {
  _CLIENT_DCB* p = dcb_Long(player);
  if (!p) return;
  int32_t count = objq_TargetList.count;
  if (count <= 0) {
    p->target = nullptr;
    return;
  }
  // A target missing from the list has index -1 and so moves to entry 0; the last entry wraps
  // there too, as (2 + 1) % 3 is 0.
  int32_t i = (objq_TargetListFind(p->target, nullptr) + 1) % count;
  p->target = objq_TargetList.entries[i];
}

void objq_PrevTarget(DCB* player) {
  _CLIENT_DCB* p = dcb_Long(player);
  if (!p) return;
  int32_t count = objq_TargetList.count;
  if (count <= 0) {
    p->target = nullptr;
    return;
  }
  int32_t i = objq_TargetListFind(p->target, nullptr) - 1;
  // Both the first entry, at -1, and a missing target, at -2, go to the last entry.
  if (i < 0) i = count - 1;
  p->target = objq_TargetList.entries[i];
}

namespace {

// Keeps index and current in step. Waypoint records are 24 bytes long, so index 4 points 96 bytes
// into the array.
void set_waypoint(_CLIENT_DCB* o, int32_t index) {
  o->waypoints.index = static_cast<uint8_t>(index);
  o->waypoints.current = o->waypoints.array ? o->waypoints.array + index * 24 : nullptr;
}

}  // namespace

void objq_NextWaypoint(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  int32_t index = o->waypoints.index + 1;
  set_waypoint(o, index >= o->waypoints.count ? 0 : index);
}

void objq_PrevWaypoint(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  int32_t index = o->waypoints.index - 1;
  set_waypoint(o, index < 0 ? (o->waypoints.count > 0 ? o->waypoints.count - 1 : 0) : index);
}

void objq_LastButOneWaypoint(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  // Five waypoints give index 3; with one or none the cursor goes to 0.
  int32_t index = o->waypoints.count - 2;
  set_waypoint(o, index < 0 ? 0 : index);
}

void sim_PairListAdd(_PAIR_LIST* list, int32_t key, int32_t value) {
  // A full list drops the new pair without telling the caller.
  if (list->count >= list->capacity) return;
  list->items[list->count++] = {key, value};
}

int32_t sim_PairListRemoveAt(_PAIR_LIST* list, int32_t index) {
  if (index < 0 || index >= list->count) return list->count;
  for (int32_t i = index; i + 1 < list->count; ++i) list->items[i] = list->items[i + 1];
  return --list->count;
}

void sim_PairListRemoveKey(_PAIR_LIST* list, int32_t key) {
  // The index stays put after a removal because the next pair has moved into its place; removing
  // key 1 from 1, 1, 2 would otherwise leave the second 1.
  for (int32_t i = 0; i < list->count;) {
    if (list->items[i].key != key) {
      ++i;
      continue;
    }
    if (i == list->selected) list->selected = -1;
    sim_PairListRemoveAt(list, i);
  }
}
