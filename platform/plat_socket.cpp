// IPv4 stream sockets over POSIX, and the events of the sockets registered to windows.
#include "platform/plat_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_net.h"
#include "platform/plat_sockerr.h"

namespace {

// Keeps a table of open stream sockets, makes the plain socket calls for them, and turns readiness
// into window messages. plat_SocketSelect attaches a window and an event mask.
// plat_internal_SocketPoll then collects what wanted asks for, sleeps in poll without the table's
// lock, and hands each ready socket to tell, which posts the messages. An event is told once and
// then held back until the matching accept, receive or blocked send arms it again. The state
// decides which events make sense: connections for a listener, the outcome for a pending connect,
// and bytes or the end for a connected socket.
enum class State { Idle, Connecting, Connected, Listening };

// One open socket: its state and the window told of its events.
struct Entry {
  State state = State::Idle;
  PLAT_WINDOW* window = nullptr;
  uint32_t message = 0;
  int32_t events = 0;
  bool read_posted = false;    // READ or CLOSE told; a receive arms it again
  bool accept_posted = false;  // ACCEPT told; an accept arms it again
  bool write_armed = false;    // WRITE to tell once the socket takes bytes
  bool closed = false;         // CLOSE told, or the connection failed: no more events
};

// The open sockets by handle (the descriptor); an entry lives from open to close. Any thread
// may use sockets; the table is taken under its lock.
std::mutex g_lock;
std::map<int, Entry> g_sockets;
// How many sockets tell a window (the message wait polls only when some do).
std::atomic<int32_t> g_watched{0};

// Records the errno as this layer's own socket code and returns false, so a caller can write
// "return call == 0 || fail(errno)". Callers that take the lock or make another call first save
// errno beforehand, since it may be overwritten.
bool fail(int error) {
  plat_SocketSetLastError(plat_SocketCodeOfErrno(error));
  return false;
}

// Takes the lock only for the look-up. Callers that change the entry after their system call
// therefore lock again and find it anew.
bool known(PLAT_SOCKET socket) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_sockets.count(socket)) return true;
  plat_SocketSetLastError(10038);
  return false;
}

// Called with g_lock held, after an entry is removed or its window or mask changes. Only sockets
// with both a window and a non-empty mask count.
void recount() {
  int32_t n = 0;
  for (auto& [fd, e] : g_sockets)
    if (e.window && e.events) ++n;
  g_watched.store(n);
}

// Takes host order and stores network order, so 0x7f000001 becomes the bytes 127, 0, 0, 1.
sockaddr_in address_of(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

// The port a test maps a fixed port of a loopback destination to.
uint16_t mapped_port(uint32_t address, uint16_t port) { return (address >> 24) == 127 ? plat_MappedPort(port) : port; }

// Reading SO_ERROR also clears it, so the outcome of a connect is fetched once and kept by the
// caller. If the query itself fails, its errno stands in for the outcome.
int32_t socket_error(int fd) {
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  return plat_SocketCodeOfErrno(error);
}

// A refused connect, code 10061 (0x274d) with event 0x10, gives 0x274d0010. plat_SocketEventOf and
// plat_SocketErrorOf take it apart again.
intptr_t event_word(int32_t event, int32_t error) { return static_cast<intptr_t>((error & 0xffff) << 16 | event); }

// Turns what poll found on one socket into its messages; the table's lock is held.
void tell(int fd, Entry& e, short revents) {
  // The mask only filters the message. The flags and the state below change even for an event the
  // window did not ask for.
  auto post = [&](int32_t event, int32_t error) {
    if (e.events & event)
      plat_internal_PostSystemMessage(e.window, e.message, static_cast<uintptr_t>(fd), event_word(event, error));
  };
  if (e.state == State::Listening) {
    if ((revents & POLLIN) && !e.accept_posted) {
      // Without this flag poll would report the same waiting connection at every call and flood
      // the queue until the window accepts it.
      e.accept_posted = true;
      post(PLAT_FD_ACCEPT, 0);
    }
    return;
  }
  if (e.state == State::Connecting) {
    // A finished connect shows as writable when it succeeded, and as an error or hang-up when it
    // failed. Either way SO_ERROR tells which.
    if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return;
    int32_t error = socket_error(fd);
    post(PLAT_FD_CONNECT, error);
    if (error) {
      // Marks the failed socket closed so that wanted drops it and CONNECT stays its only event. A
      // later plat_SocketConnect clears the mark.
      e.closed = true;
      e.state = State::Idle;
      return;
    }
    e.state = State::Connected;
    // Arming the write here, after CONNECT was posted, lets the same pass go on to WRITE, so the
    // window gets the two in that order.
    e.write_armed = true;
  }
  if (e.state != State::Connected) return;
  if ((revents & POLLOUT) && e.write_armed) {
    e.write_armed = false;
    post(PLAT_FD_WRITE, 0);
  }
  if ((revents & (POLLIN | POLLHUP | POLLERR)) && !e.read_posted && !e.closed) {
    char byte;
    // Peeks one byte without taking it, because poll reports readable both for data and for the
    // peer's end. A byte means READ, 0 means the peer closed and everything was read, and an error
    // other than EAGAIN or EINTR is a broken connection. CLOSE thus cannot overtake unread bytes.
    ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      e.read_posted = true;
      post(PLAT_FD_READ, 0);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      e.closed = true;
      post(PLAT_FD_CLOSE, n == 0 ? 0 : plat_SocketCodeOfErrno(errno));
    }
  }
}

