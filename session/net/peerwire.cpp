// The session library: the session wire over the transport, the host's admission and the client's join.
#include "session/net/peerwire.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "platform/plat_net.h"
#include "platform/plat_socket.h"
#include "session/net/net_driver.h"
#include "session/net/wire.h"

namespace {

// The session wire. Datagrams: query and answer. Messages: join, accept, refuse, player, left, game.
enum : uint16_t {
  W_QUERY = 0x5701,
  W_ANSWER = 0x5702,
  W_JOIN = 0x5711,
  W_ACCEPT = 0x5712,
  W_REFUSE = 0x5713,
  W_PLAYER = 0x5714,
  W_LEFT = 0x5715,
  W_GAME = 0x5720,
};
constexpr uint8_t kKind = 1;  // this library's sessions; the other driver's are kind 0
// Each size is the sum of the fields its writer puts: a query is type 2, kind 1, padding 1 and
// application id 16, which makes 20. Receivers compare the whole size, so a changed field must
// change its constant on both ends.
constexpr uint32_t kQuerySize = 20;
constexpr uint32_t kAnswerSize = 192;
constexpr uint32_t kJoinSize = 100;
constexpr uint32_t kAcceptSize = 140;
constexpr uint32_t kRefuseSize = 8;
// Header 4, name 128 and data length 4 make 136, the offset at which host_message picks up the
// player data.
constexpr uint32_t kPlayerSize = 136 + PEERWIRE_PLAYER_DATA;
constexpr uint32_t kGameHeader = 4;
// Connections a host takes: the session's players and room for strays that are closed soon.
constexpr int32_t kHostConnections = 32;
// A connection that has not joined, or joined and made no player, by then is closed; a join not answered fails.
constexpr int64_t kAdmitMs = 10000;
// What waits for GetMessage, and the answers kept between two enumerations.
constexpr size_t kQueueLimit = 1024;
// 8 MiB of payload. push applies it together with the message count, and only to droppable
// messages.
constexpr size_t kQueueBytesLimit = 8u << 20;
constexpr size_t kAnswersLimit = 64;

// A steady clock, so the timeouts do not jump when the system time is set.
int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A peer of the host: connected, joined, then with a player.
enum class Stage { Connected, Joined, Playing, Left };
// One connection as the host sees it. The id is 0 until host_join hands one out, and name and data
// stay empty until the player message arrives.
struct Peer {
  uint32_t connection;
  Stage stage;
  // Restarted when the peer enters Joined or Left; outside Playing, service closes the peer
  // kAdmitMs after this time.
  int64_t since_ms;  // of the connection, or of the join
  uint32_t id;       // the player id given at the join
  char name[128];
  std::vector<uint8_t> data;
};

// The client's join.
enum class Join { None, Connecting, Waiting, Joined, Refused, Failed };

// Sender 0 marks a notice from the library itself; player ids start at 1, so the two can be told
// apart.
struct Message {
  uint32_t sender;
  std::vector<uint8_t> bytes;
};

// All state for both roles. hosting decides whether service hands events to host_event or
// client_event; peers belongs to the host, while join, connection and given_id belong to the
// client. There is no lock, so calls must not overlap between threads.
struct Library {
  int32_t initialised = 0;
  uint32_t address = 0;  // the prepared host, 0 until InitTCPIP
  uint16_t server_port = PEERWIRE_PORT;
  PLAT_NET_HOST host = 0;  // the socket: a host's bound port, or a client's ephemeral one
  bool hosting = false;
  PEERWIRE_SESSION session{};  // the hosted session
  std::vector<Peer> peers;
  uint32_t next_id = 1;
  // This machine's player.
  uint32_t own_id = 0;
  char own_name[128] = {};
  std::vector<uint8_t> own_data;
  uint32_t server_id = 0;
  char server_name[128] = {};
  // The client's join.
  Join join = Join::None;
  uint32_t connection = 0;
  int64_t join_since_ms = 0;
  uint8_t join_instance[16] = {};
  char join_password[64] = {};
  // The id granted by the host. It becomes own_id only once peerwire_CreatePlayer has sent the
  // player.
  uint32_t given_id = 0;
  // Enumeration.
  bool enumerating = false;
  uint8_t enum_application[16] = {};
  std::vector<PEERWIRE_SESSION> answers;
  // GetMessage's stream.
  std::deque<Message> queue;
  // The sum of the payload sizes in queue; whatever adds or removes a message must change both
  // together.
  size_t queue_bytes = 0;
};
Library g_lib;

// Checks fixed text fields from the wire or a caller: without a zero within size bytes, strcmp or
// strcpy would run past the end.
bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// Clearing the target first leaves the text terminated and zero-padded. A longer text is cut at
// size - 1, and null gives an empty one.
void copy_text(char* to, size_t size, const char* from) {
  std::memset(to, 0, size);
  if (!from) return;
  size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
}

// Game messages are droppable and vanish silently once 1024 wait or the bytes would pass the
// limit. Notices go in regardless, so a slow reader does not miss a join or a departure.
void push(uint32_t sender, std::vector<uint8_t> bytes, bool droppable) {
  if (droppable && (g_lib.queue.size() >= kQueueLimit || g_lib.queue_bytes + bytes.size() > kQueueBytesLimit)) return;
  // Counted before the move, which empties bytes.
  g_lib.queue_bytes += bytes.size();
  g_lib.queue.push_back(Message{sender, std::move(bytes)});
}

// Puts type, a zero word and the value into the same stream as the game messages, so the caller
// reads both in order of arrival.
void notice(uint16_t type, uint32_t value) {
  std::vector<uint8_t> bytes(PEERWIRE_NOTICE_SIZE);
  _WIRE_WRITER w;
  wire_WriterInit(&w, bytes.data(), PEERWIRE_NOTICE_SIZE);
  wire_PutU16(&w, type);
  wire_PutU16(&w, 0);
  wire_PutU32(&w, value);
  push(0, std::move(bytes), false);
}

// Sends a session message on the reliable channel.
void send_message(uint32_t connection, const uint8_t* data, uint32_t size) {
  plat_NetSend(connection, PLAT_NET_RELIABLE, data, size);
}

// The code is sent before the close. On the client, client_message turns it into Refused or
// Failed, and client_lost then leaves a Refused join as it is.
void refuse(uint32_t connection, uint32_t code) {
  uint8_t out[kRefuseSize];
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, sizeof out);
  wire_PutU16(&w, W_REFUSE);
  wire_PutU16(&w, 0);
  wire_PutU32(&w, code);
  send_message(connection, out, sizeof out);
  plat_NetDisconnect(connection);
}

