// The game's network transport over UDP: hosts, connections with ids, two channels and raw datagrams.
#include "platform/plat_net.h"

#include <enet/enet.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_socket.h"

namespace {

// A datagram of the transport's own begins with these bytes; everything else is the connections' protocol.
constexpr uint8_t kDatagramMark[4] = {'Z', 'P', 'H', 0xd7};
// Events a host keeps for its caller before it drops arriving messages and datagrams.
constexpr size_t kEventLimit = 4096;
// 4194304 bytes, counting only the events' data and not the Event objects themselves.
constexpr size_t kEventBytesLimit = 4u << 20;
// Bytes a peer may have waiting in reassembly.
constexpr size_t kWaitingLimit = 256u << 10;
// Hosts open at once.
constexpr int32_t kHosts = 32;

// One entry of a host's queue. Addresses and ports are in host byte order; a datagram has
// connection 0, and connect and disconnect events carry no data.
struct Event {
  PLAT_NET_EVENT_KIND kind;
  uint32_t connection;
  int32_t channel;
  uint32_t address;
  uint16_t port;
  std::vector<uint8_t> data;
};

// One slot of the host table. The slot is free while enet is null, and assigning a fresh Host
// empties it together with any events not yet read.
struct Host {
  ENetHost* enet = nullptr;
  std::deque<Event> events;
  // The sum of the data sizes in events: queue_event adds to it and plat_NetNextEvent subtracts,
  // so both must change along with the queue.
  size_t event_bytes = 0;
  Event current;  // the event last handed out, whose bytes the caller reads
  uint64_t sent_bytes = 0, received_bytes = 0, sent_datagrams = 0, received_datagrams = 0;
};

// What the transport knows of one peer, found by id. The same id is stored in the ENet peer's data
// field, so map entry and field must be set and cleared together; forget_peer does the clearing.
struct Connection {
  int32_t host;  // index into the hosts
  ENetPeer* peer;
  uint32_t queued;  // bytes of this connection's packets that ENet still holds
  bool connected;
  bool closing;      // disconnected by this side: its end reports nothing
  uint32_t started;  // ENet's clock when the connect began
};

// The whole state of the transport. It has no lock, so calls that touch it must not overlap
// between threads. Connection ids come from one counter and are shared by all the hosts.
struct Transport {
  int32_t started = 0;  // 0 not tried, 1 running, -1 could not start
  Host hosts[kHosts];
  std::unordered_map<uint32_t, Connection> connections;
  uint32_t next_id = 1;
};
Transport g_net;
// Follows the number of occupied slots, and is atomic so that it can be read without looking at
// the host table.
std::atomic<int32_t> g_open_hosts{0};
uint32_t g_hosts_opened = 0;

// Handles are slot numbers plus one, which leaves 0 free to mean no host: handle 1 is slot 0 and
// handle 32 is slot 31. A slot that is closed and opened again gives the same handle.
Host* host_of(PLAT_NET_HOST handle) {
  if (handle < 1 || handle > kHosts) return nullptr;
  Host* h = &g_net.hosts[handle - 1];
  return h->enet ? h : nullptr;
}

// ENet hands the intercept callback only its own host pointer, so the slot is found by comparing
// pointers.
int32_t index_of(ENetHost* enet) {
  for (int32_t i = 0; i < kHosts; ++i)
    if (g_net.hosts[i].enet == enet) return i;
  return -1;
}

bool loopback(uint32_t address) { return (address >> 24) == 127; }

bool loopback_only() {
  const char* only = std::getenv("ZPH_NET_LOOPBACK_ONLY");
  return only && std::strcmp(only, "1") == 0;
}

// The port a test maps a fixed port to, for binds and loopback destinations.
uint16_t mapped_port(uint16_t port) { return port ? plat_MappedPort(port) : port; }

// A destination as ENet takes it, or false when the loopback-only rule refuses it.
bool destination(uint32_t address, uint16_t port, ENetAddress* out) {
  // Zero is refused for either part, as neither names a place to send to.
  if (address == 0 || port == 0) return false;
  if (loopback_only() && !loopback(address)) return false;
  // ENet keeps the address in network byte order but the port in host order, so only the address
  // is swapped.
  out->host = ENET_HOST_TO_NET_32(address);
  out->port = loopback(address) ? mapped_port(port) : port;
  return true;
}

uint32_t host_order(const ENetAddress& a) { return ENET_NET_TO_HOST_32(a.host); }

bool queue_event(Host* h, Event e, bool droppable) {
  // Only messages and datagrams are droppable. Connects and disconnects are queued even past the
  // limits, so that the caller's view of which connections exist stays right. With 4194000 bytes
  // waiting, a message of 400 would pass 4194304 and is dropped.
  if (droppable && (h->events.size() >= kEventLimit || h->event_bytes + e.data.size() > kEventBytesLimit)) return false;
  h->event_bytes += e.data.size();
  h->events.push_back(std::move(e));
  return true;
}

// ENet frees a packet of ours once it is delivered or dropped: its bytes no longer wait.
void packet_freed(ENetPacket* packet) {
  // plat_NetSend put the connection id here, not a pointer to the Connection, because a packet can
  // outlive its connection; the lookup then finds nothing and the count is skipped.
  auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(packet->userData));
  auto it = g_net.connections.find(id);
  if (it == g_net.connections.end()) return;
  uint32_t size = static_cast<uint32_t>(packet->dataLength);
  it->second.queued = it->second.queued > size ? it->second.queued - size : 0;
}

