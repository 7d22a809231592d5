// The client's packet: player data, static confirmation, reliable records, confirmations, end mark.
#include "flight/model/player.h"
#include "session/client.h"
#include "session/net.h"
#include "session/net/net_loop.h"
#include "shell/session_flags.h"
#include "world/dcb.h"

namespace {

// The angle predicted send_shift - 1 ticks ahead, as its top 16 bits (receivers use the top 9).
int16_t predicted_angle(int32_t angle, int32_t rate, int32_t shift) {
  uint32_t ahead = static_cast<uint32_t>(rate) << (shift > 0 ? shift - 1 : 0);
  return static_cast<int16_t>(static_cast<int32_t>(static_cast<uint32_t>(angle) + ahead) >> 16);
}

int32_t predicted(int32_t position, int32_t displacement, int32_t shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(position) + (static_cast<uint32_t>(displacement) << shift));
}

}  // namespace

void client_WritePlayerData(_WIRE_WRITER* w) {
  const _CLIENT_DCB* o = Player.object ? dcb_Long(Player.object) : nullptr;
  _CLIENT_DCB none{};
  if (!o) o = &none;
  int32_t shift = Client.send_shift > 0 && Client.send_shift < 16 ? Client.send_shift : 0;
  wire_PutU16(w, MSG_PLAYERDATA);
  wire_PutU16(w, MSG_PLAYERDATA_SIZE);
  wire_PutI32(w, predicted(o->position.x, o->displacement.x, shift));
  wire_PutI32(w, predicted(o->position.y, o->displacement.y, shift));
  wire_PutI32(w, predicted(o->position.z, o->displacement.z, shift));
  // The object's pitch rate stands for the flight model's until the flight model keeps its own.
  wire_PutI16(w, predicted_angle(o->attitude.yaw, o->rates.yaw, shift));
  wire_PutI16(w, predicted_angle(o->attitude.pitch, o->rates.pitch, shift));
  wire_PutI16(w, predicted_angle(o->attitude.roll, o->rates.roll, shift));
  wire_PutU16(w, Client.player_id);
  wire_PutU8(w, static_cast<uint8_t>(o->flags & 0x03));
  wire_PutU8(w, 0);  // no sight point is sent
  wire_PutU8(w, 0);  // reserved
  wire_PutU8(w, o->weapon_mode);
  wire_PutU8(w, o->kind_flags);
  wire_PutU8(w, 0);  // reserved
  wire_PutU32(w, Client.frame);
  wire_PutU32(w, o->target ? o->target->serial : 0);
  wire_PutU32(w, static_cast<uint32_t>(o->size_factor));
  wire_PutU32(w, static_cast<uint32_t>(Client.round));
  wire_PutI16(w, static_cast<int16_t>(Client.camera.x >> 16));
  wire_PutI16(w, static_cast<int16_t>(Client.camera.y >> 16));
  wire_PutI16(w, static_cast<int16_t>(Client.camera.z >> 16));
  wire_PutZeros(w, 12);  // the sight point, not valid
}

uint32_t client_SendPacket() {
  if (!Client.send_buffer) return 0;
  _WIRE_WRITER w;
  wire_WriterInit(&w, Client.send_buffer, NET_PACKET_MAX);
  client_WritePlayerData(&w);
  if (Client.static_pending) {
    wire_PutU16(&w, MSG_STATICCONFIRM);
    wire_PutU16(&w, MSG_STATICCONFIRM_SIZE);
    wire_PutU16(&w, Client.static_stamp);
    Client.static_pending = 0;
  }
  client_WritePendingRecords(&w);
  client_WriteMsgConfirm(&w);
  wire_PutU16(&w, MSG_ENDMARK);
  wire_PutU16(&w, 0);
  if (session_IsLocal)
    net_LoopClientEnd.send_to_server(Client.send_buffer, w.at);
  else
    net_SendToServer(Client.send_buffer, w.at);
  return w.at;
}
