// The FTP client against scripted servers: replies, the queue, failures after the data, strangers, ports, aborts and
// the log.
#include "updater/ftp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "updater/ftp_log.h"
#include "updater/ftp_reply.h"
#include "updater/upd_test_support.h"

namespace {

// The steps in order, one for each command; a command past the script gets no answer.
FtpServer::Responder script(std::vector<FTP_STEP> steps) {
  // The counter is shared because the responder may be copied and its call operator is const:
  // every copy moves the same position. The command's text is ignored, so a script must follow the
  // exact order in which the client sends.
  auto next = std::make_shared<size_t>(0);
  return [steps, next](const std::string&, const std::string&) {
    return *next < steps.size() ? steps[(*next)++] : FTP_STEP{};
  };
}

// An empty text still uses up a step: the command is received but gets no answer.
FTP_STEP reply(std::string text) {
  FTP_STEP step;
  step.reply = std::move(text);
  return step;
}

// The fields are filled by position, so their order here must match FTP_STEP. The first text
// answers the command and the final one follows the data; it is empty where the first text already
// holds both replies. With stray set, a connection from another address is made as well.
FTP_STEP transfer(std::string first, std::string data, std::string final_reply, bool stray = false) {
  FTP_STEP step{std::move(first), true, std::move(data), std::move(final_reply), stray};
  return step;
}

// USER and PASS take the first two steps, so the caller's steps answer from the third command on.
// For a retrieve those are TYPE, PORT and RETR; a listing needs one for CWD before them.
std::vector<FTP_STEP> login_then(std::vector<FTP_STEP> more) {
  std::vector<FTP_STEP> steps = {reply("331 Password please.\r\n"), reply("230 Welcome.\r\n")};
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Each test scripts its own server, through Serve or with a local FtpServer when it needs another.
// Teardown shuts the client down before the server stops, and the folder with the log goes last.
class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<UpdFolder>();
    upd_test_Reset();
    ASSERT_EQ(ftp_Init(true), FTP_OK);
  }
  void TearDown() override {
    ftp_Shutdown();
    server_.Stop();
    folder_.reset();
  }
  void Serve(std::vector<FTP_STEP> steps, std::string greeting = "220 Test server ready.\r\n") {
    ASSERT_TRUE(server_.Start(std::move(greeting), script(std::move(steps))));
  }
  // Reads the file afresh at each call, so a copy taken earlier does not show later entries.
  std::string Log() { return upd_test_Read(FTP_LOG_NAME); }
  std::unique_ptr<UpdFolder> folder_;
  FtpServer server_;
};

TEST(FtpReplyText, RepliesEndAtTheirLastLineAndFollowersQueueByCode) {
  struct Case {
    const char* text;
    int32_t end;
  } cases[] = {
      {"220 ready\r\n", 11},
      {"220 rea", 0},                                           // the line has not all come
      {"220-a\r\n220-b\r\n220 c\r\n", 21},                      // multi-line, last line in the same read
      {"220-a\r\n220-b\r\n", 0},                                // its last line still to come
      {"220-a\r\n 220 inner\r\n221 other\r\n220 end\r\n", 39},  // only the same code and a blank end it
      {"230-a\r\n230 b\r\n331 next\r\n", 14},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ftpr_ReplyEnd(c.text, static_cast<int32_t>(std::strlen(c.text))), c.end) << c.text;

  char queue[FTP_QUEUE_ENTRIES][FTP_QUEUE_TEXT];
  const char* text = "150 open\r\n150 same code\r\n226-done\r\n226 done\r\n200 ok\r\nnot a reply\r\n";
  // The scan starts at 10, just past "150 open" and its CR LF. The second 150 is skipped because
  // it has the code already answered, and the 226- line opens no entry. A line without a code
  // stays with the reply before it.
  int32_t n = ftpr_QueueFollowers(text, static_cast<int32_t>(std::strlen(text)), 10, "150", queue, 0);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(queue[0], "226 done\r\n");
  EXPECT_STREQ(queue[1], "200 ok\r\nnot a reply\r\n");
  // Past the eighth entry further replies are dropped; each entry is cut to its field.
  std::string many;
  for (int i = 0; i < 12; ++i) many += std::to_string(200 + i) + " x\r\n";
  many += "299 " + std::string(2000, 'y') + "\r\n";
  // Six entries count as taken, so 200 and 201 fill the last two places and the other replies, the
  // long one included, are dropped.
  n = ftpr_QueueFollowers(many.c_str(), static_cast<int32_t>(many.size()), 0, "150", queue, 6);
  EXPECT_EQ(n, FTP_QUEUE_ENTRIES);
  EXPECT_STREQ(queue[7], "201 x\r\n");
  std::string one = "150 a\r\n299 " + std::string(2000, 'y') + "\r\n";
  EXPECT_EQ(ftpr_QueueFollowers(one.c_str(), static_cast<int32_t>(one.size()), 7, "150", queue, 0), 1);
  // The long reply has 2006 characters; the last byte of the field is kept for the terminator.
  EXPECT_EQ(std::strlen(queue[0]), static_cast<size_t>(FTP_QUEUE_TEXT - 1));
}