// The poll events worth waiting for, 0 to leave the socket out of the poll entirely. Leaving it
// out matters because poll reports hang-ups and errors even when they are not asked for, so a
// socket whose READ is still unanswered would end every wait at once.
short wanted(const Entry& e) {
  if (!e.window || !e.events || e.closed) return 0;
  switch (e.state) {
    case State::Listening: return e.accept_posted ? 0 : POLLIN;
    case State::Connecting: return POLLOUT;
    case State::Connected: return static_cast<short>((e.read_posted ? 0 : POLLIN) | (e.write_armed ? POLLOUT : 0));
    case State::Idle: return 0;
  }
  return 0;
}

}  // namespace

bool plat_SocketResolve(const char* host, uint32_t* address) {
  *address = 0;
  if (!host || !*host) {
    plat_SocketSetLastError(PLAT_SOCK_HOSTNOTFOUND);
    return false;
  }
  in_addr dotted{};
  // A full dotted address is converted here and never reaches the resolver.
  if (inet_pton(AF_INET, host, &dotted) == 1) {
    *address = ntohl(dotted.s_addr);
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Asking for one socket type keeps the resolver from listing each address once per type. Only
  // the first result is used.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int failure = getaddrinfo(host, nullptr, &hints, &found);
  if (failure != 0 || !found) {
    plat_SocketSetLastError(failure ? plat_SocketCodeOfLookup(failure) : PLAT_SOCK_HOSTNOTFOUND);
    return false;
  }
  *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

PLAT_SOCKET plat_SocketOpen() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    fail(errno);
    return PLAT_NO_SOCKET;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  // A fresh entry replaces whatever stood under this number, so no window or flag carries over.
  g_sockets[fd] = Entry{};
  return fd;
}

bool plat_SocketSetBlocking(PLAT_SOCKET socket, bool blocking) {
  if (!known(socket)) return false;
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return fail(errno);
  // Changes only O_NONBLOCK and writes the other flags back as they were read.
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(socket, F_SETFL, flags) == 0 || fail(errno);
}

bool plat_SocketSetKeepAlive(PLAT_SOCKET socket, bool on) {
  if (!known(socket)) return false;
  int value = on ? 1 : 0;
  return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof(value)) == 0 || fail(errno);
}

bool plat_SocketSetAbortiveClose(PLAT_SOCKET socket) {
  if (!known(socket)) return false;
  linger value{1, 0};
  return setsockopt(socket, SOL_SOCKET, SO_LINGER, &value, sizeof(value)) == 0 || fail(errno);
}

