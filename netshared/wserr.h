// Socket error texts shared by the lobby browser and the updater: one fixed text for each code.
#pragma once
#include <cstddef>
#include <cstdint>

// The code a failed start of the sockets layer answers.
constexpr int32_t WSERR_START_FAILED_CODE = 10091;
// The text that a failed start of the sockets layer writes.
extern const char* const wserr_StartUpText;
// The text for a code that is not in the table.
extern const char* const wserr_UnknownText;

// The fixed text of a code; the unknown text for a code outside the table. Never null.
const char* wserr_Text(int32_t code);
// How many codes the table lists, and the code of row i (0 when i is out of range).
int32_t wserr_TableSize();
int32_t wserr_TableCode(int32_t row);

// The program's last-error buffer that wserr_SetText writes (size bytes with its terminator),
// and a routine called with each text written there (the updater's log), or null.
void wserr_BindLastError(char* buffer, size_t size, void (*written)(const char* text));
// Copies the code's text into the bound last-error buffer (cut to its size) and hands it to
// the bound routine; with no buffer bound only the routine sees it.
void wserr_SetText(int32_t code);
// Writes the start-up text and answers WSERR_START_FAILED_CODE.
int32_t wserr_SetStartUpFailed();
// Writes the text of the socket layer's last error and answers its code: the browser's form.
int32_t wserr_SetLastError();
// The same, with bit 31 set on the answer, which tells a socket failure from a reply code:
// the updater's form.
uint32_t wserr_SetLastErrorMarked();
