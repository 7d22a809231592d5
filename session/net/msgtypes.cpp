// Game packet message types: the layout size and round rule of each type.
#include "session/net/msgtypes.h"

namespace {

// Answers, from one constant table, how large a message type's layout is and whether it is bound
// to a round. Both queries share a linear search by type and supply their own answer when it finds
// no row. The table is read-only, so calls depend on nothing but the type passed in.
struct TypeRow {
  uint16_t type;
  uint16_t layout;
  bool round_only;
};

// One row per type that travels; MSG_STARTUPDATA's sections are checked by its own reader.
constexpr TypeRow kTypes[] = {
    {MSG_CHAT, MSG_CHAT_SIZE, false},
    {MSG_OBJECTDATA, MSG_OBJECTDATA_BASE, true},
    {MSG_PLAYERDATA, MSG_PLAYERDATA_SIZE, false},
    {MSG_STARTUPDATA, MSG_HEADER_SIZE, false},
    {MSG_STATICDATA, MSG_STATICDATA_BASE, true},
    {MSG_EVENTDATA, MSG_EVENTDATA_BASE, false},
    {MSG_PLAYERINFO, MSG_PLAYERINFO_SIZE, false},
    {MSG_BULLETFIRED, MSG_BULLETFIRED_SIZE, true},
    {MSG_BULLETHIT, MSG_BULLETHIT_SIZE, true},
    {MSG_LAUNCHMISSILE, MSG_LAUNCHMISSILE_SIZE, true},
    {MSG_LAUNCHBOMB, MSG_LAUNCHBOMB_SIZE, true},
    {MSG_JETTISONWEAPON, MSG_JETTISONWEAPON_SIZE, true},
    {MSG_PLAYERRESET, MSG_PLAYERRESET_SIZE, true},
    {MSG_PLAYERCRASH, MSG_PLAYERCRASH_SIZE, true},
    {MSG_ECMDROP, MSG_ECMDROP_SIZE, true},
    {MSG_PLAYERTRIG, MSG_PLAYERTRIG_SIZE, true},
    {MSG_BULLETHIT_ST, MSG_BULLETHIT_ST_SIZE, true},
    {MSG_WINGCOMMAND, MSG_WINGCOMMAND_SIZE, true},
    {MSG_PLAYERTYPE, MSG_PLAYERTYPE_SIZE, true},
    {MSG_MIDAIR, MSG_MIDAIR_SIZE, true},
    {MSG_STARTUPCONFIRM, MSG_STARTUPCONFIRM_SIZE, false},
    {MSG_SQUADREQUEST, MSG_SQUADREQUEST_SIZE, false},
    {MSG_RESPONSE, MSG_RESPONSE_SIZE, false},
    {MSG_SPAWNENEMY, MSG_SPAWNENEMY_SIZE, true},
    {MSG_SELFDESTRUCT, MSG_SELFDESTRUCT_SIZE, true},
    {MSG_STATICCONFIRM, MSG_STATICCONFIRM_SIZE, true},
    {MSG_MSGCONFIRM, MSG_MSGCONFIRM_BASE, false},
};

const TypeRow* find(uint16_t type) {
  // The first match wins, so a second row for the same type would never be reached.
  for (const TypeRow& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace

uint16_t netmsg_LayoutSize(uint16_t type) {
  const TypeRow* row = find(type);
  // An unlisted type gets the bare header size, the same answer as MSG_STARTUPDATA, so the result
  // alone cannot show whether a type is known.
  return row ? row->layout : MSG_HEADER_SIZE;
}

bool netmsg_IsRoundOnly(uint16_t type) {
  const TypeRow* row = find(type);
  // The null test comes first because an unlisted type has no row to read; it counts as not
  // round-only, like MSG_CHAT, while MSG_BULLETHIT gives true.
  return row && row->round_only;
}