// Datagrams that carry the transport's mark are taken here, before the connections' protocol sees them.
int ENET_CALLBACK intercept(ENetHost* enet, ENetEvent*) {
  // Answering 0 leaves the datagram to ENet, and 1 tells ENet that it has been dealt with. Once
  // the mark matches, the answer is 1 even when the datagram is dropped below.
  if (enet->receivedDataLength < sizeof kDatagramMark ||
      std::memcmp(enet->receivedData, kDatagramMark, sizeof kDatagramMark) != 0)
    return 0;
  int32_t index = index_of(enet);
  if (index < 0) return 1;
  Host* h = &g_net.hosts[index];
  h->received_datagrams++;
  size_t size = enet->receivedDataLength - sizeof kDatagramMark;
  if (size > PLAT_NET_DATAGRAM_MAX) return 1;
  if (loopback_only() && !loopback(host_order(enet->receivedAddress))) return 1;
  Event e{PLAT_NET_DATAGRAM, 0, 0, host_order(enet->receivedAddress), enet->receivedAddress.port, {}};
  e.data.assign(enet->receivedData + sizeof kDatagramMark, enet->receivedData + sizeof kDatagramMark + size);
  queue_event(h, std::move(e), true);
  return 1;
}

// Erases the connection and clears the peer's id. ENet reuses its peers, and an id left behind
// would make a later arriving connection look like one begun here.
void forget_peer(ENetPeer* peer) {
  auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
  g_net.connections.erase(id);
  peer->data = nullptr;
}

// One ENet event turned into the host's own.
void take(int32_t index, ENetEvent& ev) {
  Host* h = &g_net.hosts[index];

  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      ENetPeer* peer = ev.peer;
      uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
      // plat_NetConnect stores an id in the peers it starts, so a peer without one was begun by
      // the other side.
      if (id == 0) {
        // An arriving connection: refused outside the loopback under the loopback-only rule.
        if (loopback_only() && !loopback(host_order(peer->address))) {
          enet_peer_disconnect_now(peer, 0);
          return;
        }
        id = g_net.next_id++;
        // Id 0 means no connection, so the counter goes from 4294967295 back to 1.
        if (g_net.next_id == 0) g_net.next_id = 1;
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        g_net.connections[id] = Connection{index, peer, 0, true, false, enet_time_get()};
      } else {
        auto it = g_net.connections.find(id);
        if (it == g_net.connections.end()) return;
        it->second.connected = true;
      }
      // Replaces the limit set for the connect attempt with the one for silence on a live
      // connection.
      enet_peer_timeout(peer, 0, PLAT_NET_SILENCE_MS, PLAT_NET_SILENCE_MS);
      queue_event(h, Event{PLAT_NET_CONNECTED, id, 0, host_order(peer->address), peer->address.port, {}}, false);
      return;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      ENetPeer* peer = ev.peer;
      uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
      auto it = g_net.connections.find(id);
      // Also the way out for a refused arrival: it never got an id, and 0 is not in the map.
      if (it == g_net.connections.end()) return;
      bool report = !it->second.closing;
      forget_peer(peer);
      if (report)
        queue_event(h, Event{PLAT_NET_DISCONNECTED, id, 0, host_order(peer->address), peer->address.port, {}}, false);
      return;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      ENetPacket* packet = ev.packet;
      uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
      auto it = g_net.connections.find(id);
      // A connection being closed by this side delivers nothing more, though its packets may still
      // arrive.
      if (it != g_net.connections.end() && !it->second.closing && packet->dataLength <= PLAT_NET_MESSAGE_MAX) {
        Event e{PLAT_NET_MESSAGE, id, ev.channelID, host_order(ev.peer->address), ev.peer->address.port, {}};
        e.data.assign(packet->data, packet->data + packet->dataLength);
        queue_event(h, std::move(e), true);
      }
      // ENet gives the packet to the receiver of the event, so it is destroyed whether or not its
      // bytes were copied into an event.
      enet_packet_destroy(packet);
      return;
    }
    case ENET_EVENT_TYPE_NONE: return;
  }
}

