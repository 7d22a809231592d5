// The FTP control replies as text: where a reply ends, and the further replies that came in the same read.
#pragma once
#include <cstdint>

// The reply buffer, the queue of further replies and the size of each queued text.
constexpr int32_t FTP_REPLY_SIZE = 65536;
constexpr int32_t FTP_QUEUE_ENTRIES = 8;
constexpr int32_t FTP_QUEUE_TEXT = 512;

// The offset just past the last line of the reply that starts the text, 0 while it has not
// all arrived. A reply whose fourth character is "-" runs to the first line that starts with
// its three digits and a blank; any other reply is its first line. A line ends with LF.
int32_t ftpr_ReplyEnd(const char* text, int32_t length);

// The further replies of a read: every line from offset start on that begins (at start or
// after a LF) with a digit 1-5, two more characters and a blank, and whose code differs from
// code, is copied with the lines that follow it up to the next such line into the next free
// entry (cut to FTP_QUEUE_TEXT - 1 characters). Replies past the last entry are dropped.
// Answers the new number of entries.
int32_t ftpr_QueueFollowers(const char* text, int32_t length, int32_t start, const char* code,
                            char (*queue)[FTP_QUEUE_TEXT], int32_t count);

// 1 when the text is a success reply (it starts with 1, 2 or 3), else 0.
int32_t ftpr_IsSuccess(const char* text);
