// The FTP client's control connection: start-up, the connect and login, commands and the reply reader.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "netshared/wserr.h"
#include "platform/plat_sockerr.h"
#include "updater/ftp_internal.h"
#include "updater/ftp_log.h"

namespace {

// Shared with the transfer half through ftp_internal_State. The connect and close tests compare
// sockets with PLAT_NO_SOCKET, which ftp_Init sets, so it must run first.
FTP_STATE g_ftp = {};

constexpr const char* kAbortText = "FTP_ERR: Canceling connection due to user abort.";
// A control connection that the server closed while a reply was awaited.
constexpr int32_t kClosedCode = 10053;

void log_error(const char* text) {
  if (!ftplog_IsOn()) return;
  ftplog_Append(text);
  ftplog_Append("\n");
}

// Only forgets the sockets without closing them, so a live transfer must go through
// ftp_internal_CloseData instead.
void reset_transfer() {
  g_ftp.listener = g_ftp.data = PLAT_NO_SOCKET;
  g_ftp.listing = false;
  g_ftp.listing_length = 0;
  g_ftp.listing_buffer[0] = 0;
  g_ftp.received = 0;
}

// Waits, pumping one message at a time, until done() holds: false (the abort's text set) when
// the quit message or the user's abort comes first. The quit message is queued again for the
// owner's own loop.
template <typename Done>
bool wait_for(Done done) {
  // The condition is tested before each message is taken, so a wait that is already satisfied
  // returns without pumping.
  while (!done()) {
    PLAT_MSG m;
    if (!plat_PeekMessage(&m, 0, 0, true)) {
      plat_WaitMessage(100);
      continue;
    }
    if (m.message == WM_QUIT) plat_PostQuitMessage(static_cast<int32_t>(m.wParam));
    if (m.message == WM_QUIT || m.message == FTP_MSG_ABORT) {
      ftp_internal_SetError("%s", kAbortText);
      return false;
    }
    plat_TranslateMessage(&m);
    // Dispatching is what makes progress: the owner's window procedure hands socket notices to
    // ftp_OnSocketEvent, which sets the flags that done() tests.
    plat_DispatchMessage(&m);
  }
  return true;
}

uint32_t socket_code(int32_t code) {
  // A code of 0 would leave a failure without a cause, so it becomes PLAT_SOCK_OTHER. The result
  // carries the code under bit 31: 10053 gives 0x80002745.
  if (code == 0) code = PLAT_SOCK_OTHER;
  wserr_SetText(code);
  return static_cast<uint32_t>(code) | FTP_SOCKET_ERROR_BIT;
}

uint32_t reply_failure(const char* text, int32_t length) {
  // The precision bounds the read, as the reply may run on past length. The cut at 400 leaves room
  // in last_error for the byte count, which still tells the full length.
  ftp_internal_SetError("FTP_ERR: Server response %.*s (%d bytes)", static_cast<int>(length < 400 ? length : 400), text,
                        length);
  return FTP_ERR_REPLY;
}

void keep_reply(const char* text, int32_t length) {
  int32_t n = length < FTP_QUEUE_TEXT - 1 ? length : FTP_QUEUE_TEXT - 1;
  std::memcpy(g_ftp.last_reply, text, static_cast<size_t>(n));
  g_ftp.last_reply[n] = 0;
  // The code is kept apart from the text because read_reply compares the replies that follow with
  // it.
  std::memcpy(g_ftp.last_code, text, 3);
  g_ftp.last_code[3] = 0;
}

// Takes the oldest entry; the caller must have checked that the queue is not empty. The text is
// copied out first because the move overwrites entry 0.
uint32_t take_queued() {
  char text[FTP_QUEUE_TEXT];
  std::memcpy(text, g_ftp.queue[0], sizeof(text));
  g_ftp.queue_count--;
  // The count is already lowered, so exactly the remaining entries move: with three queued,
  // entries 1 and 2 go to 0 and 1.
  std::memmove(g_ftp.queue[0], g_ftp.queue[1], static_cast<size_t>(g_ftp.queue_count) * FTP_QUEUE_TEXT);
  ftplog_Append(text);
  ftplog_Append("Using Server response queue data\n");
  keep_reply(text, static_cast<int32_t>(std::strlen(text)));
  if (ftpr_IsSuccess(text)) return FTP_OK;
  ftp_internal_SetError("FTP_ERR: %s", text);
  return FTP_ERR_REPLY;
}

// The first bytes of a reply: one receive, or the control handler's while messages are pumped.
uint32_t receive_first() {
  g_ftp.reply_length = 0;
  g_ftp.read_ready = false;
  g_ftp.socket_error = 0;
  // Lets ftp_OnSocketEvent read into the reply buffer. The flags above are cleared before notices
  // are asked for, so that nothing from an earlier reply ends this wait.
  g_ftp.reading = true;
  uint32_t result = FTP_OK;
  if (!plat_SocketSelect(g_ftp.control, g_ftp.window, FTP_MSG_SOCKET, PLAT_FD_READ | PLAT_FD_CLOSE)) {
    result = ftp_internal_SocketFailure();
  } else {
    // The reply may be there already, so one receive is tried first. Only when it would block are
    // messages pumped until the handler has read bytes or seen an error.
    int32_t n = plat_SocketRecv(g_ftp.control, g_ftp.reply, FTP_REPLY_SIZE);
    if (n > 0) {
      g_ftp.reply_length = n;
    } else if (n == 0) {
      result = socket_code(kClosedCode);
    } else if (plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK) {
      result = ftp_internal_SocketFailure();
    } else if (!wait_for([] { return g_ftp.read_ready || g_ftp.socket_error; })) {
      result = FTP_ERR_ABORT;
    } else if (!g_ftp.read_ready) {
      result = socket_code(g_ftp.socket_error);
    }
  }
  // These steps run whatever the result: later receives in read_reply and sends in
  // ftp_internal_Command count on a blocking socket, and the handler must not take bytes between
  // replies.
  g_ftp.reading = false;
  plat_SocketSelect(g_ftp.control, nullptr, 0, 0);
  plat_SocketSetBlocking(g_ftp.control, true);
  return result;
}

void log_received(int32_t from) {
  if (!ftplog_IsOn()) return;
  // The log needs a terminated text, but more bytes may still be appended here, so the byte is put
  // back afterwards. The buffer's one extra byte makes this valid even when it is full.
  char saved = g_ftp.reply[g_ftp.reply_length];
  g_ftp.reply[g_ftp.reply_length] = 0;
  ftplog_Append(g_ftp.reply + from);
  ftplog_Append("\n");
  g_ftp.reply[g_ftp.reply_length] = saved;
}

uint32_t read_reply() {
  uint32_t result = receive_first();
  if (result != FTP_OK) return result;
  log_received(0);
  // The rest of a reply whose last line has not come yet, received blocking.
  int32_t end = 0;
  while ((end = ftpr_ReplyEnd(g_ftp.reply, g_ftp.reply_length)) == 0) {
    // A full buffer without a complete reply is a failure. Going on would ask for 0 bytes, and a
    // result of 0 would be taken for a closed connection.
    if (g_ftp.reply_length >= FTP_REPLY_SIZE) return reply_failure(g_ftp.reply, g_ftp.reply_length);
    int32_t from = g_ftp.reply_length;
    int32_t n = plat_SocketRecv(g_ftp.control, g_ftp.reply + from, FTP_REPLY_SIZE - from);
    if (n == 0) return socket_code(kClosedCode);
    if (n < 0) return ftp_internal_SocketFailure();
    g_ftp.reply_length += n;
    log_received(from);
  }
  g_ftp.reply[g_ftp.reply_length] = 0;
  if (!ftpr_IsSuccess(g_ftp.reply)) {
    keep_reply(g_ftp.reply, end);
    return reply_failure(g_ftp.reply, end);
  }
  keep_reply(g_ftp.reply, end);
  // Replies that came in the same read are saved now, since the next read starts the buffer
  // afresh. If "150 ..." and "226 ..." arrive together, this call answers for 150 and the next
  // ftp_internal_TakeReply gets 226 from the queue. It needs last_code, so keep_reply comes first.
  g_ftp.queue_count =
      ftpr_QueueFollowers(g_ftp.reply, g_ftp.reply_length, end, g_ftp.last_code, g_ftp.queue, g_ftp.queue_count);
  return FTP_OK;
}

// The log's copy of a command: a password is never written.
void log_command(const char* command) {
  if (std::strncmp(command, "PASS ", 5) == 0)
    ftplog_Append("PASS\r\n");
  else
    ftplog_Append(command);
}

// A command's argument must not end its line early.
bool clean(const char* text) { return text && !std::strpbrk(text, "\r\n"); }

uint32_t login(const char* user, const char* password) {
  char command[2 * FTP_QUEUE_TEXT];
  // The server speaks first. Its greeting must be taken before USER is sent, or each later command
  // would be matched with the reply before its own.
  uint32_t result = ftp_internal_TakeReply();
  if (result != FTP_OK) return result;
  std::snprintf(command, sizeof(command), "USER %s\r\n", user);
  if ((result = ftp_internal_Command(command)) != FTP_OK) return result;
  std::snprintf(command, sizeof(command), "PASS %s\r\n", password);
  return ftp_internal_Command(command);
}

bool is_dotted(const char* host) {
  int32_t dots = 0;
  for (const char* p = host; *p; ++p) {
    if (*p == '.')
      ++dots;
    else if (*p < '0' || *p > '9')
      return false;
  }
  return dots == 3;
}

}  // namespace