// The pointer leads into the vector, so a push_back or erase on peers can invalidate it; do not
// use it after drop_peer.
Peer* peer_of_connection(uint32_t connection) {
  for (Peer& p : g_lib.peers)
    if (p.connection == connection) return &p;
  return nullptr;
}

// Only Playing counts: a peer with an id but no player yet, or whose player has left, is not
// found.
Peer* peer_of_player(uint32_t id) {
  for (Peer& p : g_lib.peers)
    if (p.stage == Stage::Playing && p.id == id) return &p;
  return nullptr;
}

// Only forgets the record, with no notice and no disconnect; an unknown connection does nothing.
void drop_peer(uint32_t connection) {
  for (size_t i = 0; i < g_lib.peers.size(); ++i)
    if (g_lib.peers[i].connection == connection) {
      g_lib.peers.erase(g_lib.peers.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Closes a peer's connection; a player it made leaves.
void close_peer(uint32_t connection) {
  Peer* p = peer_of_connection(connection);
  // The notice comes first because drop_peer destroys the record that holds the id.
  if (p && p->stage == Stage::Playing) notice(PEERWIRE_PLAYER_LEFT, p->id);
  plat_NetDisconnect(connection);
  // With the record gone at once, a later disconnect event finds no peer and gives no second
  // notice.
  drop_peer(connection);
}

// Players in the hosted session: the host's own and every admitted peer.
uint32_t players_in_session() {
  // Joined peers count before they make a player, so a granted place is held for them. With
  // max_players 2, the host's player and one Joined peer already fill the session.
  uint32_t n = g_lib.own_id ? 1 : 0;
  for (const Peer& p : g_lib.peers)
    if (p.stage == Stage::Joined || p.stage == Stage::Playing) ++n;
  return n;
}

// Writes a zero-padded field of fixed width; size must not exceed the 128 bytes of the local
// buffer.
void put_text(_WIRE_WRITER* w, const char* text, uint32_t size) {
  char field[128] = {};
  copy_text(field, size, text);
  wire_PutBytes(w, field, size);
}

// A query answered with the hosted session, when it asks for this kind and application.
void answer_query(const PLAT_NET_EVENT& e) {
  _WIRE_READER r;
  wire_ReaderInit(&r, e.data, e.size);
  // A query of another size, type or kind is dropped without an answer, as is one for another
  // application below.
  if (e.size != kQuerySize || wire_ReadU16(&r) != W_QUERY || wire_ReadU8(&r) != kKind) return;
  wire_Skip(&r, 1);
  uint8_t application[16];
  wire_ReadBytes(&r, application, 16);
  if (std::memcmp(application, g_lib.session.application_id, 16) != 0) return;
  uint8_t out[kAnswerSize];
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, sizeof out);
  wire_PutU16(&w, W_ANSWER);
  wire_PutU8(&w, kKind);
  wire_PutU8(&w, 0);
  wire_PutBytes(&w, g_lib.session.application_id, 16);
  wire_PutBytes(&w, g_lib.session.instance_id, 16);
  // The answer tells only that a password is set; the password itself is not sent.
  wire_PutU32(&w, g_lib.session.password[0] ? PEERWIRE_FLAG_PASSWORD : 0);
  wire_PutU32(&w, g_lib.session.max_players);
  wire_PutU32(&w, players_in_session());
  for (uint32_t u : g_lib.session.user) wire_PutU32(&w, u);
  put_text(&w, g_lib.session.name, 128);
  plat_NetSendDatagram(g_lib.host, e.address, e.port, out, sizeof out);
}

// An answer from the prepared host, kept for the next enumeration's report.
void take_answer(const PLAT_NET_EVENT& e) {
  // Answers count only while enumerating and only from the prepared address, so one that arrives
  // after peerwire_StopEnumSessions is ignored.
  if (!g_lib.enumerating || e.address != g_lib.address || e.size != kAnswerSize) return;
  _WIRE_READER r;
  wire_ReaderInit(&r, e.data, e.size);
  if (wire_ReadU16(&r) != W_ANSWER || wire_ReadU8(&r) != kKind) return;
  wire_Skip(&r, 1);
  PEERWIRE_SESSION s{};
  s.size = sizeof s;
  wire_ReadBytes(&r, s.application_id, 16);
  wire_ReadBytes(&r, s.instance_id, 16);
  s.flags = wire_ReadU32(&r) & PEERWIRE_FLAG_PASSWORD;
  s.max_players = wire_ReadU32(&r);
  s.current_players = wire_ReadU32(&r);
  for (uint32_t& u : s.user) u = wire_ReadU32(&r);
  wire_ReadBytes(&r, s.name, 128);
  if (r.short_read || !terminated(s.name, sizeof s.name)) return;
  if (std::memcmp(s.application_id, g_lib.enum_application, 16) != 0) return;
  // Holds the player limit to the range peerwire_HostSession accepts, so the caller is not shown a
  // session that could not have been hosted.
  if (s.max_players == 0 || s.max_players > PEERWIRE_MAX_PLAYERS || s.current_players > s.max_players) return;
  // The instance id identifies a session: a repeated answer replaces the older one, which keeps
  // the player count current and lists the session once.
  for (PEERWIRE_SESSION& kept : g_lib.answers)
    if (std::memcmp(kept.instance_id, s.instance_id, 16) == 0) {
      kept = s;
      return;
    }
  if (g_lib.answers.size() < kAnswersLimit) g_lib.answers.push_back(s);
}

// A join: the first message of every connection to a host.
void host_join(Peer* p, const PLAT_NET_EVENT& e) {
  _WIRE_READER r;
  wire_ReaderInit(&r, e.data, e.size);
  uint16_t type = wire_ReadU16(&r);
  uint8_t kind = wire_ReadU8(&r);
  wire_Skip(&r, 1);
  uint8_t application[16], instance[16];
  char password[64];
  wire_ReadBytes(&r, application, 16);
  wire_ReadBytes(&r, instance, 16);
  wire_ReadBytes(&r, password, 64);
  // The fields read above must not be used before type and size match. A first message that is not
  // a whole join closes the connection without a refusal.
  if (type != W_JOIN || e.size != kJoinSize) {
    close_peer(p->connection);
    return;
  }
  // The accept has to name server_id, so until the host has called peerwire_CreatePlayer with
  // server set, a join is turned away here.
  if (kind != kKind || std::memcmp(application, g_lib.session.application_id, 16) != 0 ||
      std::memcmp(instance, g_lib.session.instance_id, 16) != 0 || !terminated(password, sizeof password) ||
      !g_lib.server_id) {
    // Copied out because drop_peer erases the record that p points to.
    uint32_t connection = p->connection;
    drop_peer(connection);
    refuse(connection, PEERWIRE_NO_ANSWER);
    return;
  }
  // The password is compared byte for byte; a session without one admits everyone.
  const bool password_ok = !g_lib.session.password[0] || std::strcmp(password, g_lib.session.password) == 0;
  // A wrong password and a full session give the same code. The peer is still Connected and so not
  // counted itself: with max_players 4 it gets in when 3 are counted and is refused when 4 are.
  if (!password_ok || players_in_session() >= g_lib.session.max_players) {
    uint32_t connection = p->connection;
    drop_peer(connection);
    refuse(connection, PEERWIRE_REFUSED);
    return;
  }
  p->stage = Stage::Joined;
  p->since_ms = now_ms();
  // The host's own player and the peers draw from one rising counter, so a departed player's id is
  // not given to the next one.
  p->id = g_lib.next_id++;
  uint8_t out[kAcceptSize];
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, sizeof out);
  wire_PutU16(&w, W_ACCEPT);
  wire_PutU16(&w, 0);
  wire_PutU32(&w, p->id);
  wire_PutU32(&w, g_lib.server_id);
  put_text(&w, g_lib.own_name, 128);
  send_message(p->connection, out, sizeof out);
}

// What a joined peer sends: its player once, then game messages, and its player's departure.
void host_message(Peer* p, const PLAT_NET_EVENT& e) {
  // Until a join is accepted, whatever arrives is read as a join.
  if (p->stage == Stage::Connected) {
    host_join(p, e);
    return;
  }
  _WIRE_READER r;
  wire_ReaderInit(&r, e.data, e.size);
  uint16_t type = wire_ReadU16(&r);
  wire_Skip(&r, 2);
  if (type == W_GAME && p->stage == Stage::Playing) {
    // For a message shorter than the header this wraps, as 2 - 4 gives 4294967294; the test of
    // e.size on the next line rejects it before size matters.
    uint32_t size = e.size - kGameHeader;
    if (e.size < kGameHeader || size > PEERWIRE_MESSAGE_MAX) return;
    // The sender is the id given at the join, not something read from the message, so a peer
    // cannot speak for another player.
    push(p->id, std::vector<uint8_t>(e.data + kGameHeader, e.data + e.size), true);
  } else if (type == W_PLAYER && p->stage == Stage::Joined && e.size == kPlayerSize) {
    char name[128];
    wire_ReadBytes(&r, name, 128);
    uint32_t size = wire_ReadU32(&r);
    if (!terminated(name, sizeof name) || size != PEERWIRE_PLAYER_DATA) {
      close_peer(p->connection);
      return;
    }
    std::memcpy(p->name, name, sizeof name);
    p->data.assign(e.data + 136, e.data + 136 + PEERWIRE_PLAYER_DATA);
    // Name and data are stored before the notice is queued, so peerwire_GetPlayerName can answer
    // for the id the notice carries.
    p->stage = Stage::Playing;
    notice(PEERWIRE_PLAYER_JOINED, p->id);
  } else if (type == W_PLAYER && p->stage == Stage::Joined) {
    // A player message of the wrong size closes the peer at once instead of letting it wait out
    // its admission time.
    close_peer(p->connection);
  } else if (type == W_LEFT && e.size == kGameHeader && p->stage == Stage::Playing) {
    notice(PEERWIRE_PLAYER_LEFT, p->id);
    // The connection stays open without a player until the restarted clock runs out in service.
    // Since the stage is no longer Playing, its end brings no second notice.
    p->stage = Stage::Left;
    p->since_ms = now_ms();
  }
}

void host_event(const PLAT_NET_EVENT& e) {
  switch (e.kind) {
    case PLAT_NET_DATAGRAM: answer_query(e); return;
    case PLAT_NET_CONNECTED:
      // Past the limit no record is made, so later events of this connection find no peer and are
      // ignored.
      if (g_lib.peers.size() >= static_cast<size_t>(kHostConnections)) {
        plat_NetDisconnect(e.connection);
        return;
      }
      g_lib.peers.push_back(Peer{e.connection, Stage::Connected, now_ms(), 0, {}, {}});
      return;
    case PLAT_NET_DISCONNECTED: {
      Peer* p = peer_of_connection(e.connection);
      if (p && p->stage == Stage::Playing) notice(PEERWIRE_PLAYER_LEFT, p->id);
      drop_peer(e.connection);
      return;
    }
    case PLAT_NET_MESSAGE:
      if (Peer* p = peer_of_connection(e.connection)) host_message(p, e);
      return;
  }
}

// The host's connection ended: a session is lost, a join fails.
void client_lost() {
  // Only an established session gives the notice; a join still under way reports its failure
  // through peerwire_JoinSession. Going back to None lets a new join start.
  if (g_lib.join == Join::Joined) {
    notice(PEERWIRE_SERVER_GONE, g_lib.server_id);
    g_lib.join = Join::None;
  } else if (g_lib.join != Join::None && g_lib.join != Join::Refused) {
    // A refusal read before the host's close stays a refusal.
    g_lib.join = Join::Failed;
  }
  g_lib.connection = 0;
}

void client_message(const PLAT_NET_EVENT& e) {
  _WIRE_READER r;
  wire_ReaderInit(&r, e.data, e.size);
  uint16_t type = wire_ReadU16(&r);
  wire_Skip(&r, 2);
  if (g_lib.join == Join::Waiting) {
    if (type == W_ACCEPT && e.size == kAcceptSize) {
      uint32_t id = wire_ReadU32(&r);
      uint32_t server = wire_ReadU32(&r);
      char name[128];
      wire_ReadBytes(&r, name, 128);
      // Zero means no id throughout, and equal ids would make the server look like this player. A
      // bad accept is ignored, so the join keeps Waiting until service fails it.
      if (id == 0 || server == 0 || id == server || !terminated(name, sizeof name)) return;
      g_lib.given_id = id;
      g_lib.server_id = server;
      std::memcpy(g_lib.server_name, name, sizeof name);
      g_lib.join = Join::Joined;
    } else if (type == W_REFUSE && e.size == kRefuseSize) {
      // Any code other than PEERWIRE_REFUSED ends as Failed, such as the PEERWIRE_NO_ANSWER that
      // host_join sends for a wrong instance.
      g_lib.join = wire_ReadU32(&r) == PEERWIRE_REFUSED ? Join::Refused : Join::Failed;
    }
    return;
  }
  if (g_lib.join == Join::Joined && type == W_GAME && e.size >= kGameHeader &&
      e.size - kGameHeader <= PEERWIRE_MESSAGE_MAX)
    push(g_lib.server_id, std::vector<uint8_t>(e.data + kGameHeader, e.data + e.size), true);
}

void client_event(const PLAT_NET_EVENT& e) {
  if (e.kind == PLAT_NET_DATAGRAM) {
    take_answer(e);
    return;
  }
  // Events of a connection given up earlier may still come in on this socket; comparing the number
  // keeps them from disturbing the current join.
  if (e.connection == 0 || e.connection != g_lib.connection) return;
  switch (e.kind) {
    case PLAT_NET_CONNECTED: {
      if (g_lib.join != Join::Connecting) return;
      uint8_t out[kJoinSize];
      _WIRE_WRITER w;
      wire_WriterInit(&w, out, sizeof out);
      wire_PutU16(&w, W_JOIN);
      wire_PutU8(&w, kKind);
      wire_PutU8(&w, 0);
      // The id comes from net_ApplicationId, not from the descriptor of the join, and host_join
      // compares it with the hosted session's.
      wire_PutBytes(&w, net_ApplicationId, 16);
      wire_PutBytes(&w, g_lib.join_instance, 16);
      wire_PutBytes(&w, g_lib.join_password, 64);
      send_message(g_lib.connection, out, sizeof out);
      // The ten seconds for an answer run from here, when the join is sent, not from the start of
      // the connect.
      g_lib.join = Join::Waiting;
      g_lib.join_since_ms = now_ms();
      return;
    }
    case PLAT_NET_DISCONNECTED: client_lost(); return;
    case PLAT_NET_MESSAGE: client_message(e); return;
    case PLAT_NET_DATAGRAM: return;
  }
}

// Takes everything the transport holds, and closes the peers that have overstayed their admission.
void service() {
  // All network events enter through here, and only when a public call runs it, so the caller has
  // to keep polling or joins, notices and timeouts stand still.
  if (!g_lib.host) return;
  PLAT_NET_EVENT e;
  // The cap keeps steady traffic from holding one call forever; what remains waits for the next
  // call.
  for (int32_t i = 0; i < 8192 && plat_NetNextEvent(g_lib.host, &e); ++i) {
    if (g_lib.hosting)
      host_event(e);
    else
      client_event(e);
  }
  int64_t now = now_ms();
  if (g_lib.hosting) {
    // close_peer erases from peers, which would break the loop over them, so the late connections
    // are collected first and closed afterwards.
    std::vector<uint32_t> late;
    for (const Peer& p : g_lib.peers)
      if (p.stage != Stage::Playing && now - p.since_ms >= kAdmitMs) late.push_back(p.connection);
    for (uint32_t c : late) close_peer(c);
  } else if (g_lib.join == Join::Waiting && now - g_lib.join_since_ms >= kAdmitMs) {
    plat_NetDisconnect(g_lib.connection);
    // With connection at 0, a disconnect event that follows is ignored by client_event.
    g_lib.connection = 0;
    g_lib.join = Join::Failed;
  }
}

// The client's socket, opened at the first search or join.
bool client_socket() {
  if (g_lib.host) return true;
  g_lib.host = plat_NetOpenHost(0, 2);
  return g_lib.host != 0;
}

// Closes the socket and resets the session state of both roles. initialised, address and
// server_port stay, so a new search can follow without another peerwire_InitTCPIP.
void leave() {
  if (g_lib.host) plat_NetCloseHost(g_lib.host);
  g_lib.host = 0;
  g_lib.hosting = false;
  g_lib.session = {};
  g_lib.peers.clear();
  g_lib.next_id = 1;
  g_lib.own_id = g_lib.server_id = g_lib.given_id = 0;
  g_lib.own_data.clear();
  std::memset(g_lib.own_name, 0, sizeof g_lib.own_name);
  std::memset(g_lib.server_name, 0, sizeof g_lib.server_name);
  g_lib.join = Join::None;
  g_lib.connection = 0;
  g_lib.enumerating = false;
  g_lib.answers.clear();
  g_lib.queue.clear();
  g_lib.queue_bytes = 0;
}

int32_t send_game(uint32_t connection, const void* data, uint32_t size, int32_t guaranteed) {
  // A null pointer is accepted only with size 0, which sends the bare header.
  if ((!data && size) || size > PEERWIRE_MESSAGE_MAX) return PEERWIRE_FAILED;
  uint8_t out[kGameHeader + PEERWIRE_MESSAGE_MAX];
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, sizeof out);
  wire_PutU16(&w, W_GAME);
  wire_PutU16(&w, 0);
  if (size) wire_PutBytes(&w, data, size);
  int32_t result = plat_NetSend(connection, guaranteed ? PLAT_NET_RELIABLE : PLAT_NET_UNRELIABLE, out, w.at);
  if (result == PLAT_NET_SENT) return PEERWIRE_OK;
  return result == PLAT_NET_BUSY ? PEERWIRE_BUSY : PEERWIRE_FAILED;
}

}  // namespace

