// The HTTP/1.0 client: the request texts, one transfer over a socket while messages are pumped,
// the header's handling and the Basic authorization dialogue.
#include "lobby/web.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "lobby/cookie.h"
#include "netshared/wserr.h"
#include "platform/plat_fielddialog.h"
#include "platform/plat_sockerr.h"
#include "platform/plat_socket.h"

namespace {

constexpr int32_t kFieldSize = WEB_FIELD_MAX + 1;

// The last failure's text: kept for the whole run, overwritten by each failure.
char g_last_error[512];
// The connection of the transfer under way: cleared before each connect.
bool g_connected = false;
int32_t g_connect_error = 0;
// The realm of the last challenge, and the realm, host and credentials the player answered
// (the whole run; never saved).
char g_realm[kFieldSize];
char g_remembered_realm[kFieldSize];
char g_remembered_host[COOKIE_HOST_SIZE];
char g_credentials[2 * kFieldSize];
bool g_remembered = false;

// A request that would carry a control byte in its host or path is refused: a page's link
// could otherwise add header lines to it.
bool clean(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7f) return false;
  return true;
}

int32_t socket_failure() {
  int32_t code = plat_SocketLastError();
  if (code == 0) code = PLAT_SOCK_OTHER;
  wserr_SetText(code);
  return code;
}

// Takes one queued message and dispatches it: 1 when there was one, 0 when none, -1 for quit.
int32_t pump_one() {
  PLAT_MSG m;
  if (!plat_PeekMessage(&m, 0, 0, true)) return 0;
  if (m.message == WM_QUIT) return -1;
  plat_TranslateMessage(&m);
  plat_DispatchMessage(&m);
  return 1;
}

// Pumps one message after an attempt, sleeping in the message wait (the socket's events end
// it) when the attempt must be repeated and nothing was queued.
bool pump_after(bool again) {
  int32_t pumped = pump_one();
  if (pumped < 0) return false;
  if (again && pumped == 0) plat_WaitMessage(100);
  return true;
}

// One connection: connect to port 80, send the request, read until the server closes or the
// buffer is full. On 0 the buffer holds *size bytes and a terminator.
int32_t transfer(const char* host, const std::string& request, char* buffer, int32_t* size, PLAT_HWND window) {
  int32_t capacity = *size;
  *size = 0;
  if (capacity > 0) buffer[0] = 0;
  uint32_t address = web_ResolveHost(host);
  if (!address) return socket_failure();
  // A transfer that ended early (a quit in its wait) may have left its socket's notices queued;
  // that socket is closed, and its number may come back for this one, so they are dropped.
  PLAT_MSG stale;
  while (plat_PeekMessage(&stale, WEB_SOCKET_MESSAGE, WEB_SOCKET_MESSAGE, true)) {
  }
  PLAT_SOCKET s = plat_SocketOpen();
  if (s == PLAT_NO_SOCKET) return socket_failure();
  // The connect is what the window hears of; the other events only end the message wait.
  plat_SocketSelect(s, window, WEB_SOCKET_MESSAGE, PLAT_FD_CONNECT | PLAT_FD_READ | PLAT_FD_WRITE | PLAT_FD_CLOSE);
  g_connected = false;
  g_connect_error = 0;
  int32_t result = 0;
  auto fail = [&](int32_t code) {
    plat_SocketClose(s);
    return code;
  };
  if (!plat_SocketConnect(s, address, 80) && plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK)
    return fail(socket_failure());
  while (!g_connected) {
    if (g_connect_error) return fail(g_connect_error);
    if (!pump_after(true)) return fail(WEB_ERR_QUIT);
  }
  size_t sent = 0;
  while (sent < request.size()) {
    int32_t n = plat_SocketSend(s, request.data() + sent, static_cast<int32_t>(request.size() - sent));
    bool again = n < 0 && plat_SocketLastError() == PLAT_SOCK_WOULDBLOCK;
    if (n > 0) sent += static_cast<size_t>(n);
    if (n < 0 && !again) return fail(socket_failure());
    if (!pump_after(again)) return fail(WEB_ERR_QUIT);
  }
  int32_t got = 0;
  while (got < capacity - 1) {
    int32_t n = plat_SocketRecv(s, buffer + got, capacity - 1 - got);
    if (n == 0) break;
    bool again = n < 0 && plat_SocketLastError() == PLAT_SOCK_WOULDBLOCK;
    if (n > 0) got += n;
    if (n < 0 && !again) return fail(socket_failure());
    if (!pump_after(again)) return fail(WEB_ERR_QUIT);
  }
  if (capacity > 0) buffer[got] = 0;
  *size = got;
  plat_SocketClose(s);
  return result;
}