TEST_F(FtpTest, AMultiLineGreetingInOnePacketLogsInWithoutAnotherRead) {
  // A further read would wait for a line the server never sends: the login would not end.
  Serve(login_then({}), "220-Welcome to the update site\r\n220-Two lines of banner\r\n220 Ready.\r\n");
  ASSERT_EQ(ftp_Connect(upd_test_Window(), "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  EXPECT_EQ(server_.Commands(),
            (std::vector<std::string>{"USER anonymous", std::string("PASS ") + FTP_ANONYMOUS_PASSWORD}));
  upd_test_PumpPending();
  std::vector<UPD_STATUS> statuses = upd_test_Statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].status, FTP_STATUS_CONTROL);
  EXPECT_EQ(statuses[0].text, "127.0.0.1:" + std::to_string(server_.Port()));
  EXPECT_EQ(statuses[1].status, FTP_STATUS_LOGGED_IN);
  EXPECT_EQ(statuses[1].value, 2);
  EXPECT_NE(Log().find("220-Two lines of banner\r\n220 Ready.\r\n\n"), std::string::npos) << Log();
  // A connect while connected is refused; so is a second start of the module.
  EXPECT_EQ(ftp_Connect(upd_test_Window(), "127.0.0.1", nullptr, nullptr), FTP_ERR_CONNECTED);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Cannot reconnect until previous connection terminated.");
  EXPECT_EQ(ftp_Init(true), FTP_ERR_REINIT);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Attempt to reinitialize FTP module.");
}

// PASS and CWD are still sent and each uses up one of the empty steps; without those two steps
// TYPE would get the wrong answer.
TEST_F(FtpTest, RepliesThatCameEarlyAnswerTheNextCommandsFromTheQueue) {
  // The password's and the directory's replies come with the user's; the server says nothing
  // more to those two commands, so a client that read them from the socket would wait for ever.
  Serve({reply("331 Password please.\r\n230 Welcome.\r\n250 Directory changed.\r\n"), reply(""), reply(""),
         reply("200 Type A.\r\n"), reply("200 PORT fine.\r\n"),
         transfer("150 Listing.\r\n", "a.txt\r\nb.txt\r\n", "226 Done.\r\n")});
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "/patches"), FTP_OK) << ftp_LastError();
  EXPECT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK) << ftp_LastError();
  EXPECT_EQ(ftp_InListing("b.txt"), 1);
  std::string log = Log();
  EXPECT_NE(log.find("230 Welcome.\r\nUsing Server response queue data\n"), std::string::npos) << log;
  EXPECT_NE(log.find("250 Directory changed.\r\nUsing Server response queue data\n"), std::string::npos) << log;
  std::vector<std::string> commands = server_.Commands();
  // USER, PASS, CWD, TYPE, PORT and NLST: an answer from the queue replaces the read, not the
  // sending of the command.
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[2], "CWD /patches");
  EXPECT_EQ(commands[3], "TYPE A");
  EXPECT_EQ(commands[5], "NLST");
}

TEST_F(FtpTest, ARefusedRetrieveGivesTheServersTextAndLeavesNoTransferRunning) {
  Serve(
      login_then({reply("200 Type I.\r\n"), reply("200 PORT fine.\r\n"), reply("550 missing.bin: No such file.\r\n"),
                  reply("200 Type I.\r\n"), reply("200 PORT fine.\r\n"), reply("550 missing.bin: No such file.\r\n")}));
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  // The second round is the real check. Had the first refusal left the listening socket open,
  // ftp_Retrieve would return FTP_ERR_BUSY instead of asking the server again.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(ftp_Retrieve(window, "missing.bin", "missing.bin", 100), FTP_ERR_REPLY);
    EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Server response 550 missing.bin: No such file.\r\n (32 bytes)");
  }
  EXPECT_EQ(server_.Commands().back(), "RETR missing.bin");
}

