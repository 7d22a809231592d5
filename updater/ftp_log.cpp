// The FTP log: each entry appended to "quillftp.log", the file cut to its last 64 KB once it passes 96 KB.
#include "updater/ftp_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/plat_file.h"
#include "platform/plat_filesave.h"

namespace {

// On while the updater runs with /LOG and no write has failed.
bool g_on = false;

// Reads the last bytes of the open file, closes it and writes them as the whole log.
void keep_tail(int32_t file, int32_t size) {
  std::unique_ptr<char[]> tail(new (std::nothrow) char[FTP_LOG_KEEP]);
  bool read = tail && plat_FileSeek(file, size - FTP_LOG_KEEP, 0) >= 0 &&
              plat_FileRead(file, tail.get(), FTP_LOG_KEEP) == FTP_LOG_KEEP;
  plat_FileClose(file);
  if (!read || !plat_FileReplace(FTP_LOG_NAME, tail.get(), FTP_LOG_KEEP, false)) g_on = false;
}

}  // namespace

void ftplog_SetOn(bool on) { g_on = on; }

bool ftplog_IsOn() { return g_on; }

void ftplog_Append(const char* text) {
  if (!g_on || !text) return;
  int32_t file = plat_FileOpen(FTP_LOG_NAME, PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE);
  if (file < 0) {
    g_on = false;
    return;
  }
  int32_t length = static_cast<int32_t>(std::strlen(text));
  int32_t size = plat_FileSeek(file, 0, 2);
  if (size < 0 || plat_FileWrite(file, text, length) != length) {
    g_on = false;
    plat_FileClose(file);
    return;
  }
  size += length;
  if (size > FTP_LOG_LIMIT) {
    keep_tail(file, size);
    return;
  }
  if (plat_FileClose(file) != 0) g_on = false;
}

void ftplog_Appendf(const char* format, ...) {
  if (!g_on) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ftplog_Append(text);
}