// A connection silent past the limit, or a connect unanswered past its own, is lost at once: ENet's own time-out
// waits for its next resend, which backs off.
// Milliseconds from one of ENet's clock readings to a later one (0 when the first is the later).
uint32_t elapsed(uint32_t now, uint32_t then) { return now - then >= 86400000u ? 0 : now - then; }

void check_silence(int32_t index) {
  Host* h = &g_net.hosts[index];
  uint32_t now = enet_time_get();
  // Lost ids are gathered first, because forget_peer erases from the map and would invalidate the
  // loop's iterator.
  std::vector<uint32_t> lost;
  for (auto& [id, c] : g_net.connections) {
    if (c.host != index) continue;
    // A live connection is measured from the last thing received, an unanswered one from the
    // moment its connect began; the measure that does not apply is 0 and cannot trigger.
    uint32_t quiet = c.connected ? elapsed(now, c.peer->lastReceiveTime) : 0;
    uint32_t waiting = c.connected ? 0 : elapsed(now, c.started);
    if (quiet > PLAT_NET_SILENCE_MS || waiting > PLAT_NET_CONNECT_MS) lost.push_back(id);
  }
  for (uint32_t id : lost) {
    // A copy, since forget_peer destroys the map entry while closing is still needed below.
    Connection c = g_net.connections[id];
    ENetPeer* peer = c.peer;
    forget_peer(peer);
    enet_peer_reset(peer);
    if (!c.closing)
      queue_event(h, Event{PLAT_NET_DISCONNECTED, id, 0, host_order(peer->address), peer->address.port, {}}, false);
  }
}

void service(int32_t index) {
  Host* h = &g_net.hosts[index];
  ENetEvent ev;
  // Bounded: a flood can keep a socket readable for ever.
  for (int32_t i = 0; i < 4096 && h->enet; ++i) {
    // A time-out of 0 makes ENet send and receive what it can and return without waiting.
    int got = enet_host_service(h->enet, &ev, 0);
    if (got <= 0) break;
    take(index, ev);
  }
  if (h->enet) check_silence(index);
}

void close_host(int32_t index) {
  Host* h = &g_net.hosts[index];
  if (!h->enet) return;
  for (size_t i = 0; i < h->enet->peerCount; ++i) {
    ENetPeer* peer = &h->enet->peers[i];
    if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
    // Tells the other side at once and drops the peer without waiting for an answer. The caller
    // gets no disconnect events for a host it closes.
    enet_peer_disconnect_now(peer, 0);
  }
  enet_host_flush(h->enet);
  // The map entries go before the host does, because enet_host_destroy frees the peers they point
  // to.
  for (size_t i = 0; i < h->enet->peerCount; ++i)
    if (h->enet->peers[i].data) forget_peer(&h->enet->peers[i]);
  enet_host_destroy(h->enet);
  *h = Host{};
  g_open_hosts.fetch_sub(1);
}

Connection* connection_of(uint32_t id) {
  auto it = g_net.connections.find(id);
  return it == g_net.connections.end() ? nullptr : &it->second;
}

}  // namespace

// Start-up is tried once: a failure is remembered as -1 and later calls answer false without
// trying again. plat_NetOpenHost refuses to work until this has succeeded.
bool plat_NetStart() {
  if (g_net.started == 0) {
    ENetCallbacks callbacks{};
    callbacks.malloc = std::malloc;
    callbacks.free = std::free;
    callbacks.no_memory = std::abort;
    g_net.started = enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0 ? 1 : -1;
  }
  return g_net.started == 1;
}

// Closes the hosts but leaves ENet running and started at 1, so new hosts can be opened without
// another start.
void plat_NetStop() {
  for (int32_t i = 0; i < kHosts; ++i) close_host(i);
}

