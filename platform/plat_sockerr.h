// Socket error codes: the system's errors told by the socket layer's own numbers.
#pragma once
#include <cstdint>

// Codes that the socket layer's callers test by name.
constexpr int32_t PLAT_SOCK_WOULDBLOCK = 10035;
constexpr int32_t PLAT_SOCK_CONNREFUSED = 10061;
constexpr int32_t PLAT_SOCK_HOSTNOTFOUND = 11001;
// A condition with no counterpart among the socket layer's numbers (outside its error table).
constexpr int32_t PLAT_SOCK_OTHER = 19999;

// The calling thread's last socket error (0 for none), as the socket operations leave it.
int32_t plat_SocketLastError();
void plat_SocketSetLastError(int32_t code);
// The code of a system error number (errno), by meaning.
int32_t plat_SocketCodeOfErrno(int error);
// The code of a name look-up failure (a getaddrinfo answer), by meaning.
int32_t plat_SocketCodeOfLookup(int failure);
