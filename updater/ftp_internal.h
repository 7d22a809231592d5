// The FTP client's shared state between its connection and transfer halves.
#pragma once
#include <cstdint>

#include "updater/ftp.h"
#include "updater/ftp_reply.h"

struct FTP_STATE {
  bool initialised;
  PLAT_SOCKET control, listener, data;
  PLAT_HWND window;       // the owner of the notices
  uint32_t peer_address;  // the control connection's server
  char last_error[512];
  char reply[FTP_REPLY_SIZE + 1];  // the reply being read (and one more for its terminator)
  int32_t reply_length;
  bool read_ready;       // the control handler has read bytes
  bool reading;          // a reply is awaited: the control handler reads
  int32_t socket_error;  // the control handler's last event error
  bool connect_done;     // the control handler saw the connect
  char last_code[4];
  char last_reply[FTP_QUEUE_TEXT];  // the last reply taken, for the final disposition's text
  char queue[FTP_QUEUE_ENTRIES][FTP_QUEUE_TEXT];
  int32_t queue_count;
  uint16_t next_port;
  char port_prefix[32];  // "PORT a,b,c,d,"
  bool listing;
  bool close_pending;  // the data connection closed while a reply was awaited
  char local_file[FTP_LOCAL_NAME_MAX + 1];
  int32_t received;
  char listing_buffer[FTP_LISTING_SIZE + 1];
  int32_t listing_length;
  char control_text[32];  // the texts that FTP_MSG_STATUS 4 and 5 point to
  char data_text[32];
};

FTP_STATE& ftp_internal_State();
// Sets the last error (and logs it).
void ftp_internal_SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The socket layer's last error as the last error, with bit 31 set on its code.
uint32_t ftp_internal_SocketFailure();
// Sends the command whole on the control connection and takes the next reply.
uint32_t ftp_internal_Command(const char* command);
// The next reply: a queued one first, else one read from the control connection.
uint32_t ftp_internal_TakeReply();
// Posts FTP_MSG_STATUS to the owner.
void ftp_internal_Post(uintptr_t status, intptr_t value);
// "a.b.c.d:port" of an address in host order.
void ftp_internal_AddressText(uint32_t address, uint16_t port, char* out, int32_t size);
// Closes the listening and data sockets (at once with abortive).
void ftp_internal_CloseData(bool abortive);
// A notice of the listening or data socket (the control connection's are the connection half's).
void ftp_internal_DataEvent(PLAT_HWND window, PLAT_SOCKET socket, int32_t event, int32_t error);
