// The routines of the play layer that the object code calls, and the hit record every damage
// source fills: filled in by start-up (a null slot does nothing).
#pragma once
#include <cstdint>

struct DCB;

// The hit record that every damage source fills before calling a victim's damage routine.
struct _HIT_RECORD {
  DCB* attacker;   // the launcher of the ordnance, or null
  int32_t damage;  // before scaling, at least 0
  uint8_t kind;
  int32_t scale;  // 16.16
  int32_t hit_value;
  uint32_t serial;
};
extern _HIT_RECORD weap_HitRecord;

// The mission events {0, id, code} of the object code go through frame_Hooks.post_mission_event.
struct _DCB_HOOKS {
  // Queues a general event for the server's players: addressing bits (1 range-limited), type, value, position
  // (three words, or null), range and resend count.
  void (*queue_server_event)(uint32_t addressing, int32_t type, uint32_t value, const int32_t* position, uint32_t range,
                             int32_t resend);
  // Queues a text line for the server's players (at most 127 characters are sent).
  void (*queue_server_text)(const char* text);
  // Counts a destroyed object in the mission statistics and its group's alive count.
  void (*count_unit_loss)(DCB* object);
  // The destroyed-object hook of the game rules in force.
  void (*object_destroyed)(DCB* object);
  // The damage routine of the client's static objects: the hit goes to the server instead of
  // being applied here. Null: the client's statics take no damage routine.
  void (*client_static_hit)(DCB* object);
  // The view shown watches the object: it watches the replacement, or without one the default
  // view is selected again. Null: views keep the object.
  void (*replace_viewed)(DCB* object, DCB* replacement);
  // The cockpit cursor step (at most once a tick), run before every polygon list of an
  // object is drawn. Null: nothing.
  void (*cursor_update)();
};
extern _DCB_HOOKS dcb_Hooks;