FTP_STATE& ftp_internal_State() { return g_ftp; }

void ftp_internal_SetError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_ftp.last_error, sizeof(g_ftp.last_error), format, args);
  va_end(args);
  log_error(g_ftp.last_error);
}

uint32_t ftp_internal_SocketFailure() { return socket_code(plat_SocketLastError()); }

uint32_t ftp_internal_TakeReply() {
  // Queued replies arrived before anything still unread, so taking them first keeps the server's
  // order.
  if (g_ftp.queue_count > 0) return take_queued();
  return read_reply();
}

uint32_t ftp_internal_Command(const char* command) {
  log_command(command);
  int32_t length = static_cast<int32_t>(std::strlen(command));
  // A send may accept only part of the command, so the rest is sent again from where it stopped.
  for (int32_t sent = 0; sent < length;) {
    int32_t n = plat_SocketSend(g_ftp.control, command + sent, length - sent);
    if (n <= 0) return ftp_internal_SocketFailure();
    sent += n;
  }
  return ftp_internal_TakeReply();
}

void ftp_internal_Post(uintptr_t status, intptr_t value) {
  plat_PostAppMessage(g_ftp.window, FTP_MSG_STATUS, status, value);
}

void ftp_internal_AddressText(uint32_t address, uint16_t port, char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 0xff,
                (address >> 8) & 0xff, address & 0xff, port);
}

