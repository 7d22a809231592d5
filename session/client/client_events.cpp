// The server's events on the client: the round-only ones that change the world and the ones of any round.
#include <cstring>

#include "cockpit/overlay/ovl.h"
#include "cockpit/ovl_msg.h"
#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/msgtypes.h"
#include "shell/bytes.h"
#include "shell/rnd.h"
#include "shell/session_flags.h"
#include "sound/snd_bank.h"
#include "sound/snd_request.h"
#include "world/dcb.h"
#include "world/level.h"

namespace {

// Entries of the level's effect models.
enum : int32_t { kFxFlak = 5, kFxSmallBlast = 6, kFxExplosion = 7, kFxDebris = 11, kFxSplash = 17 };

// The event's general fields: the value at 8 and the position at 12 (zeros past its end).
struct General {
  uint32_t value;
  _FIX_VECTOR position;
};
General general(const _CLIENT_EVENT* e) {
  _WIRE_READER r = e->body;
  General g{};
  g.value = wire_ReadU32(&r);
  g.position.x = wire_ReadI32(&r);
  g.position.y = wire_ReadI32(&r);
  g.position.z = wire_ReadI32(&r);
  return g;
}

// A value of the event at an offset within its record (0 past its end).
uint16_t u16_at(const _CLIENT_EVENT* e, uint32_t offset) {
  // Offsets count from the record's start and the whole value must fit: a u16 at 8 needs a length
  // of at least 10.
  if (offset + 2 > e->length) return 0;
  return bytes_U16(e->body.data + offset);
}
uint32_t u32_at(const _CLIENT_EVENT* e, uint32_t offset) {
  if (offset + 4 > e->length) return 0;
  return bytes_U32(e->body.data + offset);
}
// A text at an offset that must end within the record; null otherwise.
const char* text_at(const _CLIENT_EVENT* e, uint32_t offset, uint32_t field) {
  if (offset >= e->length) return nullptr;
  uint32_t room = e->length - offset;
  // A field of 0 means the text may run to the record's end. With a field of 22 at offset 12, a
  // record of 20 bytes still leaves only 8 to search.
  if (field && field < room) room = field;
  const char* text = reinterpret_cast<const char*>(e->body.data + offset);
  // The text is not copied: the pointer leads into the event's data and is good only as long as
  // that is.
  return std::memchr(text, 0, room) ? text : nullptr;
}

int32_t class_sound_set() { return Plane.current_class.sound_sets[0]; }

// A sound placed at the position from the camera, or played plain (all its fields 0) without one.
void play(int32_t a, int32_t b, int32_t c, const _FIX_VECTOR* position) {
  _SOUND_REQUEST request{};
  if (position) dcb_SetSoundPosition(position, &request);
  request.keys[0] = static_cast<uint16_t>(a);
  request.keys[1] = static_cast<uint16_t>(b);
  request.keys[2] = static_cast<uint16_t>(c);
  snd_PlayTrigger(&request, &snd_GameBank);
}

DCB* effect(const _FIX_VECTOR* position, int32_t which) {
  return dcb_SpawnEffect(position, Level.effect_models[which].slot);
}

// The static object standing exactly at the position: the client's own statics, or in host mode the server's.
DCB* static_at(const _FIX_VECTOR* p, bool x_and_z_only) {
  auto same = [&](const DCB* s) {
    // Exact equality with no tolerance: a position one unit off finds nothing. A null entry never
    // matches.
    return s && s->position.x == p->x && s->position.z == p->z && (x_and_z_only || s->position.y == p->y);
  };
  const _DCB_POOL& pool = dcb_ClientWorld.pools[DCB_POOL_STATIC];
  // The client's pool alone is searched when it exists, and a miss there answers null; the level's
  // list is read only when there is no pool.
  if (pool.elements) {
    for (int32_t i = 0; i < pool.count; ++i) {
      DCB* s = reinterpret_cast<DCB*>(pool.elements + i * pool.element_size);
      if (s->pool_mark && same(s)) return s;
    }
    return nullptr;
  }
  for (int32_t i = 0; i < Level.static_count && i < LEVEL_STATICS_MAX; ++i)
    if (same(Level.static_list[i])) return Level.static_list[i];
  return nullptr;
}

void drop_from(_LEVEL_KIND_LIST* list, const DCB* object) {
  for (int32_t i = 0; i < list->count; ++i)
    if (list->items[i] == object) {
      // The last item fills the gap, so the order is not kept: removing A from A, B, C leaves C,
      // B. An object not in the list changes nothing.
      list->items[i] = list->items[--list->count];
      return;
    }
}

void kill_replica(uint32_t id, DCB* blast) {
  if (!id) return;
  _CLIENT_DCB* r = client_FindReplica(id);
  if (!r) return;
  // Zeroed before the removal, while the replica can still be reached.
  r->hit_points = 0;
  client_RemoveReplica(r, blast);
}

}  // namespace

