// The FTP client's transfers: listings and files over a data connection that the server opens to a port of ours.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "netshared/wserr.h"
#include "platform/plat_file.h"
#include "platform/plat_sockerr.h"
#include "updater/ftp_internal.h"
#include "updater/ftp_log.h"

namespace {

// The most that one receive takes, and so the largest step between two progress values.
constexpr int32_t kChunk = 1024;
// Ports taken by another program are passed over, a few at most.
constexpr int32_t kPortTries = 16;
// Winsock's code for an address in use, the one listen failure after which another port is tried.
constexpr int32_t kAddressInUse = 10048;

// A reference to the one state shared with the rest of the client. There is a single set of
// transfer fields, so one transfer can run at a time.
FTP_STATE& s() { return ftp_internal_State(); }

// The listener is open before the server connects and stays open beside the data socket, so either
// one means a transfer. ftp_internal_CloseData closes both and so ends this state.
bool transfer_running() { return s().listener != PLAT_NO_SOCKET || s().data != PLAT_NO_SOCKET; }

// next_port holds the port handed out last, so it is raised before use. The sum is made in 32
// bits: 65535 + 1 gives 65536 and not 0, and the comparison with the last port still works.
uint16_t advance_port() {
  uint32_t port = s().next_port + 1u;
  if (port > FTP_DATA_PORT_LAST) port = FTP_DATA_PORT_FIRST;
  s().next_port = static_cast<uint16_t>(port);
  return s().next_port;
}

// A CR or LF would end the command line and turn the rest of the name into a second command. Null
// is refused before strpbrk could read it.
bool clean(const char* text) { return text && !std::strpbrk(text, "\r\n"); }

// The listening socket on the next data port, then the type, PORT and the transfer's command.
uint32_t start_transfer(PLAT_HWND window, const char* type, const char* command) {
  // Notices of an earlier transfer's sockets, whose numbers the new ones may take again.
  PLAT_MSG stale;
  while (plat_PeekMessage(&stale, FTP_MSG_SOCKET, FTP_MSG_SOCKET, true)) {
  }
  s().window = window;
  uint16_t port = 0;
  for (int32_t attempt = 0; attempt < kPortTries; ++attempt) {
    port = advance_port();
    PLAT_SOCKET listener = plat_SocketOpen();
    if (listener == PLAT_NO_SOCKET) return ftp_internal_SocketFailure();
    // Notices are requested before the socket listens, so that no connection can come in
    // unannounced.
    plat_SocketSelect(listener, window, FTP_MSG_SOCKET, PLAT_FD_READ | PLAT_FD_ACCEPT | PLAT_FD_CLOSE);
    if (plat_SocketListen(listener, 0, port, 5)) {
      // Stored only once it listens; until then a failure has just the local socket to close.
      s().listener = listener;
      break;
    }
    // Read before the close, which could replace the last error with one of its own.
    int32_t code = plat_SocketLastError();
    plat_SocketClose(listener);
    // Other errors end the search at once, and so does a taken port on the sixteenth try. The loop
    // is therefore left by its break with a listener in place.
    if (code != kAddressInUse || attempt + 1 == kPortTries) return ftp_internal_SocketFailure();
  }
  char text[FTP_QUEUE_TEXT + 16];
  uint32_t result = ftp_internal_Command(type);
  if (result == FTP_OK) {
    // The prefix already holds the command and our address with commas; the port follows as high
    // and low byte, so 3875 becomes 15,35.
    std::snprintf(text, sizeof(text), "%s%d,%d\r\n", s().port_prefix, port >> 8, port & 0xff);
    result = ftp_internal_Command(text);
  }
  // This goes last: the server may connect as soon as it has the command, so the listener, the
  // type and the port must be settled by then.
  if (result == FTP_OK) result = ftp_internal_Command(command);
  if (result != FTP_OK) {
    // Closes the listener and a data connection that may have come already; otherwise the next
    // call would find a transfer running. A remembered close belongs to those sockets and is
    // dropped with them.
    ftp_internal_CloseData(false);
    s().close_pending = false;
  } else if (s().close_pending) {
    // The data came and went while the command's reply was awaited: its end is told now.
    s().close_pending = false;
    // Posted and not handled here, so the caller has its FTP_OK before the finish status is sent.
    plat_PostAppMessage(window, FTP_MSG_SOCKET, static_cast<uintptr_t>(s().data), PLAT_FD_CLOSE);
  }
  return result;
}

// The caller must have put its text in last_error first; this logs it and supplies the code to
// return.
uint32_t local_failure() {
  ftplog_Append(s().last_error);
  ftplog_Append("\n");
  return FTP_ERR_LOCAL_FILE;
}

// The local file made anew at the expected size.
uint32_t prepare_file(const char* local, int32_t expected_size) {
  // Opened only to learn whether the file exists. It is deleted, not overwritten, because the name
  // may match in another letter case and the new file must carry the name given here.
  int32_t old = plat_FileOpen(local, PLAT_FILE_READ);
  if (old >= 0) {
    plat_FileClose(old);
    if (plat_FileDelete(local) != 0) {
      std::snprintf(s().last_error, sizeof(s().last_error), "FTP_ERR: Error deleting %s", local);
      return local_failure();
    }
  }
  int32_t file = plat_FileOpen(local, PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (file < 0) {
    std::snprintf(s().last_error, sizeof(s().last_error), "FTP_ERR: Error creating %s", local);
    return local_failure();
  }
  // A negative size counts as 0. The size is no limit: later writes can grow the file, and
  // cut_file shortens it when less came.
  if (plat_FileSetSize(file, expected_size > 0 ? expected_size : 0) != 0) {
    plat_FileClose(file);
    std::snprintf(s().last_error, sizeof(s().last_error), "FTP_ERR: Error setting %s to size of %d bytes", local,
                  expected_size);
    return local_failure();
  }
  if (plat_FileClose(file) != 0) {
    std::snprintf(s().last_error, sizeof(s().last_error), "FTP_ERR: Error closing file %s.", local);
    return local_failure();
  }
  return FTP_OK;
}

// A chunk of a file transfer written at the received offset; false (the transfer aborted) on failure.
bool write_chunk(PLAT_HWND window, const char* data, int32_t n) {
  const char* name = s().local_file;
  // The file is opened and closed for each chunk, so no handle stays open between messages and the
  // received count alone gives the position. Without the create flag a file that has vanished is
  // an error.
  int32_t file = plat_FileOpen(name, PLAT_FILE_READ | PLAT_FILE_WRITE);
  if (file < 0) {
    ftp_internal_SetError("FTP_ERR: Error opening %s for update: %s (Size=%d)", name, std::strerror(errno), n);
  } else if (plat_FileSeek(file, s().received, 0) != s().received) {
    plat_FileClose(file);
    ftp_internal_SetError("FTP_ERR: Error seeking within %s for update.", name);
  } else if (plat_FileWrite(file, data, n) != n) {
    plat_FileClose(file);
    ftp_internal_SetError("FTP_ERR: Error writing to %s for update.", name);
  } else if (plat_FileClose(file) != 0) {
    ftp_internal_SetError("FTP_ERR: Error closing %s after update.", name);
  } else {
    // Raised only after the close has succeeded, since the next write starts at this count and
    // cut_file uses it as the final length.
    s().received += n;
    ftp_internal_Post(FTP_STATUS_PROGRESS, s().received);
    return true;
  }
  // Each failed branch ends here with its error text already set, which ftp_Abort needs for the
  // log.
  ftp_Abort(window);
  return false;
}

// One receive of the data connection: its bytes taken, -1 when the transfer was aborted.
int32_t read_data(PLAT_HWND window) {
  char chunk[kChunk];
  int32_t n = plat_SocketRecv(s().data, chunk, sizeof(chunk));
  if (n < 0) {
    // Nothing is waiting at the moment; this is no failure, and data_closed takes the 0 as a sign
    // that all was read.
    if (plat_SocketLastError() == PLAT_SOCK_WOULDBLOCK) return 0;
    ftp_internal_SocketFailure();
    ftp_Abort(window);
    return -1;
  }
  if (n == 0) return 0;
  if (!s().listing) return write_chunk(window, chunk, n) ? n : -1;
  // Checked before the copy: a listing of exactly FTP_LISTING_SIZE bytes still fits, and one byte
  // more aborts the transfer.
  if (s().listing_length + n > FTP_LISTING_SIZE) {
    ftp_internal_SetError("FTP_ERR: Listing longer than %d bytes.", FTP_LISTING_SIZE);
    ftp_Abort(window);
    return -1;
  }
  std::memcpy(s().listing_buffer + s().listing_length, chunk, static_cast<size_t>(n));
  s().listing_length += n;
  // Keeps the text terminated after each chunk. At the full size the zero goes to index
  // FTP_LISTING_SIZE, so the buffer needs one byte beyond that.
  s().listing_buffer[s().listing_length] = 0;
  return n;
}

void accept_data(PLAT_HWND window, int32_t error) {
  if (error) {
    wserr_SetText(error);
    ftp_Abort(window);
    return;
  }
  PLAT_SOCKET data = plat_SocketAccept(s().listener);
  // No connection to take after all; the listener stays open and the transfer goes on waiting.
  if (data == PLAT_NO_SOCKET) return;
  uint32_t address = 0;
  uint16_t port = 0;
  plat_SocketPeerAddress(data, &address, &port);
  char text[32];
  ftp_internal_AddressText(address, port, text, sizeof(text));
  // Only the control connection's server may open the data connection, and only once.
  if (address != s().peer_address || s().data != PLAT_NO_SOCKET) {
    // Only the new socket is closed. The listener stays, so the server can still connect after a
    // stranger has been turned away.
    ftplog_Appendf("Refused ftp data connection from %s\n", text);
    plat_SocketSetAbortiveClose(data);
    plat_SocketClose(data);
    return;
  }
  // Set before notices are requested, because ftp_internal_DataEvent ignores a socket that is not
  // the stored one.
  s().data = data;
  plat_SocketSelect(data, window, FTP_MSG_SOCKET, PLAT_FD_READ | PLAT_FD_CLOSE);
  // The status carries a pointer that is read after this function has returned, so the text must
  // lie in the shared state and not on the stack. The field must not be larger than the 32 bytes
  // of the local text.
  std::memcpy(s().data_text, text, sizeof(s().data_text));
  ftp_internal_Post(FTP_STATUS_DATA, reinterpret_cast<intptr_t>(s().data_text));
  if (s().listing)
    s().listing_length = 0;
  else
    s().received = 0;
  ftplog_Appendf("Received ftp server data connection from %s\n", text);
}

// The file cut to the bytes that came (it was made at the expected size).
bool cut_file() {
  const char* name = s().local_file;
  int32_t file = plat_FileOpen(name, PLAT_FILE_READ | PLAT_FILE_WRITE);
  if (file < 0) {
    ftp_internal_SetError("FTP_ERR: Error opening %s.", name);
    return false;
  }
  int32_t size = plat_FileSeek(file, 0, 2);
  // Only ever shortens: a file made at 8192 with 8 bytes received is cut to 8, while one made at
  // 10 that grew to 1046 is left alone.
  if (size > s().received && plat_FileSetSize(file, s().received) != 0) {
    plat_FileClose(file);
    ftp_internal_SetError("FTP_ERR: Error truncating %s to %d bytes.", name, s().received);
    return false;
  }
  if (plat_FileClose(file) != 0) {
    ftp_internal_SetError("FTP_ERR: Error closing %s.", name);
    return false;
  }
  return true;
}

// The data connection closed with everything read: the server's final reply decides.
void finish() {
  ftplog_Append("Waiting for ftp server final disposition\n");
  // Closed before the final reply is awaited. From here transfer_running is false, so an ftp_Abort
  // during the wait does nothing and cannot post a second finish.
  ftp_internal_CloseData(false);
  // Kept in a local because the shared flag is cleared before the reply, while the choice to cut a
  // file comes after it.
  bool listing = s().listing;
  s().listing = false;
  uint32_t result = ftp_internal_TakeReply();
  // Only a completion reply means that every byte came.
  bool ok = result == FTP_OK && s().last_code[0] == '2';
  // A reply can be accepted and still not be a completion, such as a 125 after the data; the error
  // text for it is made here.
  if (result == FTP_OK && !ok) {
    int32_t length = static_cast<int32_t>(std::strlen(s().last_reply));
    ftp_internal_SetError("FTP_ERR: Server response %s (%d bytes)", s().last_reply, length);
  } else if (result == FTP_ERR_REPLY && s().last_reply[0]) {
    int32_t length = static_cast<int32_t>(std::strlen(s().last_reply));
    ftp_internal_SetError("FTP_ERR: Server response %s (%d bytes)", s().last_reply, length);
  }
  // Done after a failed reply as well, so that the file never keeps the padding of its expected
  // size.
  if (!listing && !cut_file()) ok = false;
  ftp_internal_Post(FTP_STATUS_FINISHED, ok ? FTP_FINISHED_OK : FTP_FINISHED_FAILED);
}

void data_closed(PLAT_HWND window, PLAT_SOCKET socket, int32_t error) {
  ftplog_Append("ftp server data connection closed\n");
  if (error) {
    wserr_SetText(error);
    ftp_Abort(window);
    return;
  }
  // Bytes still waiting are read first, the close told again after them.
  int32_t n = read_data(window);
  if (n < 0) return;
  if (n > 0) {
    // One chunk is read per message. With 3000 bytes waiting, three rounds take 1024, 1024 and
    // 952, and a fourth finds nothing and goes on to the finish. Other messages can run in
    // between.
    plat_PostAppMessage(window, FTP_MSG_SOCKET, static_cast<uintptr_t>(socket), PLAT_FD_CLOSE);
    return;
  }
  // The final reply is taken once the command that started the transfer has its own.
  if (s().reading) {
    // start_transfer posts the close again when its command has succeeded, or drops it when the
    // command has failed.
    s().close_pending = true;
    return;
  }
  finish();
}

}  // namespace

// May be called at any stage, as sockets that are not open are skipped. Resetting the fields makes
// transfer_running false and turns later notices for these sockets into strays.
void ftp_internal_CloseData(bool abortive) {
  for (PLAT_SOCKET* socket : {&s().data, &s().listener}) {
    if (*socket == PLAT_NO_SOCKET) continue;
    if (abortive) plat_SocketSetAbortiveClose(*socket);
    plat_SocketClose(*socket);
    *socket = PLAT_NO_SOCKET;
  }
}

void ftp_internal_DataEvent(PLAT_HWND window, PLAT_SOCKET socket, int32_t event, int32_t error) {
  if (socket == s().listener) {
    if (event == PLAT_FD_ACCEPT) accept_data(window, error);
    return;
  }
  // A notice can still be in the queue when its socket has been closed; it matches neither field
  // and is dropped.
  if (socket != s().data) return;
  if (event == PLAT_FD_READ) {
    if (error) {
      wserr_SetText(error);
      ftp_Abort(window);
      return;
    }
    read_data(window);
  } else if (event == PLAT_FD_CLOSE) {
    data_closed(window, socket, error);
  }
}

uint32_t ftp_List(PLAT_HWND window, const char* directory) {
  if (s().control == PLAT_NO_SOCKET) {
    ftp_internal_SetError("FTP_ERR: Cannot invoke FTP commands until connected.");
    return FTP_ERR_ABORT;
  }
  if (!clean(directory)) {
    ftp_internal_SetError("FTP_ERR: Bad name %s.", directory ? directory : "");
    return FTP_ERR_NAME;
  }
  char command[FTP_QUEUE_TEXT];
  std::snprintf(command, sizeof(command), "CWD %s\r\n", directory);
  // The folder stays in force on the server: ftp_Retrieve sends a bare name, which is looked up in
  // the folder set here.
  uint32_t result = ftp_internal_Command(command);
  if (result != FTP_OK) return result;
  if (transfer_running()) {
    ftp_internal_SetError("FTP_ERR: Cannot invoke another file transfer until current transfer is complete.");
    return FTP_ERR_BUSY;
  }
  // Set before the commands go out, because data may arrive while their replies are awaited, and
  // read_data chooses between buffer and file by this flag.
  s().listing = true;
  s().close_pending = false;
  s().listing_length = 0;
  s().listing_buffer[0] = 0;
  result = start_transfer(window, "TYPE A\r\n", "NLST\r\n");
  if (result != FTP_OK) s().listing = false;
  return result;
}

uint32_t ftp_Retrieve(PLAT_HWND window, const char* remote, const char* local, int32_t expected_size) {
  if (s().control == PLAT_NO_SOCKET) {
    ftp_internal_SetError("FTP_ERR: Cannot invoke FTP commands until connected.");
    return FTP_ERR_NOT_CONNECTED;
  }
  if (transfer_running()) {
    ftp_internal_SetError("FTP_ERR: Cannot invoke another file transfer until current transfer is complete.");
    return FTP_ERR_BUSY;
  }
  if (!local || std::strlen(local) > static_cast<size_t>(FTP_LOCAL_NAME_MAX)) {
    // At most 300 characters of the name are shown, which leaves room for the rest of the message.
    ftp_internal_SetError("FTP_ERR: File name %.300s too long.", local ? local : "");
    return FTP_ERR_NAME;
  }
  // RETR with its blank, the CR LF and the terminator take 8 bytes, so a name within this limit is
  // never cut in the command buffer.
  if (!clean(remote) || std::strlen(remote) > static_cast<size_t>(FTP_QUEUE_TEXT - 16)) {
    ftp_internal_SetError("FTP_ERR: Bad name %.300s.", remote ? remote : "");
    return FTP_ERR_NAME;
  }
  // The file must exist before RETR is sent: chunks can come while the reply is awaited, and
  // write_chunk does not create files.
  uint32_t result = prepare_file(local, expected_size);
  if (result != FTP_OK) return result;
  // Copied because the chunks arrive after this call has returned, when the caller's text may be
  // gone.
  std::snprintf(s().local_file, sizeof(s().local_file), "%s", local);
  s().received = 0;
  s().listing = false;
  s().close_pending = false;
  char command[FTP_QUEUE_TEXT];
  std::snprintf(command, sizeof(command), "RETR %s\r\n", remote);
  return start_transfer(window, "TYPE I\r\n", command);
}

int32_t ftp_InListing(const char* name) {
  if (!name) return 0;
  size_t want = std::strlen(name);
  const char* p = s().listing_buffer;
  const char* end = p + s().listing_length;
  while (p < end) {
    // Only CR LF separates names. A last line without it runs to the end of what has been
    // received.
    const char* line_end = static_cast<const char*>(memmem(p, static_cast<size_t>(end - p), "\r\n", 2));
    const char* stop = line_end ? line_end : end;
    // The lengths are compared first, so zph.ex does not match zph.exe, and memcmp makes the
    // letter case count.
    if (static_cast<size_t>(stop - p) == want && std::memcmp(p, name, want) == 0) return 1;
    p = line_end ? line_end + 2 : end;
  }
  return 0;
}

// Does nothing without a transfer. The error text must be set before the call, since it is logged
// here. The window gets a failed finish, so a caller waiting for the end is released; the control
// connection is not touched.
void ftp_Abort(PLAT_HWND window) {
  if (!transfer_running()) return;
  ftp_internal_CloseData(true);
  s().listing = false;
  s().window = window;
  ftp_internal_Post(FTP_STATUS_FINISHED, FTP_FINISHED_FAILED);
  ftplog_Append(s().last_error);
  ftplog_Append("\n");
}

// The pointer leads into the shared buffer, which the next ftp_List clears, so a caller that needs
// the text longer must copy it. The length may be null.
const char* ftp_Listing(int32_t* length) {
  if (length) *length = s().listing_length;
  return s().listing_buffer;
}

// True from the start of ftp_List's transfer until finish or ftp_Abort clears it, or the start
// itself fails.
bool ftp_IsListing() { return s().listing; }