int32_t peerwire_Init() {
  if (!plat_NetStart()) return PEERWIRE_FAILED;
  // A repeated call leaves a running session alone; only the first one resets the state.
  if (!g_lib.initialised) g_lib = Library{};
  g_lib.initialised = 1;
  return PEERWIRE_OK;
}

int32_t peerwire_Close() {
  // leave must come first, because the assignment after it would lose the handle of an open
  // socket. Address and port are forgotten too, so peerwire_Init and peerwire_InitTCPIP are needed
  // again.
  leave();
  g_lib = Library{};
  return PEERWIRE_OK;
}

int32_t peerwire_InitTCPIP(const char* address) {
  if (!g_lib.initialised || !address) return PEERWIRE_FAILED;
  char text[256];
  // Requires the terminator within 256 bytes, so the strcpy below fits.
  if (!terminated(address, sizeof text)) return PEERWIRE_FAILED;
  std::strcpy(text, address);
  uint16_t port = 0;
  // Splits at the last colon: "game:5000" gives the host game and port 5000, while "game:",
  // "game:50x" and "game:70000" fail.
  if (char* colon = std::strrchr(text, ':')) {
    char* end = nullptr;
    long value = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1 || *end || value < 1 || value > 65535) return PEERWIRE_FAILED;
    port = static_cast<uint16_t>(value);
    *colon = 0;
  }
  // The loopback address is the default, so an empty host, as in ":5000", means this machine.
  uint32_t resolved = 0x7f000001u;
  if (text[0] && !plat_SocketResolve(text, &resolved)) return PEERWIRE_FAILED;
  // Stored only after everything has parsed and resolved, so a failed call keeps the old target.
  // Text without a port keeps the earlier port.
  g_lib.address = resolved;
  if (port) g_lib.server_port = port;
  return PEERWIRE_OK;
}