uint32_t ftp_Init(bool log) {
  // Checked before the state is wiped, as clearing it during a connection would lose the open
  // sockets.
  if (g_ftp.initialised) {
    ftp_internal_SetError("FTP_ERR: Attempt to reinitialize FTP module.");
    return FTP_ERR_REINIT;
  }
  std::memset(&g_ftp, 0, sizeof(g_ftp));
  ftplog_SetOn(log);
  // Gives wserr the buffer that ftp_LastError returns and the logger, so the texts of socket
  // errors end up there like this module's own.
  wserr_BindLastError(g_ftp.last_error, sizeof(g_ftp.last_error), log_error);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  g_ftp.control = PLAT_NO_SOCKET;
  reset_transfer();
  // The remainder is 0..14999, so the port lies in 3875..18874, which is FTP_DATA_PORT_FIRST to
  // FTP_DATA_PORT_LAST.
  g_ftp.next_port = static_cast<uint16_t>(FTP_DATA_PORT_FIRST + std::rand() % 15000);
  g_ftp.initialised = true;
  return FTP_OK;
}

void ftp_Shutdown() {
  ftp_internal_CloseData(true);
  if (g_ftp.control != PLAT_NO_SOCKET) plat_SocketClose(g_ftp.control);
  g_ftp.control = PLAT_NO_SOCKET;
  g_ftp.queue_count = 0;
  g_ftp.initialised = false;
}

