// The ordnance manager's records: creation and destruction of the manager, its panels, model cache and mounts,
// the panel order and the renumbering that keeps every id a list position.
#include "combat/stores/ord.h"

#include <cstring>
#include <vector>

#include "combat/weapons/weap_types.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/estr.h"
#include "shell/mem.h"
#include "world/pak.h"

namespace {

// The current manager; replaced by ord_CreateManager, gone with ord_DestroyManager. Each manager made gets the
// next serial (kept for the whole run), so that its maker can tell it from a later one at the same address.
_ORDNANCE_MANAGER* g_current = nullptr;
// The serial is raised before it is stored, so the first manager gets 1; create_manager in the
// hooks can thus use 0 for no manager yet.
uint32_t g_serial = 0, g_current_serial = 0;

int32_t now() { return static_cast<int32_t>(app_TickCount.load()); }

// Has to follow every change to a list: after the third of four entries is removed the ids read 0,
// 1, 3 and become 0, 1, 2.
template <class Node>
void renumber(ELIST<Node>& list) {
  int32_t id = 0;
  for (Node* n = list.head; n; n = n->next) n->id = id++;
}

// The panel's chain is a second list through the mounts, apart from the manager's. Linking adds
// the mount's rounds to the panel, whose count is thus its internal count plus those of its
// mounts.
void link_to_panel(_ORDNANCE_PANEL* panel, _ORDNANCE_MOUNT* m) {
  m->panel = panel;
  m->panel_previous = panel->mount_tail;
  m->panel_next = nullptr;
  if (panel->mount_tail)
    panel->mount_tail->panel_next = m;
  else
    panel->mount_head = m;
  panel->mount_tail = m;
  panel->mount_count++;
  panel->count += m->count;
}

void unlink_from_panel(_ORDNANCE_MOUNT* m) {
  _ORDNANCE_PANEL* panel = m->panel;
  // Racks and mounts made while their type had no panel are in no chain.
  if (!panel) return;
  if (m->panel_previous)
    m->panel_previous->panel_next = m->panel_next;
  else
    panel->mount_head = m->panel_next;
  if (m->panel_next)
    m->panel_next->panel_previous = m->panel_previous;
  else
    panel->mount_tail = m->panel_previous;
  panel->mount_count--;
  // Takes off the mount's count as it stands now, so a change to a linked mount's count has to be
  // made in the panel's count too.
  panel->count -= m->count;
  m->panel = nullptr;
  m->panel_previous = m->panel_next = nullptr;
}

// Unlinks and frees a mount without renumbering the rest.
void free_mount(_ORDNANCE_MOUNT* m) {
  // Both lists are left while the record still exists. The clone belongs to the mount and goes
  // with it; the pak is shared and stays.
  unlink_from_panel(m);
  elist_Unlink(m->manager->mounts, m);
  if (m->store_model) mem_Free(m->store_model);
  emem_Free(m);
}

// Panels compare by category first, type index second.
bool greater(const _ORDNANCE_PANEL* a, const _ORDNANCE_PANEL* b) {
  int32_t ca = weap_Category(a->weapon_type), cb = weap_Category(b->weapon_type);
  if (ca != cb) return ca > cb;
  return a->weapon_type > b->weapon_type;
}

}  // namespace

_ORDNANCE_MANAGER* ord_Current() { return g_current; }

uint32_t ord_CurrentSerial() { return g_current_serial; }

// Drops the pointer without freeing anything, unlike ord_DestroyManager; a later ord_CreateManager
// then finds no manager to destroy.
void ord_ForgetRunState() { g_current = nullptr; }

_ORDNANCE_MANAGER* ord_CreateManager() {
  ord_DestroyManager();
  auto* m = static_cast<_ORDNANCE_MANAGER*>(emem_Alloc("_ORDNANCE_MANAGER", sizeof(_ORDNANCE_MANAGER)));
  if (!m) return nullptr;
  *m = _ORDNANCE_MANAGER{};
  g_current = m;
  g_current_serial = ++g_serial;
  return m;
}

// Mounts go first, because freeing one still writes to its panel and to the manager's list. The
// paks' loaded models are not released here; a caller that wants their pool memory back calls
// ord_ReleaseModelMemory beforehand.
void ord_DestroyManager() {
  _ORDNANCE_MANAGER* m = g_current;
  if (!m) return;
  while (m->mounts.head) free_mount(m->mounts.head);
  while (_ORDNANCE_PANEL* p = elist_PopHead(m->panels)) emem_Free(p);
  while (_ORDNANCE_PAK* k = elist_PopHead(m->paks)) emem_Free(k);
  emem_Free(m);
  g_current = nullptr;
  g_current_serial = 0;
}