void client_DispatchRoundEvent(const _CLIENT_EVENT* e) {
  // Decoded once for all types; the value's meaning depends on the type: a replica's id, a weapon
  // type, a count of pairs, a model slot or a winner.
  General g = general(e);
  _CLIENT_DCB* player = Player.object ? dcb_Long(Player.object) : nullptr;
  switch (e->type) {
    case EVT_HIT: {
      if (_CLIENT_DCB* r = client_FindReplica(g.value)) client_RemoveReplica(r, nullptr);
      int32_t pieces = rnd_Range(1, 4);
      for (int32_t i = 0; i < pieces; ++i) effect(&g.position, kFxDebris);
      break;
    }
    case EVT_AIRKILL:
    case EVT_GROUNDKILL: {
      play(class_sound_set(), 2, 0, &g.position);
      DCB* blast = effect(&g.position, kFxSmallBlast);
      kill_replica(g.value, blast);
      break;
    }
    case EVT_PLAYERHIT: {
      // Signed, so that a value such as 0xFFFFFFFF becomes -1 and fails the range check instead of
      // being used as a type.
      int32_t type = static_cast<int32_t>(g.value);
      // The type's launch sound and its guided shake wait for the weapon types; the damage is the aircraft's.
      if (type >= 0 && type < PLANE_WEAPON_TYPES) player_RandomDamage(type);
      break;
    }
    case EVT_PLAYERKILLED:
      if (!player) break;
      player->hit_points = 0;
      // An ejected player's aircraft explodes at once. Otherwise the value chooses the end: 0
      // hands the aircraft to the dive, anything else to the spin-in with its 200 frames.
      if (Player.ejected) {
        player_Explode();
      } else if (g.value == 0) {
        player->think = player_ThinkDive;
        if (view_Slots[VIEW_KIND_FLY_BY]) view_SetRequestedSlot(view_Slots[VIEW_KIND_FLY_BY]);
      } else {
        player->think = player_ThinkSpinIn;
        Player.spin_in_frames = 200;
        if (Plane.instance) Plane.instance->mode_flags &= ~3u;
      }
      break;
    case EVT_BLAST:
      play(0x11, 5, 7, &g.position);
      effect(&g.position, kFxExplosion);
      break;
    case EVT_SCORES: {
      // At most 8 pairs, and no more than the record holds.
      uint32_t count = g.value;
      // Pairs start at 12 and take 4 bytes: a length of 28 leaves room for 4. The length is tested
      // first because the unsigned subtraction would wrap for a record shorter than 12.
      uint32_t room = e->length >= 12 ? (e->length - 12) / 4 : 0;
      if (count > 8) count = 8;
      if (count > room) count = room;
      for (uint32_t i = 0; i < count; ++i) {
        client_State.ranking[i][0] = u16_at(e, 12 + 4 * i);
        client_State.ranking[i][1] = u16_at(e, 14 + 4 * i);
      }
      // The trimmed count is kept, not the one sent, so it covers just the entries filled above.
      client_State.ranking_count = static_cast<int32_t>(count);
      break;
    }
    case EVT_MISSILEBURST:
      play(2, 5, 7, &g.position);
      effect(&g.position, kFxExplosion);
      break;
    case EVT_WRECK: {
      DCB* s = static_at(&g.position, false);
      // The slot comes from the event and indexes Level.model_slots, so it is bounded before
      // anything is changed.
      if (!s || g.value >= LEVEL_MODEL_SLOTS) break;
      s->model_slot = static_cast<uint16_t>(g.value);
      s->model = Level.model_slots[g.value];
      // The wreck keeps its place in the world but leaves the three target lists, and the player's
      // lock on it is cleared below, so it is no longer offered as a target.
      drop_from(&Level.bomb_target_list, s);
      drop_from(&Level.wild_weasel_list, s);
      drop_from(&Level.lased_target_list, s);
      if (player && player->target == s) player->target = nullptr;
      break;
    }
    case EVT_IMPACT:
      play(0x10, 5, 7, &g.position);
      effect(&g.position, kFxExplosion);
      break;
    case EVT_FLAK:
      // The burst's pitch is drawn, but placing the sound at the burst sets its pitch to 1.0.
      rnd_Range(0, 0x7fff);
      play(7, 2, 0, &g.position);
      effect(&g.position, kFxFlak);
      break;
    case EVT_SAMGONE:
      for (int32_t i = 0; i < Level.sam_list.count; ++i) {
        DCB* s = Level.sam_list.items[i];
        // Matched on x and z alone. The entry is set to null rather than removed, so count and the
        // other indices stay and whoever walks the list must test for null, as this loop does.
        if (s && s->position.x == g.position.x && s->position.z == g.position.z) Level.sam_list.items[i] = nullptr;
      }
      break;
    case EVT_OBJECTACTIVE:
      if (DCB* s = static_at(&g.position, false)) {
        // The sense is inverted: a value of 0 sets the bit and any other value clears it.
        if (g.value == 0)
          s->list_bits |= 0x02;
        else
          s->list_bits &= static_cast<uint8_t>(~0x02);
      }
      break;
    case EVT_TEAMWON:
      client_State.winning_team = static_cast<int32_t>(g.value);
      ovl_ShowPage(10);
      if (player) player_CrashQuiet();
      break;
    case EVT_ROUNDOVER:
      client_State.round_winner = static_cast<int32_t>(g.value);
      ovl_ShowPage(11);
      if (player) player_CrashQuiet();
      break;
    case EVT_PLAYERRESET:
      if (_CLIENT_DCB* r = client_FindReplica(g.value)) r->hit_points = 1;
      break;
    default: break;
  }
}