int32_t peerwire_EnumSessions(const PEERWIRE_SESSION* descriptor, uint32_t, PEERWIRE_ENUM_CALLBACK callback,
                              void* context, uint32_t) {
  if (!g_lib.initialised || !descriptor || !g_lib.address || !client_socket()) return PEERWIRE_FAILED;
  // Answers kept for another application would be wrong in this report, so a change of application
  // discards them.
  if (!g_lib.enumerating || std::memcmp(g_lib.enum_application, descriptor->application_id, 16) != 0)
    g_lib.answers.clear();
  std::memcpy(g_lib.enum_application, descriptor->application_id, 16);
  g_lib.enumerating = true;
  uint8_t out[kQuerySize];
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, sizeof out);
  wire_PutU16(&w, W_QUERY);
  wire_PutU8(&w, kKind);
  wire_PutU8(&w, 0);
  wire_PutBytes(&w, descriptor->application_id, 16);
  // The reply to this query has seldom arrived when service runs just below, so a call mostly
  // reports what earlier queries brought in; the caller repeats it until the session shows.
  bool sent = plat_NetSendDatagram(g_lib.host, g_lib.address, g_lib.server_port, out, sizeof out);
  service();
  std::vector<PEERWIRE_SESSION> answered;
  // Swapped out first, so each kept answer is reported once and a callback may itself call
  // peerwire_EnumSessions or peerwire_StopEnumSessions without changing the list being walked.
  answered.swap(g_lib.answers);
  if (callback)
    for (const PEERWIRE_SESSION& s : answered) callback(&s, context);
  return sent ? PEERWIRE_OK : PEERWIRE_FAILED;
}