_ORDNANCE_PANEL* ord_PanelByType(int32_t type) {
  // Type -1 marks a mount without a weapon, so it matches no panel.
  if (!g_current || type == -1) return nullptr;
  for (_ORDNANCE_PANEL* p = g_current->panels.head; p; p = p->next)
    if (p->weapon_type == type) return p;
  return nullptr;
}

_ORDNANCE_PANEL* ord_SetPanel(int32_t type, int32_t count, int32_t initial, int32_t refire) {
  if (!g_current) return nullptr;
  // A -1 takes the type's default; for an unknown type it stays -1.
  if (const _WEAPON_TYPE* t = weap_Type(type)) {
    if (count == -1) count = t->default_count;
    if (initial == -1) initial = t->default_initial_count;
    if (refire == -1) refire = t->refire_interval;
  }
  if (_ORDNANCE_PANEL* p = ord_PanelByType(type)) {
    // Resets the internal rounds and adds the linked mounts again: an internal count of 10 with
    // two mounts of 2 gives 14.
    p->count = p->internal_count = count;
    p->initial_internal_count = initial;
    p->refire_interval = refire;
    for (_ORDNANCE_MOUNT* m = p->mount_head; m; m = m->panel_next) p->count += m->count;
    return p;
  }
  auto* p = static_cast<_ORDNANCE_PANEL*>(emem_Alloc("_ORDNANCE_PANEL", sizeof(_ORDNANCE_PANEL)));
  if (!p) return nullptr;
  *p = _ORDNANCE_PANEL{};
  p->manager = g_current;
  p->id = -1;
  p->weapon_type = type;
  p->count = p->internal_count = count;
  p->initial_internal_count = initial;
  p->refire_interval = refire;
  p->last_release = now();
  elist_Append(g_current->panels, p);
  renumber(g_current->panels);
  return p;
}

void ord_DestroyPanel(_ORDNANCE_PANEL* panel) {
  if (!panel || !panel->manager) return;
  _ORDNANCE_MANAGER* m = panel->manager;
  while (panel->mount_head) free_mount(panel->mount_head);
  // The mounts are renumbered once after the loop. The manager was saved above because the panel
  // is freed before its list is renumbered.
  renumber(m->mounts);
  elist_Unlink(m->panels, panel);
  emem_Free(panel);
  renumber(m->panels);
}

// Leaves the panels in ascending order: category/type pairs 2/5, 1/9, 1/3 become 1/3, 1/9, 2/5.
// The ids change with the order, so an id kept from before may name another panel.
void ord_SortPanels() {
  if (!g_current) return;
  ELIST<_ORDNANCE_PANEL>& list = g_current->panels;
  std::vector<_ORDNANCE_PANEL*> order;
  order.reserve(static_cast<size_t>(list.count));
  for (_ORDNANCE_PANEL* p = list.head; p; p = p->next) order.push_back(p);
  // A selection sort from the head: each later panel that does not compare greater is swapped into the position.
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (!greater(order[j], order[i])) std::swap(order[i], order[j]);
  // The list can be emptied here because the vector already holds every panel; appending then
  // rebuilds the links.
  list = {};
  for (_ORDNANCE_PANEL* p : order) elist_Append(list, p);
  renumber(list);
}

_ORDNANCE_PAK* ord_FindPak(const char* name) {
  if (!g_current || !name) return nullptr;
  for (_ORDNANCE_PAK* k = g_current->paks.head; k; k = k->next)
    if (estr_EqualNoCase(k->name, name)) return k;
  return nullptr;
}

// Loads each model file once per manager: a name already in the list, whatever its case, returns
// the existing pak.
_ORDNANCE_PAK* ord_LoadPak(const char* name) {
  if (!g_current || !name || !name[0]) return nullptr;
  if (_ORDNANCE_PAK* found = ord_FindPak(name)) return found;
  const size_t length = std::strlen(name);
  // The name is stored in the same block behind the record, so freeing the pak frees it too.
  auto* k = static_cast<_ORDNANCE_PAK*>(
      emem_Alloc("_ORDNANCE_PAK", static_cast<int32_t>(sizeof(_ORDNANCE_PAK) + length + 1)));
  if (!k) return nullptr;
  k->manager = g_current;
  std::memcpy(k->name_text, name, length + 1);
  k->name = k->name_text;
  elist_Append(g_current->paks, k);
  renumber(g_current->paks);
  // The aircraft's palette file and palette, when its model is loaded.
  const char* palette_file = level_PlayersPlane ? Plane.current_class.paks[PLANE_PAK_MODEL] : nullptr;
  PALREF* palette = level_PlayersPlane ? level_PlayersPlane->palette : nullptr;
  // The two markers bracket whatever the load takes from the pool, so the model can later be
  // released as one range. This works only if the three calls stay in this order.
  k->front_marker = mem_Alloc(0, 4, 0, "ORDNANCE_PAK ANCHOR FRONT");
  k->model = pak_LoadFile(name, palette_file, palette);
  k->back_marker = mem_Alloc(0, 4, 0, "ORDNANCE_PAK ANCHOR BACK");
  if (!k->model || !k->front_marker || !k->back_marker) {
    // Nothing of a failed load stays in the pool.
    if (k->front_marker && k->back_marker)
      mem_ReleaseRange(k->front_marker, k->back_marker);
    else if (k->front_marker)
      mem_ReleaseFrom(k->front_marker);
    // The pak joined the list before the load, so it has to be unlinked again as well as freed.
    ord_DestroyPak(k);
    return nullptr;
  }
  return k;
}