PLAT_NET_HOST plat_NetOpenHost(uint16_t port, int32_t connections) {
  if (g_net.started != 1 || connections < 1 || connections > 256) return 0;
  int32_t index = -1;
  for (int32_t i = 0; i < kHosts && index < 0; ++i)
    if (!g_net.hosts[i].enet) index = i;
  if (index < 0) return 0;
  ENetAddress address{};
  address.host = loopback_only() ? ENET_HOST_TO_NET_32(0x7f000001u) : ENET_HOST_ANY;
  // Port 0 passes through unmapped and lets the system pick a free port, which plat_NetHostPort
  // then reports.
  address.port = mapped_port(port);
  // Two channels, matching the count asked for in plat_NetConnect; the zeros set no bandwidth
  // limit in either direction.
  ENetHost* enet = enet_host_create(&address, static_cast<size_t>(connections), 2, 0, 0);
  if (!enet) return 0;
  enet->intercept = intercept;
  enet->maximumPacketSize = PLAT_NET_MESSAGE_MAX;
  enet->maximumWaitingData = kWaitingLimit;
  g_net.hosts[index] = Host{};
  g_net.hosts[index].enet = enet;
  g_open_hosts.fetch_add(1);
  ++g_hosts_opened;
  return index + 1;
}

void plat_NetCloseHost(PLAT_NET_HOST host) {
  if (host_of(host)) close_host(host - 1);
}

uint16_t plat_NetHostPort(PLAT_NET_HOST host) {
  Host* h = host_of(host);
  if (!h) return 0;
  // The socket itself is asked, as the port may have been picked by the system or mapped.
  ENetAddress bound{};
  if (enet_socket_get_address(h->enet->socket, &bound) != 0) return 0;
  return bound.port;
}

bool plat_NetHostTraffic(PLAT_NET_HOST host, PLAT_NET_TRAFFIC* traffic) {
  Host* h = host_of(host);
  if (!h || !traffic) return false;
  // ENet's own counters are 32 bits: they are folded into ours and cleared.
  h->sent_bytes += h->enet->totalSentData;
  h->received_bytes += h->enet->totalReceivedData;
  h->sent_datagrams += h->enet->totalSentPackets;
  h->received_datagrams += h->enet->totalReceivedPackets;
  h->enet->totalSentData = h->enet->totalReceivedData = 0;
  h->enet->totalSentPackets = h->enet->totalReceivedPackets = 0;
  *traffic = {h->sent_bytes, h->received_bytes, h->sent_datagrams, h->received_datagrams};
  return true;
}

uint32_t plat_NetConnect(PLAT_NET_HOST host, uint32_t address, uint16_t port) {
  Host* h = host_of(host);
  ENetAddress to{};
  if (!h || !destination(address, port, &to)) return 0;
  ENetPeer* peer = enet_host_connect(h->enet, &to, 2, 0);
  if (!peer) return 0;
  uint32_t id = g_net.next_id++;
  if (g_net.next_id == 0) g_net.next_id = 1;
  // Must be set before the host is next serviced, or take would treat the finished connect as an
  // arriving connection and give it a second id.
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
  enet_peer_timeout(peer, 0, PLAT_NET_CONNECT_MS, PLAT_NET_CONNECT_MS);
  g_net.connections[id] = Connection{host - 1, peer, 0, false, false, enet_time_get()};
  // Sends the connect request now instead of at the next service. The id is returned before the
  // other side has answered, and plat_NetSend fails until the connect event has been taken in.
  enet_host_flush(h->enet);
  return id;
}

void plat_NetDisconnect(uint32_t connection) {
  Connection* c = connection_of(connection);
  if (!c || c->closing) return;
  c->closing = true;
  if (c->connected) {
    // Lets packets already queued go out first. The entry stays in the map, marked closing, until
    // a later service sees the disconnect or the silence limit passes.
    enet_peer_disconnect_later(c->peer, 0);
    enet_host_flush(g_net.hosts[c->host].enet);
  } else {
    // Nothing was established, so the attempt is dropped on the spot and its id stops being valid.
    // The peer is saved first because forget_peer destroys what c points to.
    ENetPeer* peer = c->peer;
    forget_peer(peer);
    enet_peer_reset(peer);
  }
}

bool plat_NetPeerAddress(uint32_t connection, uint32_t* address, uint16_t* port) {
  Connection* c = connection_of(connection);
  if (!c) return false;
  if (address) *address = host_order(c->peer->address);
  if (port) *port = c->peer->address.port;
  return true;
}