int32_t peerwire_StopEnumSessions() {
  g_lib.enumerating = false;
  g_lib.answers.clear();
  return PEERWIRE_OK;
}

// Meant to be called again while it returns PEERWIRE_PENDING: the first call connects, and later
// ones with the same instance and password only run service and report the state.
int32_t peerwire_JoinSession(const PEERWIRE_SESSION* descriptor) {
  if (!g_lib.initialised || !descriptor || descriptor->size != sizeof(PEERWIRE_SESSION) || g_lib.hosting ||
      !g_lib.address || !terminated(descriptor->password, sizeof descriptor->password))
    return PEERWIRE_FAILED;
  bool same = std::memcmp(g_lib.join_instance, descriptor->instance_id, 16) == 0 &&
              std::strcmp(g_lib.join_password, descriptor->password) == 0;
  // Another instance or password abandons the join under way, and the block below starts a new
  // one.
  if (g_lib.join != Join::None && !same) peerwire_CancelJoin();
  if (g_lib.join == Join::None) {
    if (!client_socket()) return PEERWIRE_FAILED;
    std::memcpy(g_lib.join_instance, descriptor->instance_id, 16);
    copy_text(g_lib.join_password, sizeof g_lib.join_password, descriptor->password);
    g_lib.connection = plat_NetConnect(g_lib.host, g_lib.address, g_lib.server_port);
    if (!g_lib.connection) return PEERWIRE_NO_ANSWER;
    g_lib.join = Join::Connecting;
  }
  service();
  switch (g_lib.join) {
    case Join::Joined: return PEERWIRE_OK;
    case Join::Refused:
    case Join::Failed: {
      // Worked out before peerwire_CancelJoin sets join back to None; that reset lets the next
      // call try afresh.
      int32_t result = g_lib.join == Join::Refused ? PEERWIRE_REFUSED : PEERWIRE_NO_ANSWER;
      peerwire_CancelJoin();
      return result;
    }
    default: return PEERWIRE_PENDING;
  }
}