TEST_F(FtpTest, OnlyACompletionReplyAfterTheDataMakesATransferGood) {
  struct Case {
    const char* name;
    FTP_STEP retr;
    // What the finish message must carry. A reply that ftp_internal_TakeReply accepts is not
    // enough: finish also wants a code that begins with 2, so the 125 fails.
    intptr_t finished;
    const char* error;  // the last error's start after a failure
  } cases[] = {
      {"226 after the data", transfer("150 Opening.\r\n", "abcdefgh", "226 Transfer complete.\r\n"), FTP_FINISHED_OK,
       ""},
      {"226 in the packet of the 150", transfer("150 Opening.\r\n226 Transfer complete.\r\n", "abcdefgh", ""),
       FTP_FINISHED_OK, ""},
      {"426 after part of the data", transfer("150 Opening.\r\n", "abcdefgh", "426 Connection closed; aborted.\r\n"),
       FTP_FINISHED_FAILED, "FTP_ERR: Server response 426 Connection closed; aborted.\r\n (33 bytes)"},
      {"451 in the packet of the 150", transfer("150 Opening.\r\n451 Local error.\r\n", "abcdefgh", ""),
       FTP_FINISHED_FAILED, "FTP_ERR: Server response 451 Local error.\r\n (18 bytes)"},
      {"a second 150 after the data", transfer("150 Opening.\r\n", "abcdefgh", "125 Still going.\r\n"),
       FTP_FINISHED_FAILED, "FTP_ERR: Server response 125 Still going.\r\n (18 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has already started the client, and a second ftp_Init without a shutdown gives
    // FTP_ERR_REINIT. Each case then has a client and a scripted server of its own.
    ftp_Shutdown();
    server_.Stop();
    FtpServer server;
    ASSERT_EQ(ftp_Init(true), FTP_OK);
    ASSERT_TRUE(server.Start("220 Ready.\r\n",
                             script(login_then({reply("200 Type I.\r\n"), reply("200 PORT fine.\r\n"), c.retr}))));
    PLAT_HWND window = upd_test_Window();
    ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
    // The file is made at the configuration's size first and cut to what came.
    ASSERT_EQ(ftp_Retrieve(window, "file.bin", "file.bin", 8192), FTP_OK) << ftp_LastError();
    // The eight bytes may already have been written while the reply to RETR was awaited, but they
    // lie within the 8192. The cut comes in finish, which runs only when the messages are pumped.
    EXPECT_EQ(upd_test_Read("file.bin").size(), 8192u);
    EXPECT_EQ(upd_test_PumpToFinish(), c.finished);
    // This holds for the failed cases too, since finish cuts the file whatever the reply was.
    EXPECT_EQ(upd_test_Read("file.bin"), "abcdefgh");
    if (c.finished == FTP_FINISHED_FAILED) {
      EXPECT_STREQ(ftp_LastError(), c.error);
    }
    std::vector<UPD_STATUS> statuses = upd_test_Statuses();
    ASSERT_FALSE(statuses.empty());
    // The finish itself went to upd_test_PumpToFinish as its result, so the last status kept is
    // the progress of the last write.
    EXPECT_EQ(statuses.back().status, FTP_STATUS_PROGRESS);
    EXPECT_EQ(statuses.back().value, 8);
    ftp_Shutdown();
    server.Stop();
    // Clears the statuses, so that the next case does not see this one's progress as its own.
    upd_test_Reset();
  }
}

TEST_F(FtpTest, ADataConnectionFromAnotherAddressIsClosedAndTheServersOwnIsTaken) {
  // 3000 bytes need at least three receives, and the file made at 10 bytes has to grow well past
  // its first size.
  std::string bytes(3000, 'z');
  Serve(login_then({reply("200 Type I.\r\n"), reply("200 PORT fine.\r\n"),
                    transfer("150 Opening.\r\n", bytes, "226 Transfer complete.\r\n", true)}));
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_Retrieve(window, "big.bin", "big.bin", 10), FTP_OK) << ftp_LastError();
  EXPECT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK) << ftp_LastError();
  EXPECT_TRUE(server_.StrayWasClosed());
  EXPECT_EQ(upd_test_Read("big.bin"), bytes);
  EXPECT_NE(Log().find("Refused ftp data connection from 127.0.0.2:"), std::string::npos) << Log();
  std::vector<UPD_STATUS> statuses = upd_test_Statuses();
  // accept_data turns the stranger away before it posts a status, so just one data connection is
  // reported, with the server's address.
  int32_t data = 0;
  for (const UPD_STATUS& s : statuses)
    if (s.status == FTP_STATUS_DATA) {
      ++data;
      EXPECT_EQ(s.text.rfind("127.0.0.1:", 0), 0u) << s.text;
    }
  EXPECT_EQ(data, 1);
}

