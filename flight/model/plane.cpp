// Aircraft registries, class selection with its instance, and the dispatchers of the current class's slots.
#include "flight/model/plane.h"

#include <algorithm>
#include <cstring>

#include "flight/model/player.h"
#include "flight/view/fcam_plane.h"
#include "shell/emem.h"
#include "shell/fmat.h"

// Keeps two intrusive doubly linked registries whose links, flag and index live inside the
// records, so a record must outlive its registration. Selecting a class allocates one zeroed
// instance and copies the class record into Plane.current_class. The dispatchers read their slots
// from that copy, while release goes through the class pointer held by the instance. Slots without
// a parameter reach their aircraft through the shared Plane globals, which is why selection fills
// those in before it runs a slot.
_PLAYER_DESCRIPTION PlayerDescription;
_PLANE_GLOBALS Plane;

namespace {

// Appends at the tail of a doubly linked registry; the record is then linked.
template <typename List, typename Record>
void link(List& list, Record* record) {
  // The old tail is read here, before the list's tail moves to the record.
  record->prev = list.tail;
  record->next = nullptr;
  if (list.tail)
    list.tail->next = record;
  else
    list.head = record;
  list.tail = record;
  ++list.count;
  record->flags |= PLANE_LINKED;
}

template <typename List, typename Record>
void unlink(List& list, Record* record) {
  // The caller must have checked PLANE_LINKED: a loose record has null links, so both else
  // branches would run and empty the list's head and tail.
  if (record->prev)
    record->prev->next = record->next;
  else
    list.head = record->next;
  if (record->next)
    record->next->prev = record->prev;
  else
    list.tail = record->prev;
  record->prev = record->next = nullptr;
  --list.count;
  record->flags &= ~PLANE_LINKED;
  record->index = -1;
}

template <typename List>
void renumber(List& list) {
  // Indices follow list order from the head, so removing the middle of three records turns index 2
  // into 1.
  int32_t i = 0;
  for (auto* r = list.head; r; r = r->next) r->index = i++;
}

template <typename List>
auto find(List& list, const char* name) -> decltype(list.head) {
  if (!name) return nullptr;
  for (auto* r = list.head; r; r = r->next)
    if (std::strncmp(r->name, name, PLANE_NAME) == 0 && std::strlen(name) < PLANE_NAME) return r;
  return nullptr;
}

}  // namespace

void plane_RegistryInit() {
  if (Plane.initialised) return;
  // The built-in tables may be null, and each ends at its first null pointer.
  if (Plane.built_in_types)
    for (_PLANE_TYPE* const* t = Plane.built_in_types; *t; ++t) plane_RegisterType(*t);
  if (Plane.built_in_classes)
    for (_PLANE_CLASS* const* c = Plane.built_in_classes; *c; ++c) plane_RegisterClass(*c);
  // With every slot null, the dispatchers do nothing until a class is selected.
  std::memset(&Plane.current_class, 0, sizeof Plane.current_class);
  Plane.initialised = 1;
}

void plane_RegistryShutdown() {
  if (!Plane.initialised) return;
  plane_UnregisterAllTypes();
  // The instance's shutdown and cockpit-free slots run while its class is still registered.
  plane_ReleaseInstance();
  plane_UnregisterAllClasses();
  std::memset(&Plane.current_class, 0, sizeof Plane.current_class);
  Plane.initialised = 0;
}

void plane_RegisterType(_PLANE_TYPE* type) {
  // Linking the tail a second time would make it its own neighbour, and renumbering would then
  // never end.
  if (!type || (type->flags & PLANE_LINKED)) return;
  link(Plane.types, type);
  plane_RenumberTypes();
}

void plane_RegisterClass(_PLANE_CLASS* plane_class) {
  if (!plane_class || (plane_class->flags & PLANE_LINKED)) return;
  link(Plane.classes, plane_class);
  plane_RenumberClasses();
}

void plane_UnregisterType(_PLANE_TYPE* type) {
  if (!type || !(type->flags & PLANE_LINKED)) return;
  unlink(Plane.types, type);
  plane_RenumberTypes();
}

void plane_UnregisterClass(_PLANE_CLASS* plane_class) {
  if (!plane_class || !(plane_class->flags & PLANE_LINKED)) return;
  unlink(Plane.classes, plane_class);
  plane_RenumberClasses();
}

void plane_UnregisterAllTypes() {
  while (Plane.types.head) plane_UnregisterType(Plane.types.head);
}

void plane_UnregisterAllClasses() {
  while (Plane.classes.head) plane_UnregisterClass(Plane.classes.head);
}

void plane_RenumberTypes() { renumber(Plane.types); }
void plane_RenumberClasses() { renumber(Plane.classes); }

_PLANE_TYPE* plane_FindType(const char* name) { return find(Plane.types, name); }
_PLANE_CLASS* plane_FindClass(const char* name) { return find(Plane.classes, name); }

