// The socket error table and the last-error buffer it writes.
#include "netshared/wserr.h"

#include <cstring>

#include "platform/plat_sockerr.h"

// Turns socket error codes into fixed texts and puts them where the program wants them. The
// setters look up a text or take the start-up one, and pass it to write_text, which fills the
// bound buffer and calls the bound routine. The binding is held in globals, so wserr_BindLastError
// has to run before a setter can have any effect outside this code.
const char* const wserr_StartUpText = "WS_ERR: Cannot initialize Windows sockets module.";
const char* const wserr_UnknownText = "WS_ERR: Unknown Winsock error";

namespace {

struct WSERR_ROW {
  int32_t code;
  const char* text;
};

// Ascending by code.
constexpr WSERR_ROW kTable[] = {
    {10004, "WS_ERR: The (blocking) call was canceled through WSACancelBlockingCall."},
    {10013, "WS_ERR: Socket permission denied."},
    {10014, "WS_ERR: The parameter is not contained in a valid part of the user address space."},
    {10022,
     "WS_ERR: The socket not bound, or an unknown flag specified, or MSG_OOB specified for a socket "
     "with SO_OOBINLINE, or invalid len."},
    {10024, "WS_ERR: Too many open sockets."},
    {10035, "WS_ERR: The socket is marked as nonblocking and the receive operation would block."},
    {10036, "WS_ERR: A blocking Windows Sockets 1.1 call is in progress."},
    {10037, "WS_ERR: Operation already in progress."},
    {10038, "WS_ERR: The descriptor is not a socket."},
    {10039, "WS_ERR: Destination address required."},
    {10040, "WS_ERR: The message was too large to fit into the specified buffer and was truncated."},
    {10041, "WS_ERR: Protocol wrong type for socket."},
    {10042, "WS_ERR: Bad protocol option."},
    {10043, "WS_ERR: Protocol not supported."},
    {10044, "WS_ERR: Socket type not supported."},
    {10045, "WS_ERR: OOB is not supported with this socket, or the socket supports only send operations."},
    {10046, "WS_ERR: Protocol family not supported."},
    {10047, "WS_ERR: Address family not supported by protocol family."},
    {10048, "WS_ERR: Address already in use."},
    {10049, "WS_ERR: Cannot assign requested address."},
    {10050, "WS_ERR: The network subsystem has failed."},
    {10051, "WS_ERR: Network is unreachable."},
    {10052, "WS_ERR: The connection has been broken due to the remote host resetting."},
    {10053, "WS_ERR: The virtual circuit was terminated due to a time-out or other failure."},
    {10054, "WS_ERR: The virtual circuit was reset by the remote side executing an abortive close."},
    {10055, "WS_ERR: No buffer space available, queue full."},
    {10056, "WS_ERR: Socket is already connected."},
    {10057, "WS_ERR: The socket is not connected."},
    {10058, "WS_ERR: Can't recv on a socket after shutdown with how set to SD_RECEIVE or SD_BOTH."},
    {10060,
     "WS_ERR: The connection has been dropped because of a network failure or the peer failed to "
     "respond."},
    {10061, "WS_ERR: Connection refused."},
    {10064, "WS_ERR: Host is down."},
    {10065, "WS_ERR: No route to host."},
    {10067, "WS_ERR: Too many processes."},
    {10091, "WS_ERR: Network subsystem is unavailable."},
    {10092, "WS_ERR: WINSOCK.DLL version out of range."},
    {10093, "WS_ERR: A successful WSAStartup has not occurred"},
    {10101, "WS_ERR: Graceful shutdown in progress."},
    {11001, "WS_ERR: Host not found."},
    {11002, "WS_ERR: Non-authoritative host not found."},
    {11003, "WS_ERR: Non-recoverable error occurred during a database lookup."},
};
constexpr int32_t kRows = static_cast<int32_t>(sizeof(kTable) / sizeof(kTable[0]));
// A row added or removed must change this count, and the test that expects the same number.
static_assert(kRows == 41);

// The program's binding, set once at start-up.
char* g_buffer = nullptr;
// Includes the terminator, so at most g_size - 1 characters of a text are kept.
size_t g_size = 0;
void (*g_written)(const char*) = nullptr;

// Cuts a long text rather than dropping it: with 12 bytes, "WS_ERR: Connection refused." is stored
// as "WS_ERR: Con" and a zero.
void write_text(const char* text) {
  if (g_buffer && g_size > 0) {
    size_t n = std::strlen(text);
    if (n >= g_size) n = g_size - 1;
    std::memcpy(g_buffer, text, n);
    g_buffer[n] = 0;
  }
  // Outside the buffer check, so the routine gets the full text even when the buffer cuts it or
  // none is bound.
  if (g_written) g_written(text);
}

}  // namespace

// The answer points to static text, so callers may keep it and must not free it.
const char* wserr_Text(int32_t code) {
  for (const WSERR_ROW& row : kTable)
    if (row.code == code) return row.text;
  return wserr_UnknownText;
}

int32_t wserr_TableSize() { return kRows; }

int32_t wserr_TableCode(int32_t row) { return row >= 0 && row < kRows ? kTable[row].code : 0; }

// Keeps the pointer and does not copy the buffer, which must therefore outlive the binding. Each
// call replaces all three values; null, 0 and null undo the binding.
void wserr_BindLastError(char* buffer, size_t size, void (*written)(const char* text)) {
  g_buffer = buffer;
  g_size = size;
  g_written = written;
}

void wserr_SetText(int32_t code) { write_text(wserr_Text(code)); }

int32_t wserr_SetStartUpFailed() {
  write_text(wserr_StartUpText);
  return WSERR_START_FAILED_CODE;
}

int32_t wserr_SetLastError() {
  // Read once and kept, as the bound routine runs before the return and may itself change the
  // socket layer's error.
  int32_t code = plat_SocketLastError();
  wserr_SetText(code);
  return code;
}

// The table's codes are all below bit 31, so masking it off gives the code back: 10054 is 0x2746
// and becomes 0x80002746.
uint32_t wserr_SetLastErrorMarked() { return static_cast<uint32_t>(wserr_SetLastError()) | 0x80000000u; }
