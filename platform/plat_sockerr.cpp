// Socket error codes: errno and name look-up failures by meaning, and the thread's last error.
#include "platform/plat_sockerr.h"

#include <netdb.h>

#include <cerrno>

namespace {

// The last failure of a socket operation on this thread; overwritten by the next one.
thread_local int32_t t_last = 0;

}  // namespace

int32_t plat_SocketLastError() { return t_last; }

void plat_SocketSetLastError(int32_t code) { t_last = code; }

int32_t plat_SocketCodeOfErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return 10004;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
    // A connect under way answers as any other operation that must be waited for.
    case EAGAIN:
    case EINPROGRESS: return PLAT_SOCK_WOULDBLOCK;
    case EALREADY: return 10037;
    case EBADF:
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED:
    case EPIPE: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return PLAT_SOCK_CONNREFUSED;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return PLAT_SOCK_OTHER;
  }
}

int32_t plat_SocketCodeOfLookup(int failure) {
  switch (failure) {
    case 0: return 0;
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return PLAT_SOCK_HOSTNOTFOUND;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
    case EAI_MEMORY: return 10055;
    case EAI_SYSTEM: return plat_SocketCodeOfErrno(errno);
    default: return PLAT_SOCK_OTHER;
  }
}
