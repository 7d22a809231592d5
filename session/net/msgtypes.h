// The game wire that server and client share: message types and record sizes, the entries of the object
// and static records, and the event types and sizes of MSG_EVENTDATA.
#pragma once
#include <cstdint>

// Every packet is at most this long (the size of every send and receive buffer).
constexpr uint32_t NET_PACKET_MAX = 16384;

// _MSG_HEADER: u16 msg_type at 0, u16 msg_size at 2 (the whole record, header included).
constexpr uint32_t MSG_HEADER_SIZE = 4;

enum : uint16_t {
  MSG_NULL = 0x0000,
  MSG_CHAT = 0x0001,
  MSG_OBJECTDATA = 0x0002,
  MSG_PLAYERDATA = 0x0003,
  MSG_STARTUPDATA = 0x0004,
  MSG_STATICDATA = 0x0005,
  MSG_EVENTDATA = 0x0006,
  MSG_PLAYERINFO = 0x0007,
  MSG_BULLETFIRED = 0x1001,
  MSG_BULLETHIT = 0x1002,
  MSG_LAUNCHMISSILE = 0x1003,
  MSG_LAUNCHBOMB = 0x1004,
  MSG_JETTISONWEAPON = 0x1005,
  MSG_PLAYERRESET = 0x1006,
  MSG_PLAYERCRASH = 0x1007,
  MSG_ECMDROP = 0x1008,
  MSG_PLAYERTRIG = 0x1009,
  MSG_BULLETHIT_ST = 0x100A,
  MSG_WINGCOMMAND = 0x100B,
  MSG_PLAYERTYPE = 0x100C,
  MSG_MIDAIR = 0x100D,
  MSG_STARTUPCONFIRM = 0x100E,
  MSG_SQUADREQUEST = 0x100F,
  MSG_RESPONSE = 0x1010,
  MSG_SPAWNENEMY = 0x1012,
  MSG_SELFDESTRUCT = 0x1013,
  MSG_STATICCONFIRM = 0x2001,
  MSG_MSGCONFIRM = 0x2002,
  MSG_ENDMARK = 0xffff,
};

// Record sizes (fixed records) and the least size of the variable ones.
enum : uint16_t {
  MSG_PLAYERDATA_SIZE = 64,
  MSG_STATICCONFIRM_SIZE = 6,
  MSG_MSGCONFIRM_BASE = 8,  // plus 4 a serial
  MSG_PLAYERINFO_SIZE = 16,
  MSG_STATICDATA_BASE = 8,   // plus 26 a static
  MSG_EVENTDATA_BASE = 6,    // plus the event records
  MSG_OBJECTDATA_BASE = 18,  // plus 28 an object
  MSG_CHAT_SIZE = 140,
  MSG_BULLETFIRED_SIZE = 46,
  MSG_BULLETHIT_SIZE = 18,
  MSG_LAUNCHMISSILE_SIZE = 52,
  MSG_LAUNCHBOMB_SIZE = 34,
  MSG_JETTISONWEAPON_SIZE = 24,
  MSG_PLAYERRESET_SIZE = 22,
  MSG_PLAYERCRASH_SIZE = 20,
  MSG_ECMDROP_SIZE = 16,
  MSG_PLAYERTRIG_SIZE = 12,
  MSG_BULLETHIT_ST_SIZE = 26,
  MSG_WINGCOMMAND_SIZE = 10,
  MSG_PLAYERTYPE_SIZE = 10,
  MSG_MIDAIR_SIZE = 24,
  MSG_STARTUPCONFIRM_SIZE = 12,
  MSG_SQUADREQUEST_SIZE = 42,
  MSG_RESPONSE_SIZE = 14,
  MSG_SPAWNENEMY_SIZE = 56,
  MSG_SELFDESTRUCT_SIZE = 8,
};

// The entries of the variable records: an object of MSG_OBJECTDATA, a static of MSG_STATICDATA.
constexpr uint16_t MSG_OBJECT_ENTRY_SIZE = 28;
constexpr uint16_t MSG_STATIC_ENTRY_SIZE = 26;

// The event records of MSG_EVENTDATA: u16 type, u16 size (the whole event), u32 serial, then the body.
constexpr uint16_t EVT_HEADER_SIZE = 8;

// Event types the server sends.
enum : uint16_t {
  EVT_HIT = 0x01,
  EVT_AIRKILL = 0x02,
  EVT_GROUNDKILL = 0x03,
  EVT_PLAYERHIT = 0x06,
  EVT_PLAYERKILLED = 0x07,
  EVT_BLAST = 0x08,
  EVT_TEXT = 0x09,
  EVT_BULLET = 0x0A,
  EVT_SCORES = 0x0B,
  EVT_PLAYERINFO = 0x0C,
  EVT_DECOY = 0x0D,
  EVT_MISSILEBURST = 0x0E,
  EVT_WRECK = 0x0F,
  EVT_IMPACT = 0x10,
  EVT_FLAK = 0x11,
  EVT_SAMGONE = 0x12,
  EVT_OBJECTACTIVE = 0x13,
  EVT_ROUNDRESTART = 0x15,
  EVT_TEAMWON = 0x16,
  EVT_ROUNDOVER = 0x17,
  EVT_SQUADRON = 0x18,
  EVT_SQUADJOINED = 0x1B,
  EVT_PLAYERRESET = 0x1D,
  EVT_DYNMODEL = 0x20,
};

// Sizes of the fixed events (header included); a text event is the header, its kind and the text.
enum : uint16_t {
  EVT_GENERAL_SIZE = 24,  // the value at 8 and the position at 12
  EVT_BULLET_SIZE = 46,
  EVT_PLAYERINFO_SIZE = 52,
  EVT_ROUNDRESTART_SIZE = 14,
  EVT_SQUADRON_SIZE = 34,
  EVT_DYNMODEL_SIZE = 48,
};

// The longest reliable record (MSG_CHAT) and the most serials one confirmation carries.
constexpr uint32_t MSG_RELIABLE_MAX = 140;
constexpr int32_t MSG_CONFIRM_MAX = 128;

// The least msg_size a record of the type must have for its fixed fields to be read: the
// fixed size of a fixed record, the header part of a variable one, 4 for types without a layout.
uint16_t netmsg_LayoutSize(uint16_t type);
// True for the types that a receiver applies only in the current round.
bool netmsg_IsRoundOnly(uint16_t type);