// Removes every mount that uses the pak too, which also lowers their panels' counts. It frees the
// record but not the model's pool range.
void ord_DestroyPak(_ORDNANCE_PAK* pak) {
  if (!pak || !pak->manager) return;
  _ORDNANCE_MANAGER* m = pak->manager;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount;) {
    // Read before the mount may be freed.
    _ORDNANCE_MOUNT* next = mount->next;
    if (mount->pak == pak) free_mount(mount);
    mount = next;
  }
  renumber(m->mounts);
  elist_Unlink(m->paks, pak);
  emem_Free(pak);
  renumber(m->paks);
}

// Gives back the pool memory but keeps the mount and pak records. The pointers are cleared so that
// a later free_mount or a second call does not release the same memory twice.
void ord_ReleaseModelMemory() {
  if (!g_current) return;
  for (_ORDNANCE_MOUNT* m = g_current->mounts.head; m; m = m->next) {
    if (m->store_model) mem_Free(m->store_model);
    m->store_model = nullptr;
  }
  for (_ORDNANCE_PAK* k = g_current->paks.head; k; k = k->next) {
    if (k->front_marker && k->back_marker) mem_ReleaseRange(k->front_marker, k->back_marker);
    k->front_marker = k->back_marker = nullptr;
    k->model = nullptr;
  }
}

_ORDNANCE_MOUNT* ord_CreateMount(int32_t station, const char* model_file, int32_t type, int32_t count,
                                 int32_t initial_count, float fuel, float initial_fuel, float weight, int32_t flag) {
  if (!g_current) return nullptr;
  // An unknown type becomes -1, so the mount is made but joins no panel.
  if (!weap_Type(type)) type = -1;
  flag = flag < 0 ? 0 : (flag > 1 ? 1 : flag);
  auto* m = static_cast<_ORDNANCE_MOUNT*>(emem_Alloc("_ORDNANCE_MOUNT", sizeof(_ORDNANCE_MOUNT)));
  if (!m) return nullptr;
  *m = _ORDNANCE_MOUNT{};
  m->manager = g_current;
  if (model_file && model_file[0]) {
    m->pak = ord_LoadPak(model_file);
    // Each mount gets its own clone, while the pak keeps the source model. If the pak fails to
    // load, the mount is still made, without a model.
    if (m->pak) m->store_model = pak_CloneModel(m->pak->model);
  }
  m->station = station;
  m->weapon_type = type;
  m->count = count;
  m->initial_count = initial_count;
  m->fuel = fuel;
  m->initial_fuel = initial_fuel;
  m->weight = weight;
  m->flag = flag;
  m->id = -1;
  m->release_time = now();
  elist_Append(g_current->mounts, m);
  // Comes after the count is set, since linking adds that count to the panel.
  if (_ORDNANCE_PANEL* panel = ord_PanelByType(type)) link_to_panel(panel, m);
  renumber(g_current->mounts);
  return m;
}

_ORDNANCE_MOUNT* ord_CreateRackMount(int32_t station, const char* model_file, float weight) {
  return ord_CreateMount(station, model_file, -1, 1, 1, 0, 0, weight, 0);
}

_ORDNANCE_MOUNT* ord_CreateWeaponMount(int32_t station, int32_t type, int32_t count, int32_t flag) {
  const _WEAPON_TYPE* t = weap_Type(type);
  // An unknown type still yields a mount on the station, empty and without a model.
  if (!t) return ord_CreateMount(station, nullptr, -1, 0, 0, 0, 0, 0, 0);
  return ord_CreateMount(station, t->mount_model, type, count, count, t->fuel, t->fuel, t->weight, flag);
}

void ord_DestroyMount(_ORDNANCE_MOUNT* mount) {
  if (!mount || !mount->manager) return;
  _ORDNANCE_MANAGER* m = mount->manager;
  free_mount(mount);
  renumber(m->mounts);
}

void ord_SetMountFlags(int32_t value) {
  if (!g_current) return;
  // Clamped to 0 or 1, as in ord_CreateMount: -5 becomes 0 and 7 becomes 1.
  value = value < 0 ? 0 : (value > 1 ? 1 : value);
  for (_ORDNANCE_MOUNT* m = g_current->mounts.head; m; m = m->next) m->flag = value;
}