// Resolves the host, connects with notices while messages are pumped, then goes back to a blocking
// socket for the login. Once the socket is open, each failure passes through fail, so a failed
// attempt leaves no connection and the caller may try again.
uint32_t ftp_Connect(PLAT_HWND window, const char* host, const char* user, const char* password) {
  if (g_ftp.control != PLAT_NO_SOCKET) {
    ftp_internal_SetError("FTP_ERR: Cannot reconnect until previous connection terminated.");
    return FTP_ERR_CONNECTED;
  }
  if (!user) user = "anonymous";
  if (!password) password = FTP_ANONYMOUS_PASSWORD;
  if (!clean(user) || !clean(password)) {
    ftp_internal_SetError("FTP_ERR: Bad name %.300s.", user);
    return FTP_ERR_NAME;
  }
  // A null host is reported as an unknown one, with no lookup made.
  if (!host) {
    wserr_SetText(PLAT_SOCK_HOSTNOTFOUND);
    return static_cast<uint32_t>(PLAT_SOCK_HOSTNOTFOUND) | FTP_SOCKET_ERROR_BIT;
  }
  g_ftp.window = window;
  // A reply left from an earlier connection would otherwise be taken for the new server's
  // greeting.
  g_ftp.queue_count = 0;
  if (!is_dotted(host)) ftplog_Appendf("Attempting DNS lookup on %s\n", host);
  uint32_t address = 0;
  if (!plat_SocketResolve(host, &address)) return ftp_internal_SocketFailure();
  ftplog_Appendf("IP address for %s is: $%X\n", host, address);
  PLAT_SOCKET s = plat_SocketOpen();
  if (s == PLAT_NO_SOCKET) return ftp_internal_SocketFailure();
  // Must be set before notices are requested: ftp_OnSocketEvent knows the control connection by
  // this value and would pass the connect notice to the data handler.
  g_ftp.control = s;
  // The result is an argument, so the socket error is read before the close calls can change it.
  auto fail = [](uint32_t result) {
    plat_SocketSetAbortiveClose(g_ftp.control);
    plat_SocketClose(g_ftp.control);
    g_ftp.control = PLAT_NO_SOCKET;
    return result;
  };
  plat_SocketSetKeepAlive(s, true);
  ftplog_Append("Connecting to ftp server\n");
  g_ftp.connect_done = false;
  g_ftp.socket_error = 0;
  plat_SocketSelect(s, window, FTP_MSG_SOCKET, PLAT_FD_CONNECT);
  // Would-block only means that the connect is under way; its outcome comes with the connect
  // notice.
  if (!plat_SocketConnect(s, address, FTP_PORT) && plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK)
    return fail(ftp_internal_SocketFailure());
  if (!wait_for([] { return g_ftp.connect_done; })) return fail(FTP_ERR_ABORT);
  // The handler sets connect_done for a failed connect as well, so the error has to be tested
  // separately.
  if (g_ftp.socket_error) return fail(socket_code(g_ftp.socket_error));
  plat_SocketSelect(s, nullptr, 0, 0);
  plat_SocketSetBlocking(s, true);
  uint16_t port = 0;
  plat_SocketPeerAddress(s, &g_ftp.peer_address, &port);
  ftp_internal_AddressText(g_ftp.peer_address, port, g_ftp.control_text, sizeof(g_ftp.control_text));
  // The message is handled later, so the text it points to lives in g_ftp and not on the stack.
  ftp_internal_Post(FTP_STATUS_CONTROL, reinterpret_cast<intptr_t>(g_ftp.control_text));
  ftplog_Appendf("Received ftp server control connection from %s\n", g_ftp.control_text);
  uint32_t result = login(user, password);
  if (result != FTP_OK) return fail(result);
  uint32_t local = 0;
  if (!plat_SocketLocalAddress(s, &local, nullptr)) return fail(ftp_internal_SocketFailure());
  std::snprintf(g_ftp.port_prefix, sizeof(g_ftp.port_prefix), "PORT %u,%u,%u,%u,", local >> 24, (local >> 16) & 0xff,
                (local >> 8) & 0xff, local & 0xff);
  ftp_internal_Post(FTP_STATUS_LOGGED_IN, 2);
  return FTP_OK;
}

// Closes the control connection only and leaves the module initialised, so ftp_Connect may follow.
// A second call does nothing.
void ftp_Close() {
  if (g_ftp.control == PLAT_NO_SOCKET) return;
  plat_SocketSetAbortiveClose(g_ftp.control);
  plat_SocketClose(g_ftp.control);
  g_ftp.control = PLAT_NO_SOCKET;
  g_ftp.queue_count = 0;
}

const char* ftp_LastError() { return g_ftp.last_error; }

uint16_t ftp_NextDataPort() { return g_ftp.next_port; }

void ftp_SetNextDataPort(uint16_t port) { g_ftp.next_port = port; }

void ftp_OnSocketEvent(PLAT_HWND window, PLAT_SOCKET socket, intptr_t event) {
  // Without a connection g_ftp.control is PLAT_NO_SOCKET too, so such a notice would pass for one
  // of the control connection.
  if (socket == PLAT_NO_SOCKET) return;
  int32_t what = plat_SocketEventOf(event);
  int32_t error = plat_SocketErrorOf(event);
  if (socket == g_ftp.control) {
    if (what == PLAT_FD_CONNECT) {
      g_ftp.socket_error = error;
      g_ftp.connect_done = true;
    } else if (what == PLAT_FD_CLOSE && g_ftp.reading) {
      // A close without an error still needs a nonzero code, or receive_first would go on waiting.
      g_ftp.socket_error = error ? error : kClosedCode;
    } else if (what == PLAT_FD_READ && g_ftp.reading) {
      g_ftp.socket_error = error;
      if (error || g_ftp.reply_length >= FTP_REPLY_SIZE) return;
      // A receive that would block sets neither read_ready nor an error, so the wait simply goes
      // on to the next notice.
      int32_t n = plat_SocketRecv(g_ftp.control, g_ftp.reply + g_ftp.reply_length, FTP_REPLY_SIZE - g_ftp.reply_length);
      if (n > 0) {
        g_ftp.reply_length += n;
        g_ftp.read_ready = true;
      } else if (n == 0) {
        g_ftp.socket_error = kClosedCode;
      } else if (plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK) {
        g_ftp.socket_error = plat_SocketLastError();
      }
    }
    return;
  }
  ftp_internal_DataEvent(window, socket, what, error);
}