int32_t plane_TypeKindByName(const char* name) {
  const _PLANE_TYPE* type = plane_FindType(name);
  return type ? type->kind : 0;
}

_PLANE* plane_SelectClass(_PLANE_CLASS* plane_class) {
  // Release comes first, so a null class serves as a plain release and reselecting the same class
  // builds a fresh instance.
  plane_ReleaseInstance();
  if (!plane_class) return nullptr;
  // The instance is this build's own record; a class that declares more gets more.
  uint32_t size = std::max<uint32_t>(plane_class->instance_size, sizeof(_PLANE));
  auto* instance = static_cast<_PLANE*>(emem_Alloc("_PLANE", static_cast<int32_t>(size)));
  if (!instance) return nullptr;
  // Clears the whole allocation, so the bytes a class declares beyond _PLANE start at zero too.
  std::memset(instance, 0, size);
  instance->plane_class = plane_class;
  instance->mode_flags = 0;
  instance->spare_word = 0;
  // The zeroed orientation is no rotation, so the frame needs its unit axes set.
  fmat_FrameIdentity(&instance->frame);
  instance->acceleration = {0, 0, 0};
  // Instance and class copy are both in place before init runs, and init runs before the cockpit
  // loads.
  Plane.instance = instance;
  Plane.current_class = *plane_class;
  if (plane_class->slots.init) plane_class->slots.init();
  if (plane_class->slots.cockpit_load) plane_class->slots.cockpit_load();
  return instance;
}

void plane_ReleaseInstance() {
  _PLANE* instance = Plane.instance;
  if (!instance) return;
  // The owner comes from the instance and not from current_class, so the slots that run belong to
  // the class that built it.
  const _PLANE_CLASS* owner = instance->plane_class;
  if (owner && owner->slots.shutdown) owner->slots.shutdown();
  if (owner && owner->slots.cockpit_free) owner->slots.cockpit_free();
  // The slots above still see the instance; the global is cleared before the memory goes.
  Plane.instance = nullptr;
  emem_Free(instance);
}

namespace {
void call(void (*slot)()) {
  if (slot) slot();
}
}  // namespace

void plane_LoadClassModels() { call(Plane.current_class.slots.models); }
void plane_Reset() { call(Plane.current_class.slots.reset); }
void plane_DrawDebugAxes() { call(Plane.current_class.slots.debug_axes); }
void plane_DrawDebugPage() { call(Plane.current_class.slots.debug_page); }
void plane_PoseParts() { call(Plane.current_class.slots.pose_parts); }
void plane_Refuel() { call(Plane.current_class.slots.refuel); }
void plane_Repair() { call(Plane.current_class.slots.repair); }
void plane_DrawFlightData() { call(Plane.current_class.slots.flight_data); }
void plane_ShowAutopilotMode() { call(Plane.current_class.slots.autopilot_text); }
void plane_WeaponSelected() { call(Plane.current_class.slots.weapon_selected); }

void plane_SetCanopy(int32_t open) {
  if (Plane.current_class.slots.set_canopy) Plane.current_class.slots.set_canopy(open);
}

void plane_EnableSightRay() {
  // Cleared first, so a class without the slot leaves the ray disabled.
  Plane.sight_ray_enabled = 0;
  call(Plane.current_class.slots.sight_ray);
}

void plane_Step(const _INPUT_PACKET* input) {
  if (Plane.current_class.slots.flight_step) Plane.current_class.slots.flight_step(input);
  // Read after the flight step, so a hook installed during the step runs in the same tick.
  void (*hook)() = Plane.one_shot_hook;
  if (!hook) return;
  // The hook works on the instance: the player object's frame goes in and comes back.
  fcam_ObjectToPlane(Player.object, Plane.instance);
  hook();
  Plane.one_shot_hook = nullptr;
  fcam_PlaneToObject(Plane.instance, Player.object);
}

namespace {

void build_loadout(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second,
                   bool capture_flag) {
  // Either output may be null. Counts are cleared before the early returns, so an unknown type
  // yields an empty loadout; the array entries themselves stay untouched.
  for (_PLAYER_DESCRIPTION* d : {first, second}) {
    if (!d) continue;
    d->num_ordnance_panels = 0;
    d->num_ordnance_mounts = 0;
  }
  if (!received) return;
  // The seventeenth byte keeps the copy terminated even when the received name fills all 16.
  char name[PLANE_NAME + 1] = {};
  std::memcpy(name, received->plane_class_name, PLANE_NAME);
  const _PLANE_TYPE* type = plane_FindType(name);
  if (!type) return;
  PLANE_LOADOUT_ROUTINE routine = capture_flag ? type->capture_flag : type->deathmatch;
  if (routine) routine(received, first, second);
}

}  // namespace

void acft_BuildDeathmatchLoadout(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first,
                                 _PLAYER_DESCRIPTION* second) {
  build_loadout(received, first, second, false);
}

void acft_BuildCtfLoadout(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first,
                          _PLAYER_DESCRIPTION* second) {
  build_loadout(received, first, second, true);
}
