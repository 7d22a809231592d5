// The lobby browser's HTTP/1.0 client: one connection a request, Basic authorization, cookies.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// The socket message the notify window receives (the window-user base plus 55).
constexpr uint32_t WEB_SOCKET_MESSAGE = 1079;
// Results beside 0 and the socket codes.
constexpr int32_t WEB_ERR_ALLOC = 70;
constexpr int32_t WEB_ERR_QUIT = 71;
// Longest user name, password and realm (without the terminator).
constexpr int32_t WEB_FIELD_MAX = 127;

// Starts the sockets layer and loads the cookie jar: 0, or 10091.
int32_t web_Startup();
// Saves the cookie jar.
void web_Shutdown();
// The text of the last failure.
const char* web_LastError();
// The host's address in host order (the dotted form first), 0 when it has none.
uint32_t web_ResolveHost(const char* host);

// The requests. buffer holds *size bytes with the terminator; on return it holds the body,
// terminated, and *size its length. path is the URL's part after the "/" that follows the host
// (web_Post: beginning with "/"). Answers 0, a socket code, WEB_ERR_ALLOC or WEB_ERR_QUIT.
// The notify window's procedure hands the socket message to web_OnSocketEvent.
int32_t web_Get(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window);
int32_t web_GetWithAuth(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window,
                        const char* credentials);
int32_t web_GetPrompted(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window,
                        const char* credentials);
int32_t web_Post(const char* host, const char* path, const char* body, int32_t body_length, char* buffer, int32_t* size,
                 PLAT_HWND window);
// The notify window's socket message: a completed connect sets the connected flag (0), or
// with an error sets the last error and answers the code. Other events are ignored (0).
int32_t web_OnSocketEvent(intptr_t event_word);

// Where the name (any case) stands in the response's header, before the first "\r\n\r\n"
// (the response is terminated); -1 when it does not.
int32_t web_FindHeader(const char* response, const char* name);
// 1 with the challenge's realm taken as the current realm, 0 when the header has no challenge.
int32_t web_ParseRealm(const char* response);
const char* web_CurrentRealm();
// Base64 of the bytes taken unsigned into out: the length written, or -1 when capacity is
// below 4 x ceil(length / 3) + 1.
int32_t web_Base64Encode(const void* data, int32_t length, char* out, int32_t capacity);
// Forgets the remembered realm, host and credentials (a new run).
void web_ForgetCredentials();