int32_t peerwire_HostSession(const PEERWIRE_SESSION* descriptor) {
  if (!g_lib.initialised || !descriptor || descriptor->size != sizeof(PEERWIRE_SESSION) || g_lib.hosting ||
      g_lib.join != Join::None)
    return PEERWIRE_FAILED;
  if (!terminated(descriptor->name, sizeof descriptor->name) ||
      !terminated(descriptor->password, sizeof descriptor->password) || descriptor->max_players == 0 ||
      descriptor->max_players > PEERWIRE_MAX_PLAYERS)
    return PEERWIRE_FAILED;
  // The socket a search opened gives way to the server's.
  if (g_lib.host) plat_NetCloseHost(g_lib.host);
  g_lib.host = 0;
  g_lib.enumerating = false;
  g_lib.answers.clear();
  PLAT_NET_HOST host = plat_NetOpenHost(g_lib.server_port, kHostConnections);
  // hosting is still false and no socket is left here, so a later search or join opens its own.
  if (!host) return PEERWIRE_NO_ANSWER;
  g_lib.host = host;
  g_lib.hosting = true;
  // The descriptor is copied, but its instance id is replaced below and its player count is not
  // used: answers take theirs from players_in_session.
  g_lib.session = *descriptor;
  g_lib.session.current_players = 0;
  std::random_device random;
  // Sixteen random bytes make each hosting a new instance, so a join that carries the id of an
  // earlier session is turned away by host_join.
  for (uint8_t& b : g_lib.session.instance_id) b = static_cast<uint8_t>(random());
  g_lib.next_id = 1;
  return PEERWIRE_OK;
}

