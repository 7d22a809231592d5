// The FTP conversation's log "quillftp.log" in the current directory, kept to its last 64 KB.
#pragma once
#include <cstdint>

constexpr const char* FTP_LOG_NAME = "quillftp.log";
// Past this size the log is cut to its last FTP_LOG_KEEP bytes.
constexpr int32_t FTP_LOG_LIMIT = 98304;
constexpr int32_t FTP_LOG_KEEP = 65536;

// Logging on or off; a failed write turns it off.
void ftplog_SetOn(bool on);
bool ftplog_IsOn();
// Appends the text (the file opened for appending and closed again), then cuts the log when it
// has grown past the limit.
void ftplog_Append(const char* text);
// The same for a formatted text (cut at 1024 characters).
void ftplog_Appendf(const char* format, ...) __attribute__((format(printf, 1, 2)));
