// The game's network transport: hosts over UDP with numbered connections, a reliable and an unreliable channel, and
// raw datagrams answered on a host's own port. Serviced on the window thread only, inside these calls and the pumps.
#pragma once
#include <cstdint>

// A host's handle; 0 for none.
typedef int32_t PLAT_NET_HOST;

// The longest message a connection carries whole; a longer one is refused on sending and dropped on arrival.
constexpr uint32_t PLAT_NET_MESSAGE_MAX = 16384 + 256;
// The longest datagram, and the bytes a connection may hold queued before a send answers busy.
constexpr uint32_t PLAT_NET_DATAGRAM_MAX = 1024;
constexpr uint32_t PLAT_NET_QUEUE_LIMIT = 64 * 1024;
// A connect not answered within this fails; a connection silent this long is lost.
constexpr uint32_t PLAT_NET_CONNECT_MS = 10000;
constexpr uint32_t PLAT_NET_SILENCE_MS = 30000;

// Channel 0 is reliable and ordered; channel 1 unreliable (a lost fragment loses the message).
constexpr int32_t PLAT_NET_RELIABLE = 0;
constexpr int32_t PLAT_NET_UNRELIABLE = 1;

// Starts the transport (once for the process; later calls answer the first one's result). Opens no socket.
bool plat_NetStart();
// Closes every host.
void plat_NetStop();

// A host bound to the port (0: an ephemeral one, for a client) for at most the given connections; 0 when the port
// cannot be bound. A fixed port that ZPH_NET_PORTS maps ("4533=14533") binds the mapped one.
PLAT_NET_HOST plat_NetOpenHost(uint16_t port, int32_t connections);
// Drops the host's connections at once (each peer is told once) and closes its socket.
void plat_NetCloseHost(PLAT_NET_HOST host);
// The port the host is bound to, 0 for none.
uint16_t plat_NetHostPort(PLAT_NET_HOST host);
// The bytes and UDP datagrams the host has sent and received, headers included.
struct PLAT_NET_TRAFFIC {
  uint64_t sent_bytes, received_bytes, sent_datagrams, received_datagrams;
};
bool plat_NetHostTraffic(PLAT_NET_HOST host, PLAT_NET_TRAFFIC* traffic);

// Starts a connection to the address (host order) and port; its id, or 0 when refused. A destination in 127.0.0.0/8
// whose port ZPH_NET_PORTS maps goes to the mapped port. Under ZPH_NET_LOOPBACK_ONLY=1 a destination outside
// 127.0.0.0/8 is refused. The CONNECTED event, or DISCONNECTED after PLAT_NET_CONNECT_MS, follows.
uint32_t plat_NetConnect(PLAT_NET_HOST host, uint32_t address, uint16_t port);
// Ends a connection: its queued messages are sent first and the peer is told. No event follows for it.
void plat_NetDisconnect(uint32_t connection);
// The peer's address and port.
bool plat_NetPeerAddress(uint32_t connection, uint32_t* address, uint16_t* port);
// Bytes queued on the connection and not yet delivered (reliable) or sent (unreliable).
uint32_t plat_NetQueuedBytes(uint32_t connection);

// Send results, in the order the busy retry takes them.
enum : int32_t { PLAT_NET_SENT = 0, PLAT_NET_BUSY = 1, PLAT_NET_FAILED = 2 };
// Queues a message on a channel of a connected connection: busy while more than PLAT_NET_QUEUE_LIMIT bytes wait,
// failed for an unknown or unconnected connection, a bad channel or a message over PLAT_NET_MESSAGE_MAX.
int32_t plat_NetSend(uint32_t connection, int32_t channel, const void* data, uint32_t size);
// Sends one datagram from the host's port (at most PLAT_NET_DATAGRAM_MAX bytes), mapped and refused as a connect is.
bool plat_NetSendDatagram(PLAT_NET_HOST host, uint32_t address, uint16_t port, const void* data, uint32_t size);

// What a host reports, in arrival order.
enum PLAT_NET_EVENT_KIND : int32_t {
  PLAT_NET_CONNECTED = 1,     // a connection was made (either side)
  PLAT_NET_DISCONNECTED = 2,  // the peer left, was lost, or the connect failed; the id is forgotten after this
  PLAT_NET_MESSAGE = 3,       // a whole message on a channel
  PLAT_NET_DATAGRAM = 4,      // a datagram from an address and port
};
struct PLAT_NET_EVENT {
  PLAT_NET_EVENT_KIND kind;
  uint32_t connection;  // 0 for a datagram
  int32_t channel;
  uint32_t address;  // the sender of a datagram (host order) and its port
  uint16_t port;
  const uint8_t* data;  // valid until the next call of plat_NetNextEvent on this host
  uint32_t size;
};
// Services the host and takes its next event; false when none waits.
bool plat_NetNextEvent(PLAT_NET_HOST host, PLAT_NET_EVENT* event);
// Services every host: sends what is queued, takes what arrived (the message pumps call it).
void plat_NetService();
// The hosts (sockets) opened since the process started.
uint32_t plat_NetHostsOpened();