bool has_header(const char* buffer, int32_t size) {
  if (size < 5 || strncasecmp(buffer, "HTTP/", 5) != 0) return false;
  return memmem(buffer, static_cast<size_t>(size), "\r\n\r\n", 4) != nullptr;
}

// Hands the header to the cookie jar (when asked) and moves the body to the buffer's start.
void finish(const char* host, char* buffer, int32_t* size, bool cookies) {
  if (!has_header(buffer, *size)) return;
  if (cookies) cookie_ParseSetCookie(host, buffer, *size);
  auto* end = static_cast<char*>(memmem(buffer, static_cast<size_t>(*size), "\r\n\r\n", 4)) + 4;
  int32_t body = *size - static_cast<int32_t>(end - buffer);
  std::memmove(buffer, end, static_cast<size_t>(body));
  buffer[body] = 0;
  *size = body;
}

bool build(std::string* out, const std::string& head, const char* body, int32_t body_length) {
  try {
    *out = head;
    if (body && body_length > 0) out->append(body, static_cast<size_t>(body_length));
    return true;
  } catch (const std::bad_alloc&) {
    std::snprintf(g_last_error, sizeof(g_last_error), "HTTP_ERR: Error attempting to allocate %d bytes",
                  static_cast<int>(head.size()) + (body_length > 0 ? body_length : 0));
    return false;
  }
}

// A GET, with an Authorization line when credentials are given; the response as received.
int32_t get(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window,
            const char* credentials) {
  if (!clean(host) || !clean(path)) {
    *size = 0;
    if (buffer) buffer[0] = 0;
    wserr_SetText(10022);
    return 10022;
  }
  std::string head;
  try {
    head = std::string("GET /") + path + " HTTP/1.0\r\nHost: ";
    for (const char* p = host; *p; ++p) head += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    char cookie[COOKIE_NAME_SIZE + COOKIE_VALUE_SIZE + 16];
    cookie_RequestHeader(host, cookie, sizeof(cookie));
    head += cookie;
    if (credentials) {
      char encoded[4 * sizeof(g_credentials)];
      int32_t n =
          web_Base64Encode(credentials, static_cast<int32_t>(std::strlen(credentials)), encoded, sizeof(encoded));
      head += "\r\nAuthorization: Basic ";
      if (n > 0) head.append(encoded, static_cast<size_t>(n));
    }
    head += "\r\n\r\n";
  } catch (const std::bad_alloc&) {
    std::snprintf(g_last_error, sizeof(g_last_error), "HTTP_ERR: Error attempting to allocate %d bytes", 0);
    return WEB_ERR_ALLOC;
  }
  std::string request;
  if (!build(&request, head, nullptr, 0)) return WEB_ERR_ALLOC;
  return transfer(host, request, buffer, size, window);
}

bool challenged(const char* buffer, int32_t size) {
  return has_header(buffer, size) && web_FindHeader(buffer, "WWW-Authenticate:") >= 0;
}

// AUTHORIZATIONBOX: 1 with the credentials text built from the two fields, 0 for Cancel.
int32_t ask_credentials(PLAT_HWND window, const char* host, char* credentials) {
  char prompt[2 * kFieldSize + COOKIE_HOST_SIZE + 32];
  std::snprintf(prompt, sizeof(prompt), "Enter username for %s at %s", g_realm, host);
  char user[kFieldSize] = {}, password[kFieldSize] = {};
  PLAT_FIELD_DIALOG d{"AUTHORIZATIONBOX", "Username and Password Required", prompt, 2,
                      {user, password},   {kFieldSize, kFieldSize}};
  if (plat_FieldDialog(window, &d) != 1) return 0;
  std::snprintf(credentials, sizeof(g_credentials), "%s:%s", user, password);
  return 1;
}

void remember(const char* host, const char* credentials) {
  std::snprintf(g_remembered_realm, sizeof(g_remembered_realm), "%s", g_realm);
  std::snprintf(g_remembered_host, sizeof(g_remembered_host), "%s", host);
  std::snprintf(g_credentials, sizeof(g_credentials), "%s", credentials);
  g_remembered = true;
}

}  // namespace

int32_t web_Startup() {
  wserr_BindLastError(g_last_error, sizeof(g_last_error), nullptr);
  cookie_Load();
  return 0;
}

void web_Shutdown() { cookie_Save(); }

const char* web_LastError() { return g_last_error; }

uint32_t web_ResolveHost(const char* host) {
  uint32_t address = 0;
  return plat_SocketResolve(host, &address) ? address : 0;
}

int32_t web_OnSocketEvent(intptr_t event_word) {
  if (plat_SocketEventOf(event_word) != PLAT_FD_CONNECT) return 0;
  int32_t error = plat_SocketErrorOf(event_word);
  if (error) {
    wserr_SetText(error);
    g_connect_error = error;
    return error;
  }
  g_connected = true;
  return 0;
}