// Makes the call without the lock, since a blocking connect may take long, then finds the entry
// again to record the outcome. EINPROGRESS counts as under way but still returns false with the
// would-block code.
bool plat_SocketConnect(PLAT_SOCKET socket, uint32_t address, uint16_t port) {
  if (!known(socket)) return false;
  sockaddr_in to = address_of(address, mapped_port(address, port));
  int result = connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  int error = result == 0 ? 0 : errno;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_sockets.find(socket);
  if (it == g_sockets.end()) return fail(EBADF);
  Entry& e = it->second;
  if (error == 0 || error == EINPROGRESS) {
    // A socket that tells a window hears of the connection through poll, also when it was
    // made at once.
    e.state = (error == 0 && !(e.window && e.events)) ? State::Connected : State::Connecting;
    // Lets a socket whose earlier connect failed be polled again.
    e.closed = false;
    if (error == 0) return true;
  }
  return fail(error);
}

bool plat_SocketBind(PLAT_SOCKET socket, uint32_t address, uint16_t port) {
  if (!known(socket)) return false;
  sockaddr_in at = address_of(address, port);
  return bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 || fail(errno);
}

bool plat_SocketListen(PLAT_SOCKET socket, uint32_t address, uint16_t port, int32_t backlog) {
  if (!known(socket)) return false;
  int reuse = 1;
  // Lets the listener bind a port that still has old connections in TIME_WAIT.
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  sockaddr_in at = address_of(address, port);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) return fail(errno);
  if (listen(socket, backlog) != 0) return fail(errno);
  std::lock_guard<std::mutex> hold(g_lock);
  g_sockets[socket].state = State::Listening;
  return true;
}

// The listener is armed again whether or not the accept succeeded, so further waiting connections
// are told at the next poll.
PLAT_SOCKET plat_SocketAccept(PLAT_SOCKET listener) {
  if (!known(listener)) return PLAT_NO_SOCKET;
  int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  int error = errno;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_sockets.find(listener);
  if (it != g_sockets.end()) it->second.accept_posted = false;
  if (fd < 0) {
    fail(error);
    return PLAT_NO_SOCKET;
  }
  Entry e;
  e.state = State::Connected;
  g_sockets[fd] = e;
  return fd;
}

int32_t plat_SocketSend(PLAT_SOCKET socket, const void* data, int32_t size) {
  if (!known(socket)) return -1;
  if (size < 0) return fail(EINVAL), -1;
  // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
  // which would end the process by default.
  ssize_t n = send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
  int error = errno;
  if (n >= 0) return static_cast<int32_t>(n);
  if (error == EAGAIN) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_sockets.find(socket);
    // The buffer is full, so poll now watches for room and WRITE is told once when there is some.
    if (it != g_sockets.end()) it->second.write_armed = true;
  }
  fail(error);
  return -1;
}

int32_t plat_SocketRecv(PLAT_SOCKET socket, void* data, int32_t capacity) {
  if (!known(socket)) return -1;
  if (capacity < 0) return fail(EINVAL), -1;
  ssize_t n = recv(socket, data, static_cast<size_t>(capacity), 0);
  int error = errno;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_sockets.find(socket);
    // Armed again after any receive, even a failed one. If bytes are left the next poll tells READ
    // again; if the peer has closed and none are left, it tells CLOSE.
    if (it != g_sockets.end()) it->second.read_posted = false;
  }
  if (n >= 0) return static_cast<int32_t>(n);
  fail(error);
  return -1;
}

namespace {

// Serves both address queries. Either output may be null, and neither is written on failure.
bool name_of(PLAT_SOCKET socket, bool peer, uint32_t* address, uint16_t* port) {
  if (!known(socket)) return false;
  sockaddr_in a{};
  socklen_t size = sizeof(a);
  int result = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&a), &size)
                    : getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size);
  if (result != 0) return fail(errno);
  if (address) *address = ntohl(a.sin_addr.s_addr);
  if (port) *port = ntohs(a.sin_port);
  return true;
}

}  // namespace