TEST_F(FtpTest, TheDataPortAfterTheLastGoesBackToTheFirst) {
  Serve(login_then(
      {reply("200 Type I.\r\n"), reply("200 PORT fine.\r\n"), transfer("150 Opening.\r\n", "x", "226 Done.\r\n")}));
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  // The stored value counts as already used: the retrieve adds one, passes the end of the range
  // and starts again at its first port.
  ftp_SetNextDataPort(FTP_DATA_PORT_LAST);
  ASSERT_EQ(ftp_Retrieve(window, "x.bin", "x.bin", 1), FTP_OK) << ftp_LastError();
  EXPECT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  ASSERT_EQ(server_.DataPorts().size(), 1u);
  EXPECT_EQ(server_.DataPorts()[0], FTP_DATA_PORT_FIRST);
  // The port is sent as its high and low byte: 15 * 256 + 35 = 3875, which is FTP_DATA_PORT_FIRST.
  EXPECT_EQ(server_.Commands()[3], "PORT 127,0,0,1,15,35");
}

TEST_F(FtpTest, NamesThatWouldBreakACommandOrTheLocalFieldAreRefusedBeforeAnythingIsSent) {
  Serve(login_then({}));
  PLAT_HWND window = upd_test_Window();
  // The line break would end the USER command and make the rest a command of its own. The refusal
  // leaves the client unconnected, so the next connect can succeed.
  EXPECT_EQ(ftp_Connect(window, "127.0.0.1", "bob\r\nDELE zph.exe", "x"), FTP_ERR_NAME);
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  struct Case {
    const char* remote;
    std::string local;
    const char* error_start;
  } cases[] = {
      {"zph.exe\r\nDELE zph.exe", "zph.exe", "FTP_ERR: Bad name zph.exe"},
      {"zph.exe", std::string(FTP_LOCAL_NAME_MAX + 1, 'n'), "FTP_ERR: File name nnnn"},
  };
  for (const Case& c : cases) {
    // Both refusals come before prepare_file, so no local file is made or replaced, as the last
    // check of this test confirms.
    EXPECT_EQ(ftp_Retrieve(window, c.remote, c.local.c_str(), 1), FTP_ERR_NAME);
    EXPECT_EQ(std::string(ftp_LastError()).rfind(c.error_start, 0), 0u) << ftp_LastError();
  }
  EXPECT_EQ(ftp_List(window, "/\nDELE zph.exe"), FTP_ERR_NAME);
  // These two are the USER and PASS of the good login; none of the refused calls sent anything.
  EXPECT_EQ(server_.Commands().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("zph.exe"));
}

TEST(FtpStart, TheFirstDataPortLiesInTheRange) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ftp_Init(false), FTP_OK);
    EXPECT_GE(ftp_NextDataPort(), FTP_DATA_PORT_FIRST);
    // This is the start value, not the first port used: advance_port adds one before a port is
    // opened.
    EXPECT_LT(ftp_NextDataPort(), FTP_DATA_PORT_FIRST + 15000);
    ftp_Shutdown();
  }
}

TEST_F(FtpTest, TheUsersAbortEndsAWaitForAReply) {
  // The password gets no reply; the abort comes while the client waits for one.
  Serve({reply("331 Password please.\r\n"), reply("")});
  std::atomic<bool> posted{false};
  // ftp_Connect blocks the test's own thread, so the abort has to be posted from another one.
  std::thread poster([&] {
    // The second command is the password, so from then on the client is waiting for its reply.
    // After five seconds the message is posted anyway, which keeps the join below from hanging.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && server_.Commands().size() < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    posted = plat_PostAppMessage(upd_test_Window(), FTP_MSG_ABORT, 0, 0);
  });
  uint32_t result = ftp_Connect(upd_test_Window(), "127.0.0.1", "bob", "secret");
  poster.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(result, FTP_ERR_ABORT);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Canceling connection due to user abort.");
  // The connection is gone: commands are refused until a new connect.
  EXPECT_EQ(ftp_Retrieve(upd_test_Window(), "a", "a", 1), FTP_ERR_NOT_CONNECTED);
  // Without a connection ftp_List returns FTP_ERR_ABORT where ftp_Retrieve returns
  // FTP_ERR_NOT_CONNECTED; the error text is the same.
  EXPECT_EQ(ftp_List(upd_test_Window(), "/"), FTP_ERR_ABORT);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Cannot invoke FTP commands until connected.");
}