int32_t web_GetWithAuth(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window,
                        const char* credentials) {
  int32_t result = get(host, path, buffer, size, window, credentials);
  if (result == 0) finish(host, buffer, size, true);
  return result;
}

int32_t web_GetPrompted(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window,
                        const char* credentials) {
  int32_t capacity = *size;
  char current[sizeof(g_credentials)];
  std::snprintf(current, sizeof(current), "%s", credentials ? credentials : "");
  for (;;) {
    *size = capacity;
    int32_t result = get(host, path, buffer, size, window, current);
    if (result) return result;
    if (!challenged(buffer, *size)) {
      finish(host, buffer, size, true);
      return 0;
    }
    web_ParseRealm(buffer);
    PLAT_FIELD_DIALOG retry{"RETRYBOX", "Authorization failed", "Authorization failed.  Retry?", 0, {}, {}};
    if (plat_FieldDialog(window, &retry) != 1 || !ask_credentials(window, host, current)) {
      finish(host, buffer, size, false);
      return 0;
    }
    remember(host, current);
  }
}

int32_t web_Get(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window) {
  int32_t capacity = *size;
  int32_t result = get(host, path, buffer, size, window, nullptr);
  if (result) return result;
  if (!challenged(buffer, *size)) {
    finish(host, buffer, size, true);
    return 0;
  }
  web_ParseRealm(buffer);
  // Credentials answer only the host that asked for them under that realm.
  if (g_remembered && !std::strcmp(g_realm, g_remembered_realm) && !strcasecmp(host, g_remembered_host)) {
    *size = capacity;
    return web_GetWithAuth(host, path, buffer, size, window, g_credentials);
  }
  char credentials[sizeof(g_credentials)];
  if (!ask_credentials(window, host, credentials)) {
    finish(host, buffer, size, false);
    return 0;
  }
  remember(host, credentials);
  *size = capacity;
  return web_GetPrompted(host, path, buffer, size, window, credentials);
}

int32_t web_Post(const char* host, const char* path, const char* body, int32_t body_length, char* buffer, int32_t* size,
                 PLAT_HWND window) {
  if (!clean(host) || !clean(path) || body_length < 0) {
    *size = 0;
    if (buffer) buffer[0] = 0;
    wserr_SetText(10022);
    return 10022;
  }
  // The length line lets an HTTP/1.0 server read the whole body: the client never half-closes.
  std::string head =
      std::string("POST ") + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body_length) + "\r\n\r\n";
  std::string request;
  if (!build(&request, head, body, body_length)) return WEB_ERR_ALLOC;
  int32_t result = transfer(host, request, buffer, size, window);
  if (result == 0) finish(host, buffer, size, true);
  return result;
}

int32_t web_FindHeader(const char* response, const char* name) {
  const char* end = std::strstr(response, "\r\n\r\n");
  size_t limit = end ? static_cast<size_t>(end - response) : std::strlen(response);
  size_t n = std::strlen(name);
  for (size_t i = 0; i + n <= limit; ++i)
    if (strncasecmp(response + i, name, n) == 0) return static_cast<int32_t>(i);
  return -1;
}

int32_t web_ParseRealm(const char* response) {
  if (web_FindHeader(response, "WWW-Authenticate:") < 0) return 0;
  g_realm[0] = 0;
  int32_t at = web_FindHeader(response, "realm=");
  if (at < 0) return 1;
  const char* p = response + at + 6;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') ++p;
  int32_t n = 0;
  while (p[n] && p[n] != '"' && p[n] != '\r' && p[n] != '\n' && n < WEB_FIELD_MAX) ++n;
  std::memcpy(g_realm, p, static_cast<size_t>(n));
  g_realm[n] = 0;
  return 1;
}

const char* web_CurrentRealm() { return g_realm; }

int32_t web_Base64Encode(const void* data, int32_t length, char* out, int32_t capacity) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (length < 0 || capacity < 4 * ((length + 2) / 3) + 1) return -1;
  const auto* in = static_cast<const unsigned char*>(data);
  int32_t w = 0;
  for (int32_t i = 0; i < length; i += 3) {
    uint32_t v = static_cast<uint32_t>(in[i]) << 16;
    if (i + 1 < length) v |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (i + 2 < length) v |= in[i + 2];
    out[w++] = kAlphabet[(v >> 18) & 63];
    out[w++] = kAlphabet[(v >> 12) & 63];
    out[w++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
    out[w++] = i + 2 < length ? kAlphabet[v & 63] : '=';
  }
  out[w] = 0;
  return w;
}

void web_ForgetCredentials() {
  g_realm[0] = g_remembered_realm[0] = g_remembered_host[0] = g_credentials[0] = 0;
  g_remembered = false;
}