bool plat_SocketLocalAddress(PLAT_SOCKET socket, uint32_t* address, uint16_t* port) {
  return name_of(socket, false, address, port);
}

bool plat_SocketPeerAddress(PLAT_SOCKET socket, uint32_t* address, uint16_t* port) {
  return name_of(socket, true, address, port);
}

void plat_SocketClose(PLAT_SOCKET socket) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The entry goes before the descriptor is closed. In the other order another thread could open
    // a socket under the freed number and lose its new entry here. An unknown handle, such as
    // PLAT_NO_SOCKET, returns without a close.
    if (!g_sockets.erase(socket)) return;
    recount();
  }
  close(socket);
}

// Replaces the earlier window, message and mask as a whole. A null window or an empty mask clears
// both, which ends the messages, but the socket stays non-blocking.
bool plat_SocketSelect(PLAT_SOCKET socket, PLAT_WINDOW* window, uint32_t message, int32_t events) {
  if (!plat_SocketSetBlocking(socket, false)) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  Entry& e = g_sockets[socket];
  e.window = events ? window : nullptr;
  e.message = message;
  e.events = window ? events : 0;
  // Starting with cleared flags means a condition that already holds, such as waiting bytes, is
  // told to the new window. An already connected socket gets a WRITE as well.
  e.read_posted = e.accept_posted = false;
  e.write_armed = e.state == State::Connected;
  recount();
  // A wait already asleep in poll has the old set of sockets, so it is woken to build a new one.
  plat_internal_WakeSocketWait();
  return true;
}

// The network transport's hosts are waited on too: what arrives on them is serviced at once.
bool plat_internal_SocketsWatched() { return g_watched.load() > 0 || plat_internal_NetHostsOpen(); }

// Lays out the poll set as the window sockets, then the network hosts, then wake_fd, and net_first
// marks where the second group starts. wake_fd is only watched, as nothing here reads from it.
// With nothing to watch it returns at once without waiting out the timeout.
void plat_internal_SocketPoll(int32_t timeout_ms, int wake_fd) {
  std::vector<pollfd> fds;
  int net[32];
  int32_t net_count = plat_internal_NetSockets(net, 32);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& [fd, e] : g_sockets)
      if (short events = wanted(e)) fds.push_back({fd, events, 0});
  }
  size_t net_first = fds.size();
  for (int32_t i = 0; i < net_count; ++i) fds.push_back({net[i], POLLIN, 0});
  if (wake_fd >= 0) fds.push_back({wake_fd, POLLIN, 0});
  if (fds.empty()) return;
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  bool net_ready = false;
  for (int32_t i = 0; i < net_count; ++i) net_ready = net_ready || fds[net_first + i].revents != 0;
  // Called before g_lock is taken, so the service does not run with the table locked.
  if (net_ready) plat_NetService();
  std::lock_guard<std::mutex> hold(g_lock);
  for (size_t i = 0; i < net_first; ++i) {
    const pollfd& p = fds[i];
    if (!p.revents) continue;
    auto it = g_sockets.find(p.fd);
    // A socket closed (and its number perhaps taken again) during the poll is looked at anew.
    if (it != g_sockets.end() && wanted(it->second)) tell(p.fd, it->second, p.revents);
  }
}

// Reads "from=to" pairs from left to right, and the first usable match wins. With
// "80=8080,21=2121" and port 21, the pair for 80 is passed over and 2121 is returned. Malformed
// text ends the scan with the port unchanged, while a matching pair whose target lies outside 1 to
// 65535 is skipped.
uint16_t plat_MappedPort(uint16_t port) {
  const char* map = std::getenv("ZPH_NET_PORTS");
  if (!map) return port;
  const char* p = map;
  while (*p) {
    char* end = nullptr;
    long from = std::strtol(p, &end, 10);
    if (end == p || *end != '=') return port;
    p = end + 1;
    long to = std::strtol(p, &end, 10);
    if (end == p) return port;
    if (from == port && to > 0 && to <= 65535) return static_cast<uint16_t>(to);
    p = end;
    if (*p == ',') ++p;
  }
  return port;
}