TEST_F(FtpTest, TheLogIsCutToItsLast64KAndNeverHoldsAPassword) {
  std::string old(100000, 'o');
  // The marker fills bytes 34459 to 34463, the last five before the final 65536. It must go even
  // if a cut keeps the largest part it may.
  old.replace(100000 - 65536 - 5, 5, "start");
  upd_test_Write(FTP_LOG_NAME, old);
  ftplog_Append("entry\n");
  std::string log = Log();
  // The limit includes the new entry: 100006 bytes become 65536, with the entry at the end.
  ASSERT_EQ(log.size(), 65536u);
  EXPECT_EQ(log.substr(log.size() - 6), "entry\n");
  EXPECT_EQ(log.find("start"), std::string::npos);
  // A login with a password, refused and then accepted: the password shows nowhere in the log.
  Serve({reply("331 Password please.\r\n"), reply("530 Login incorrect.\r\n")});
  EXPECT_EQ(ftp_Connect(upd_test_Window(), "127.0.0.1", "bob", "s3cret-w0rd"), FTP_ERR_REPLY);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Server response 530 Login incorrect.\r\n (22 bytes)");
  log = Log();
  // The command is logged as a bare PASS, without its argument, and directly after it comes the
  // reply.
  EXPECT_NE(log.find("USER bob\r\n331 Password please.\r\n\nPASS\r\n530"), std::string::npos)
      << log.substr(log.size() - 400);
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_NE(log.find("FTP_ERR: Server response 530"), std::string::npos);
  // Logging off: nothing more is written.
  ftplog_SetOn(false);
  size_t size = Log().size();
  ftplog_Append("more\n");
  EXPECT_EQ(Log().size(), size);
}

TEST_F(FtpTest, RepliesAndListingsPastTheirBuffersFail) {
  // A multi-line greeting that never ends within the reply buffer.
  std::string endless = "220-start\r\n";
  while (endless.size() < 70000) endless += "220-more of the same banner line\r\n";
  // No steps are needed: the connect fails in the greeting, before a command is sent.
  Serve({}, endless);
  EXPECT_EQ(ftp_Connect(upd_test_Window(), "127.0.0.1", nullptr, nullptr), FTP_ERR_REPLY);
  EXPECT_EQ(std::string(ftp_LastError()).rfind("FTP_ERR: Server response 220-start\r\n", 0), 0u) << ftp_LastError();
  // The reply of tens of thousands of bytes is cut to fit the error text, so only its start can be
  // compared.
  EXPECT_LT(std::strlen(ftp_LastError()), 512u);
  server_.Stop();

  // A listing longer than the listing buffer.
  std::string names;
  // The loop stops with the first name that takes the text past FTP_LISTING_SIZE, so the listing
  // is too long by less than one line.
  for (int i = 0; names.size() <= static_cast<size_t>(FTP_LISTING_SIZE); ++i)
    names += "file" + std::to_string(i) + ".pcx\r\n";
  FtpServer server;
  ASSERT_TRUE(
      server.Start("220 Ready.\r\n",
                   script(login_then({reply("250 Fine.\r\n"), reply("200 Type A.\r\n"), reply("200 PORT fine.\r\n"),
                                      transfer("150 Listing.\r\n", names, "226 Done.\r\n")}))));
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "/"), FTP_OK) << ftp_LastError();
  EXPECT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_FAILED);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Listing longer than 65536 bytes.");
  int32_t length = 0;
  ftp_Listing(&length);
  // What came before the overflow stays readable, and the chunk that did not fit is left out
  // whole.
  EXPECT_LE(length, FTP_LISTING_SIZE);
  EXPECT_FALSE(ftp_IsListing());
  // The client is shut down before the local server stops; TearDown then repeats the shutdown
  // without harm to the test.
  ftp_Shutdown();
  server.Stop();
}

}  // namespace
