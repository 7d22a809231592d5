// The updater's FTP client: one control connection, and a data connection in active mode for every listing and file.
#pragma once
#include <cstdint>

#include "platform/plat_socket.h"
#include "platform/plat_window.h"

// The owner window's messages: the transfer status this module posts, the socket notices its
// procedure hands to ftp_OnSocketEvent, and the user's abort, which ends any wait of this module.
constexpr uint32_t FTP_MSG_STATUS = 3024;
constexpr uint32_t FTP_MSG_SOCKET = 3025;
constexpr uint32_t FTP_MSG_ABORT = 3026;
// FTP_MSG_STATUS's first parameter, and the second's values for a finished transfer.
constexpr uintptr_t FTP_STATUS_FINISHED = 1;   // FTP_FINISHED_OK or FTP_FINISHED_FAILED
constexpr uintptr_t FTP_STATUS_PROGRESS = 2;   // the bytes received so far
constexpr uintptr_t FTP_STATUS_LOGGED_IN = 3;  // 2
constexpr uintptr_t FTP_STATUS_CONTROL = 4;    // points to the server's "a.b.c.d:port"
constexpr uintptr_t FTP_STATUS_DATA = 5;       // points to the data peer's "a.b.c.d:port"
constexpr intptr_t FTP_FINISHED_OK = 1;
constexpr intptr_t FTP_FINISHED_FAILED = 0x20002;

// Results. Those with bit 31 set are fatal for the whole run: a socket error's code with the bit,
// or one of the three below.
constexpr uint32_t FTP_OK = 0;
constexpr uint32_t FTP_ERR_ABORT = 4;  // the user's abort, or a listing without connection
constexpr uint32_t FTP_ERR_NAME = 6;   // a local name too long, or a name that would break its command
constexpr uint32_t FTP_ERR_REINIT = 8;
constexpr uint32_t FTP_ERR_CONNECTED = 9;
constexpr uint32_t FTP_ERR_REPLY = 10;  // the server answered with a failure
constexpr uint32_t FTP_ERR_NOT_CONNECTED = 0x80000004u;
constexpr uint32_t FTP_ERR_BUSY = 0x80000005u;
constexpr uint32_t FTP_ERR_LOCAL_FILE = 0x80000007u;
constexpr uint32_t FTP_SOCKET_ERROR_BIT = 0x80000000u;

// The server's port, the data ports' range and the password of an anonymous login.
constexpr uint16_t FTP_PORT = 21;
constexpr uint16_t FTP_DATA_PORT_FIRST = 3875;
constexpr uint16_t FTP_DATA_PORT_LAST = 18874;
constexpr const char* FTP_ANONYMOUS_PASSWORD = "update@localhost";
// The listing buffer's capacity: a longer listing fails.
constexpr int32_t FTP_LISTING_SIZE = 65536;
// The longest local file name.
constexpr int32_t FTP_LOCAL_NAME_MAX = 260;

// Once a run, with the log on or off: 0, or FTP_ERR_REINIT for a second call before
// ftp_Shutdown. Seeds the random generator with the time and picks the first data port.
uint32_t ftp_Init(bool log);
// Closes the control connection and any transfer; ftp_Init may then be called again.
void ftp_Shutdown();
// Connects to port 21 of the host and logs in (user "anonymous" and the anonymous password
// when null). Messages are pumped while the connection is made and while replies are awaited.
uint32_t ftp_Connect(PLAT_HWND window, const char* host, const char* user, const char* password);
// Closes the control connection at once (linger 0).
void ftp_Close();
// "CWD directory", then a listing of it with NLST; the names arrive through the window's
// socket notices, and FTP_MSG_STATUS (1, ...) tells the end.
uint32_t ftp_List(PLAT_HWND window, const char* directory);
// Prepares the local file (deleted, made anew at the expected size) and starts "RETR remote" in
// image type; the bytes arrive through the window's socket notices, and FTP_MSG_STATUS
// (1, ...) tells the end, after which the file holds exactly the bytes that came.
uint32_t ftp_Retrieve(PLAT_HWND window, const char* remote, const char* local, int32_t expected_size);
// 1 when a line of the last listing (lines end with CR LF) equals the name exactly.
int32_t ftp_InListing(const char* name);
// Ends a transfer under way: the data sockets closed at once, FTP_MSG_STATUS (1, failed) posted
// and the last error logged. Nothing when none runs.
void ftp_Abort(PLAT_HWND window);
// The owner's FTP_MSG_SOCKET: dispatched by socket to the control, data or listening handler.
void ftp_OnSocketEvent(PLAT_HWND window, PLAT_SOCKET socket, intptr_t event);
// The text of the last failure.
const char* ftp_LastError();

// The last listing's bytes, and whether a listing is under way.
const char* ftp_Listing(int32_t* length);
bool ftp_IsListing();
// The data port the next transfer starts from (it adds 1 first); tests set it.
uint16_t ftp_NextDataPort();
void ftp_SetNextDataPort(uint16_t port);