uint32_t plat_NetQueuedBytes(uint32_t connection) {
  Connection* c = connection_of(connection);
  return c ? c->queued : 0;
}

int32_t plat_NetSend(uint32_t connection, int32_t channel, const void* data, uint32_t size) {
  Connection* c = connection_of(connection);
  if (!c || !c->connected || c->closing) return PLAT_NET_FAILED;
  if ((channel != PLAT_NET_RELIABLE && channel != PLAT_NET_UNRELIABLE) || (!data && size) ||
      size > PLAT_NET_MESSAGE_MAX)
    return PLAT_NET_FAILED;
  // Tests what already waits, not the new size, so the total can pass the limit by up to one
  // message.
  if (c->queued > PLAT_NET_QUEUE_LIMIT) return PLAT_NET_BUSY;
  // Without the fragment flag, ENet would send an unreliable message too big for one datagram as
  // reliable fragments.
  uint32_t flags = channel == PLAT_NET_RELIABLE ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  // The bytes are copied into the packet, so the caller may reuse its buffer on return.
  ENetPacket* packet = enet_packet_create(data, size, flags);
  if (!packet) return PLAT_NET_FAILED;
  packet->userData = reinterpret_cast<void*>(static_cast<uintptr_t>(connection));
  packet->freeCallback = packet_freed;
  // Counted before the send, since destroying the packet on failure runs packet_freed, which
  // subtracts the same size again.
  c->queued += size;
  if (enet_peer_send(c->peer, static_cast<enet_uint8>(channel), packet) != 0) {
    // Not queued: ENet leaves the packet to its maker.
    enet_packet_destroy(packet);
    return PLAT_NET_FAILED;
  }
  return PLAT_NET_SENT;
}

bool plat_NetSendDatagram(PLAT_NET_HOST host, uint32_t address, uint16_t port, const void* data, uint32_t size) {
  Host* h = host_of(host);
  ENetAddress to{};
  if (!h || (!data && size) || size > PLAT_NET_DATAGRAM_MAX || !destination(address, port, &to)) return false;
  uint8_t datagram[sizeof kDatagramMark + PLAT_NET_DATAGRAM_MAX];
  std::memcpy(datagram, kDatagramMark, sizeof kDatagramMark);
  if (size) std::memcpy(datagram + sizeof kDatagramMark, data, size);
  ENetBuffer buffer{};
  buffer.data = datagram;
  buffer.dataLength = sizeof kDatagramMark + size;
  if (enet_socket_send(h->enet->socket, &to, &buffer, 1) < 0) return false;
  // This send goes straight to the socket and past ENet's own counters, so it is counted here.
  h->sent_datagrams++;
  h->sent_bytes += buffer.dataLength;
  return true;
}

bool plat_NetNextEvent(PLAT_NET_HOST host, PLAT_NET_EVENT* event) {
  Host* h = host_of(host);
  if (!h || !event) return false;
  // The network is serviced only when the queue has run dry, so a caller looping until false reads
  // all waiting events before new ones are fetched.
  if (h->events.empty()) service(host - 1);
  h = host_of(host);
  if (!h || h->events.empty()) return false;
  // The event is moved into the host so that the data pointer handed out stays good until the next
  // event is taken from this host or the host is closed.
  h->current = std::move(h->events.front());
  h->events.pop_front();
  h->event_bytes -= h->current.data.size();
  const Event& e = h->current;
  *event = PLAT_NET_EVENT{
      e.kind, e.connection, e.channel, e.address, e.port, e.data.data(), static_cast<uint32_t>(e.data.size())};
  return true;
}

// Services each open host even when events are waiting, which keeps acknowledgements and time-outs
// going while the caller is not reading; what arrives is added to the queues.
void plat_NetService() {
  for (int32_t i = 0; i < kHosts; ++i)
    if (g_net.hosts[i].enet) service(i);
}

uint32_t plat_NetHostsOpened() { return g_hosts_opened; }

bool plat_internal_NetHostsOpen() { return g_open_hosts.load() > 0; }

// Fills fds in slot order and answers how many were written; open hosts beyond capacity are left
// out.
int32_t plat_internal_NetSockets(int* fds, int32_t capacity) {
  int32_t n = 0;
  for (int32_t i = 0; i < kHosts && n < capacity; ++i)
    if (g_net.hosts[i].enet) fds[n++] = g_net.hosts[i].enet->socket;
  return n;
}