int32_t peerwire_CloseSession() {
  if (!g_lib.initialised) return PEERWIRE_FAILED;
  uint32_t address = g_lib.address;
  uint16_t port = g_lib.server_port;
  leave();
  g_lib.address = address;
  g_lib.server_port = port;
  return PEERWIRE_OK;
}

int32_t peerwire_CreatePlayer(uint32_t* id, const PEERWIRE_PLAYER* player, int32_t server) {
  if (!g_lib.initialised || !id || !player || !terminated(player->name, sizeof player->name) || g_lib.own_id)
    return PEERWIRE_FAILED;
  if (player->size != PEERWIRE_PLAYER_DATA || !player->data) return PEERWIRE_FAILED;
  // Runs before the join state is tested, so a loss that has already arrived is noticed here.
  service();
  if (g_lib.hosting) {
    g_lib.own_id = g_lib.next_id++;
    if (server) g_lib.server_id = g_lib.own_id;
  } else {
    if (g_lib.join != Join::Joined) return PEERWIRE_FAILED;
    uint8_t out[kPlayerSize];
    _WIRE_WRITER w;
    wire_WriterInit(&w, out, sizeof out);
    wire_PutU16(&w, W_PLAYER);
    wire_PutU16(&w, 0);
    put_text(&w, player->name, 128);
    wire_PutU32(&w, player->size);
    wire_PutBytes(&w, player->data, player->size);
    // own_id is set only after the send succeeds, so a failed call can simply be repeated.
    if (plat_NetSend(g_lib.connection, PLAT_NET_RELIABLE, out, sizeof out) != PLAT_NET_SENT) return PEERWIRE_FAILED;
    g_lib.own_id = g_lib.given_id;
  }
  copy_text(g_lib.own_name, sizeof g_lib.own_name, player->name);
  const auto* data = static_cast<const uint8_t*>(player->data);
  g_lib.own_data.assign(data, data + player->size);
  *id = g_lib.own_id;
  return PEERWIRE_OK;
}

int32_t peerwire_DestroyPlayer(uint32_t id) {
  if (!g_lib.initialised || !g_lib.own_id || id != g_lib.own_id) return PEERWIRE_FAILED;
  if (!g_lib.hosting && g_lib.join == Join::Joined) {
    uint8_t out[kGameHeader];
    _WIRE_WRITER w;
    wire_WriterInit(&w, out, sizeof out);
    wire_PutU16(&w, W_LEFT);
    wire_PutU16(&w, 0);
    send_message(g_lib.connection, out, sizeof out);
  }
  // Without a server player host_join turns new peers away and peerwire_GetServerId fails; peers
  // already admitted stay connected.
  if (g_lib.hosting && g_lib.server_id == g_lib.own_id) g_lib.server_id = 0;
  g_lib.own_id = 0;
  g_lib.own_data.clear();
  return PEERWIRE_OK;
}