void client_DispatchEvent(const _CLIENT_EVENT* e) {
  switch (e->type) {
    case EVT_TEXT: {
      const char* text = text_at(e, 10, 0);
      // A text without its terminator drops the whole event, so its sound is not played either.
      if (!text) break;
      msg_Post(text);
      uint16_t kind = u16_at(e, 8);
      if (kind == 1) {
        play(3, 6, 0, nullptr);  // a plain request: its volume is 0
      } else if ((kind == 2 || kind == 3) && class_sound_set()) {
        play(class_sound_set(), kind == 2 ? 7 : 8, 0xb, nullptr);
      }
      break;
    }
    case EVT_PLAYERINFO: {
      uint16_t index = u16_at(e, 8);
      // The length of 52 is the 10 bytes before the names plus the 42 copied, so the copy stays
      // within the record; the index is bounded by the table. A server leaves the table untouched.
      if (session_IsServer || index >= CLIENT_PLAYER_NAMES || e->length < 52) break;
      std::memcpy(client_PlayerNames[index], e->body.data + 10, 42);
      // Terminators are forced at 21 and 37, so texts beginning before those places end there even
      // if the record held no zeros.
      client_PlayerNames[index][21] = 0;
      client_PlayerNames[index][37] = 0;
      break;
    }
    case EVT_ROUNDRESTART: {
      if (e->length < 14) break;
      // Stored before the response below is queued, since that response reports the new round. The
      // length check above covers these 4 bytes at 10.
      Client.round = static_cast<int32_t>(u32_at(e, 10));
      if (u16_at(e, 8) == 1) {
        session_SetExitRequest(3);
        client_QueueResponse(3, static_cast<uint32_t>(Client.round));
      } else {
        session_SetExitRequest(4);
      }
      Client.static_pending = 0;
      break;
    }
    case EVT_SQUADRON: {
      const char* name = text_at(e, 12, 22);
      uint16_t index = u16_at(e, 8);
      // A missing name or a nonzero result ends the event here, so no response is queued even if
      // the record asks for one.
      if (!name || ovl_SquadronSet(index, name) != 0) break;
      if (u16_at(e, 10)) client_QueueResponse(2, index);
      break;
    }
    case EVT_SQUADJOINED: client_State.squadron = static_cast<int32_t>(u32_at(e, 8)); break;
    case EVT_DYNMODEL: {
      if (u32_at(e, 8) != 0) break;
      uint32_t slot = u32_at(e, 12);
      // The 16 bytes include the terminator, so a name has at most 15 characters.
      const char* name = text_at(e, 16, 16);
      // Slot and name both come from the record: the slot must lie in the dynamic range and the
      // name must be plain before either reaches the loader.
      if (!name || slot < STARTUP_DYNAMIC_FIRST || slot >= STARTUP_DYNAMIC_FIRST + STARTUP_DYNAMIC_MAX ||
          !startup_IsPlainName(name))
        break;
      level_LoadDynamicModel(static_cast<int32_t>(slot), name);
      break;
    }
    default: break;
  }
}
