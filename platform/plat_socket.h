// IPv4 stream sockets, blocking or not, whose events reach a window as messages.
#pragma once
#include <cstdint>

struct PLAT_WINDOW;

// A socket's handle; PLAT_NO_SOCKET for none. Failures leave their code in
// plat_SocketLastError() (platform/plat_sockerr.h).
typedef int32_t PLAT_SOCKET;
constexpr PLAT_SOCKET PLAT_NO_SOCKET = -1;

// The events a socket tells its window. The message carries the socket in its first
// parameter and the event in the low word of the second, the event's error in its high word.
constexpr int32_t PLAT_FD_READ = 0x01;
constexpr int32_t PLAT_FD_WRITE = 0x02;
constexpr int32_t PLAT_FD_ACCEPT = 0x08;
constexpr int32_t PLAT_FD_CONNECT = 0x10;
constexpr int32_t PLAT_FD_CLOSE = 0x20;
inline int32_t plat_SocketEventOf(intptr_t lParam) { return static_cast<int32_t>(lParam & 0xffff); }
inline int32_t plat_SocketErrorOf(intptr_t lParam) { return static_cast<int32_t>((lParam >> 16) & 0xffff); }

// The address of a dotted name ("127.0.0.1"), else the first IPv4 address the name looks up
// to, in host order (0x7f000001). false and the look-up's code when there is none.
bool plat_SocketResolve(const char* host, uint32_t* address);

// A new blocking TCP socket.
PLAT_SOCKET plat_SocketOpen();
bool plat_SocketSetBlocking(PLAT_SOCKET socket, bool blocking);
bool plat_SocketSetKeepAlive(PLAT_SOCKET socket, bool on);
// A close that drops unsent bytes and resets the connection (linger 0).
bool plat_SocketSetAbortiveClose(PLAT_SOCKET socket);
// Connects to the address and port. A socket that does not block answers false with the
// would-block code while the connection is made; its CONNECT event ends it. A destination in
// 127.0.0.0/8 whose port ZPH_NET_PORTS maps ("80=8080,21=2121") goes to the mapped port.
bool plat_SocketConnect(PLAT_SOCKET socket, uint32_t address, uint16_t port);
// Binds the socket to a local address and port before it connects (port 0: any).
bool plat_SocketBind(PLAT_SOCKET socket, uint32_t address, uint16_t port);
// A listener on the address and port (port 0: a free one), with its backlog.
bool plat_SocketListen(PLAT_SOCKET socket, uint32_t address, uint16_t port, int32_t backlog);
// The next waiting connection (PLAT_NO_SOCKET and the would-block code when none waits on a
// socket that does not block). The new socket blocks and tells no window.
PLAT_SOCKET plat_SocketAccept(PLAT_SOCKET listener);
// The port a test maps a fixed port to through ZPH_NET_PORTS ("4533=14533,80=8080"); the port itself when
// the map does not name it.
uint16_t plat_MappedPort(uint16_t port);
// Bytes sent (possibly fewer than asked) or -1.
int32_t plat_SocketSend(PLAT_SOCKET socket, const void* data, int32_t size);
// Bytes received, 0 once the peer has closed and everything was read, or -1.
int32_t plat_SocketRecv(PLAT_SOCKET socket, void* data, int32_t capacity);
bool plat_SocketLocalAddress(PLAT_SOCKET socket, uint32_t* address, uint16_t* port);
bool plat_SocketPeerAddress(PLAT_SOCKET socket, uint32_t* address, uint16_t* port);
void plat_SocketClose(PLAT_SOCKET socket);

// Tells the window of the socket's events (PLAT_FD_* bits) with the message; the socket no
// longer blocks. Events 0 stops the messages. READ comes while bytes wait and again after each
// receive that leaves some, WRITE once connected and after a send that would have blocked,
// ACCEPT while a connection waits and again after each accept, CONNECT once with the
// connection's error, and CLOSE once the peer closed and every byte was read. The message
// wait (plat_WaitMessage) sleeps on these sockets and the queue together.
bool plat_SocketSelect(PLAT_SOCKET socket, PLAT_WINDOW* window, uint32_t message, int32_t events);
