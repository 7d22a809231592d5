// The socket error texts: the table, the codes between its rows, and the last-error buffer.
#include "netshared/wserr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/plat_sockerr.h"

namespace {

// Checks the error table row by row, then the binding and the two last-error forms. The binding is
// global, so the tests that bind a local buffer unbind it before they return; otherwise a later
// write would go to a dead stack frame.
TEST(WsErr, EveryListedCodeHasItsOwnTextAndTheGapsAreUnknown) {
  ASSERT_EQ(wserr_TableSize(), 41);
  std::set<std::string> texts;
  int32_t previous = 0;
  for (int32_t row = 0; row < wserr_TableSize(); ++row) {
    int32_t code = wserr_TableCode(row);
    // Strictly rising codes also rule out duplicates, and starting from 0 rules out 0 itself,
    // which wserr_TableCode answers for a bad row.
    EXPECT_GT(code, previous) << "row " << row;
    previous = code;
    std::string text = wserr_Text(code);
    EXPECT_EQ(text.rfind("WS_ERR: ", 0), 0u) << code;
    EXPECT_NE(text, wserr_UnknownText) << code;
    texts.insert(text);
  }
  // The set drops repeated texts, so a full count means that no two codes share one.
  EXPECT_EQ(texts.size(), 41u);
  EXPECT_EQ(wserr_TableCode(41), 0);
  EXPECT_EQ(wserr_TableCode(-1), 0);
  // 10059 and 10062 are gaps between rows; the others lie below the first row or above the last.
  for (int32_t code : {10059, 10062, 0, -1, 10000, 11004, 19999})
    EXPECT_STREQ(wserr_Text(code), "WS_ERR: Unknown Winsock error") << code;
  EXPECT_STREQ(wserr_Text(10061), "WS_ERR: Connection refused.");
  EXPECT_STREQ(wserr_Text(10093), "WS_ERR: A successful WSAStartup has not occurred");
  EXPECT_STREQ(wserr_Text(11003), "WS_ERR: Non-recoverable error occurred during a database lookup.");
}

std::string g_logged;
void log_line(const char* text) { g_logged += std::string(text) + "\n"; }

TEST(WsErr, TheLastErrorBufferTakesTheTextCutToItsSizeAndTheLogSeesItWhole) {
  // Room for 11 characters and the terminator.
  char small[12];
  std::memset(small, 'x', sizeof(small));
  g_logged.clear();
  wserr_BindLastError(small, sizeof(small), log_line);
  wserr_SetText(10061);
  EXPECT_STREQ(small, "WS_ERR: Con");
  EXPECT_EQ(g_logged, "WS_ERR: Connection refused.\n");

  char buffer[512];
  wserr_BindLastError(buffer, sizeof(buffer), nullptr);
  EXPECT_EQ(wserr_SetStartUpFailed(), 10091);
  EXPECT_STREQ(buffer, "WS_ERR: Cannot initialize Windows sockets module.");
  wserr_SetText(10062);
  EXPECT_STREQ(buffer, "WS_ERR: Unknown Winsock error");
  wserr_BindLastError(nullptr, 0, nullptr);
  // With nothing bound this must simply do nothing.
  wserr_SetText(10054);
}

TEST(WsErr, TheTwoLastErrorFormsAnswerTheCodeAndTheCodeWithBit31) {
  char buffer[512];
  wserr_BindLastError(buffer, sizeof(buffer), nullptr);
  plat_SocketSetLastError(plat_SocketCodeOfErrno(ECONNRESET));
  EXPECT_EQ(wserr_SetLastError(), 10054);
  EXPECT_STREQ(buffer, "WS_ERR: The virtual circuit was reset by the remote side executing an abortive close.");
  // Emptied so that the text checked below can only come from the second call. That call also
  // shows that reading the last error does not clear it.
  buffer[0] = 0;
  uint32_t marked = wserr_SetLastErrorMarked();
  EXPECT_EQ(marked, 0x80000000u | 10054u);
  EXPECT_EQ(marked & 0x7fffffffu, 10054u);
  EXPECT_STREQ(buffer, "WS_ERR: The virtual circuit was reset by the remote side executing an abortive close.");
  wserr_BindLastError(nullptr, 0, nullptr);
}

}  // namespace