// On entry size holds the buffer's capacity, on success the message's length. PEERWIRE_FAILED is
// also the plain result of an empty stream.
int32_t peerwire_GetMessage(void* buffer, uint32_t* size, uint32_t* sender) {
  if (!g_lib.initialised || !buffer || !size || !sender) return PEERWIRE_FAILED;
  service();
  while (!g_lib.queue.empty()) {
    Message m = std::move(g_lib.queue.front());
    g_lib.queue.pop_front();
    g_lib.queue_bytes -= m.bytes.size();
    // A message longer than the caller's buffer is dropped.
    if (m.bytes.size() > *size) continue;
    if (!m.bytes.empty()) std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    *size = static_cast<uint32_t>(m.bytes.size());
    *sender = m.sender;
    return PEERWIRE_OK;
  }
  return PEERWIRE_FAILED;
}

int32_t peerwire_SendToServer(const void* data, uint32_t size, int32_t guaranteed) {
  if (!g_lib.initialised || g_lib.hosting || g_lib.join != Join::Joined) return PEERWIRE_FAILED;
  int32_t result = send_game(g_lib.connection, data, size, guaranteed);
  service();
  return result;
}

int32_t peerwire_SendToClient(const void* data, uint32_t size, uint32_t player, int32_t guaranteed) {
  if (!g_lib.initialised || !g_lib.hosting) return PEERWIRE_FAILED;
  Peer* p = peer_of_player(player);
  if (!p) return PEERWIRE_FAILED;
  int32_t result = send_game(p->connection, data, size, guaranteed);
  // service may erase the peer, so p must not be used after this call.
  service();
  return result;
}

int32_t peerwire_GetPlayerName(uint32_t player, PEERWIRE_PLAYER* descriptor) {
  if (!g_lib.initialised || !descriptor || player == 0) return PEERWIRE_FAILED;
  *descriptor = PEERWIRE_PLAYER{};
  if (player == g_lib.own_id) {
    std::memcpy(descriptor->name, g_lib.own_name, sizeof descriptor->name);
    // The pointer leads into the library's own storage, here and for a peer below; copy the data
    // before a call that can change or remove the player.
    descriptor->data = g_lib.own_data.data();
    descriptor->size = static_cast<uint32_t>(g_lib.own_data.size());
    return PEERWIRE_OK;
  }
  // A client learns only the server's name from the accept, so no data is given, and ids of other
  // clients fail.
  if (!g_lib.hosting && g_lib.join == Join::Joined && player == g_lib.server_id) {
    std::memcpy(descriptor->name, g_lib.server_name, sizeof descriptor->name);
    return PEERWIRE_OK;
  }
  if (Peer* p = g_lib.hosting ? peer_of_player(player) : nullptr) {
    std::memcpy(descriptor->name, p->name, sizeof descriptor->name);
    descriptor->data = p->data.data();
    descriptor->size = static_cast<uint32_t>(p->data.size());
    return PEERWIRE_OK;
  }
  return PEERWIRE_FAILED;
}

int32_t peerwire_GetServerId(uint32_t* id) {
  if (!g_lib.initialised || !id || !g_lib.server_id) return PEERWIRE_FAILED;
  *id = g_lib.server_id;
  return PEERWIRE_OK;
}

int32_t peerwire_CancelJoin() {
  // A completed join is not undone here; peerwire_CloseSession does that.
  if (g_lib.hosting || g_lib.join == Join::Joined || g_lib.join == Join::None) return PEERWIRE_OK;
  if (g_lib.connection) plat_NetDisconnect(g_lib.connection);
  g_lib.connection = 0;
  g_lib.join = Join::None;
  std::memset(g_lib.join_instance, 0, sizeof g_lib.join_instance);
  std::memset(g_lib.join_password, 0, sizeof g_lib.join_password);
  return PEERWIRE_OK;
}

// The first argument is ignored. The port counts for the next query, connect or
// peerwire_HostSession; a socket already bound keeps its own.
int32_t peerwire_SetPorts(uint32_t, uint32_t server) {
  if (!g_lib.initialised || server == 0 || server > 65535) return PEERWIRE_FAILED;
  g_lib.server_port = static_cast<uint16_t>(server);
  return PEERWIRE_OK;
}

// The argument has no effect; the result only tells whether the library is initialised.
int32_t peerwire_SetDynamicPortUsage(int32_t) { return g_lib.initialised ? PEERWIRE_OK : PEERWIRE_FAILED; }

// For a client this is the port the system picked; 0 means no socket is open.
int32_t peerwire_GetRecvPort(uint32_t) { return g_lib.host ? plat_NetHostPort(g_lib.host) : 0; }
