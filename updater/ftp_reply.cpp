// The FTP control replies as text: the end of a multi-line reply, and the queue of replies that arrived with it.
#include "updater/ftp_reply.h"

#include <cstring>

namespace {

bool starts_follower(const char* line, int32_t left, const char* code) {
  if (left < 4 || line[0] < '1' || line[0] > '5' || line[3] != ' ') return false;
  return std::strncmp(line, code, 3) != 0;
}

}  // namespace

int32_t ftpr_ReplyEnd(const char* text, int32_t length) {
  if (!text || length <= 0) return 0;
  const char* first_end = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(length)));
  if (length < 4 || text[3] != '-') return first_end ? static_cast<int32_t>(first_end - text) + 1 : 0;
  // A multi-line reply: its closing line repeats the code with a blank.
  for (int32_t at = 0; at < length;) {
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', static_cast<size_t>(length - at)));
    if (!end) return 0;
    int32_t next = static_cast<int32_t>(end - text) + 1;
    if (at > 0 && length - at >= 4 && std::memcmp(text + at, text, 3) == 0 && text[at + 3] == ' ') return next;
    at = next;
  }
  return 0;
}

int32_t ftpr_QueueFollowers(const char* text, int32_t length, int32_t start, const char* code,
                            char (*queue)[FTP_QUEUE_TEXT], int32_t count) {
  if (!text || start < 0 || start >= length) return count;
  int32_t open = -1;  // where the reply being copied started
  auto close_entry = [&](int32_t end) {
    if (open < 0) return;
    if (count < FTP_QUEUE_ENTRIES) {
      int32_t n = end - open < FTP_QUEUE_TEXT - 1 ? end - open : FTP_QUEUE_TEXT - 1;
      std::memcpy(queue[count], text + open, static_cast<size_t>(n));
      queue[count][n] = 0;
      count++;
    }
    open = -1;
  };
  for (int32_t at = start; at < length;) {
    if (starts_follower(text + at, length - at, code)) {
      close_entry(at);
      open = at;
    }
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', static_cast<size_t>(length - at)));
    at = end ? static_cast<int32_t>(end - text) + 1 : length;
  }
  close_entry(length);
  return count;
}

int32_t ftpr_IsSuccess(const char* text) { return text && (text[0] == '1' || text[0] == '2' || text[0] == '3'); }
