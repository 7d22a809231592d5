// The FTP client against a plain server over a folder of files: logins, listings, binary files and data ports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "updater/ftp.h"
#include "updater/upd_test_support.h"

namespace {

// The two lines that begin with 220- leave the greeting open, and 220 with a blank ends it, so a
// login in these tests starts with a multi-line reply.
constexpr const char* kBanner = "220-Zephr Corvex update site\r\n220-Files for the patch run.\r\n220 Ready.\r\n";

// Every byte value, then CR LF pairs and lone CRs and LFs, which an image transfer must keep.
std::string every_byte() {
  // The result is 1046 bytes: 256 counting up, 534 from the middle loop (134 pairs and 266 single
  // bytes) and 256 counting down. That is 22 more than one receive of 1024 takes, so a transfer
  // needs at least two writes at different offsets.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (int i = 0; i < 400; ++i) bytes += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\r" : "\n");
  for (int i = 255; i >= 0; --i) bytes += static_cast<char>(i);
  return bytes;
}

// The site's files are written before a server starts on them. At the end the client shuts down
// first, then the server, and the folder goes last because the server reads from it.
class FtpSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<UpdFolder>();
    root_ = folder_->path() + "/site";
    upd_test_Write(root_ + "/patches/zephr.cfg", "[HEADER]\r\nEXE=zph.exe\r\n");
    upd_test_Write(root_ + "/patches/zph.exe", every_byte());
    // 5000 bytes take at least five receives of 1024.
    upd_test_Write(root_ + "/patches/Data.KVF", std::string(5000, 'k'));
    upd_test_Write(root_ + "/readme.txt", "hello\r\n");
    upd_test_Reset();
    ASSERT_EQ(ftp_Init(true), FTP_OK);
  }
  void TearDown() override {
    ftp_Shutdown();
    server_.Stop();
    folder_.reset();
  }
  // A failed ASSERT in here leaves only this helper; the test then stops at its own ASSERT on
  // ftp_Connect.
  void Serve(std::vector<std::pair<std::string, std::string>> users = {{"anonymous", ""}}) {
    ASSERT_TRUE(server_.Start(kBanner, FtpServer::Folder(root_, std::move(users))));
  }
  std::unique_ptr<UpdFolder> folder_;
  std::string root_;
  FtpServer server_;
};

TEST_F(FtpSiteTest, AnAnonymousLoginListsAFolderAndFindsItsNamesExactly) {
  Serve();
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "/patches"), FTP_OK) << ftp_LastError();
  // ftp_List returns once NLST has its first reply. Even a data close that has already come is
  // only posted again, so the listing cannot finish before the messages are pumped.
  EXPECT_TRUE(ftp_IsListing());
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK) << ftp_LastError();
  EXPECT_FALSE(ftp_IsListing());
  int32_t length = 0;
  // Three names of 8, 9 and 7 characters, each with its CR LF, make the 30 bytes checked below.
  EXPECT_EQ(std::string(ftp_Listing(&length)), "Data.KVF\r\nzephr.cfg\r\nzph.exe\r\n");
  EXPECT_EQ(length, 30);
  // A name counts only as a whole line in the same letter case: a prefix, a name with its line end
  // and a file of the parent folder are all misses.
  struct Case {
    const char* name;
    int32_t in;
  } cases[] = {{"zph.exe", 1},     {"Data.KVF", 1}, {"data.kvf", 0},  {"zph.ex", 0},
               {"zph.exe\r\n", 0}, {"", 0},         {"readme.txt", 0}};
  for (const Case& c : cases) EXPECT_EQ(ftp_InListing(c.name), c.in) << c.name;
  // A folder the server does not have is refused at its CWD.
  EXPECT_EQ(ftp_List(window, "/nowhere"), FTP_ERR_REPLY);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Server response 550 No such directory.\r\n (24 bytes)");
}

TEST_F(FtpSiteTest, AnImageTransferLeavesExactlyTheServersBytes) {
  Serve();
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "/patches"), FTP_OK) << ftp_LastError();
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  // Made at a size above and below the file's, and over an older file, which the name finds in
  // any letter case and which is replaced.
  upd_test_Write("ZPH.EXE", "an older and different program");
  // At 8192 the file has to be cut back to 1046 bytes; at 10 the writes grow it and there is
  // nothing to cut. The second round also replaces the first round's file.
  for (int32_t presize : {8192, 10}) {
    ASSERT_EQ(ftp_Retrieve(window, "zph.exe", "zph.exe", presize), FTP_OK) << ftp_LastError();
    ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK) << ftp_LastError();
    EXPECT_TRUE(upd_test_Read("zph.exe") == every_byte()) << presize;
  }
  EXPECT_FALSE(std::filesystem::exists("ZPH.EXE"));
  std::vector<std::string> commands = server_.Commands();
  // The last three commands are TYPE, PORT and RETR; the PORT between the two checked here carries
  // a port that changes from run to run.
  EXPECT_EQ(commands[commands.size() - 3], "TYPE I");
  EXPECT_EQ(commands.back(), "RETR zph.exe");
  // The progress counts up to the whole file in chunks of at most 1024 bytes.
  intptr_t last = 0;
  for (const UPD_STATUS& s : upd_test_Statuses())
    if (s.status == FTP_STATUS_PROGRESS) {
      // Values add up within one transfer. The next one starts with 1024 at most, below the 1046
      // the last one ended on, so a drop marks its start.
      if (s.value < last) last = 0;  // the next transfer
      EXPECT_LE(s.value - last, 1024);
      last = s.value;
    }
  EXPECT_EQ(last, static_cast<intptr_t>(every_byte().size()));
  // A file the server does not have.
  EXPECT_EQ(ftp_Retrieve(window, "missing.exe", "missing.exe", 10), FTP_ERR_REPLY);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Server response 550 missing.exe: No such file or directory.\r\n (45 bytes)");
}

TEST_F(FtpSiteTest, AUserAndPasswordLogInThroughTheConnectsArguments) {
  ASSERT_TRUE(server_.Start(kBanner, FtpServer::Folder(root_, {{"pilot", "wingman"}}), 2));
  PLAT_HWND window = upd_test_Window();
  EXPECT_EQ(ftp_Connect(window, "127.0.0.1", "pilot", "bandit"), FTP_ERR_REPLY);
  EXPECT_STREQ(ftp_LastError(), "FTP_ERR: Server response 530 Login incorrect.\r\n (22 bytes)");
  // A refused login must leave the client unconnected, or this second connect would give
  // FTP_ERR_CONNECTED.
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", "pilot", "wingman"), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "/"), FTP_OK) << ftp_LastError();
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  EXPECT_EQ(ftp_InListing("readme.txt"), 1);
  EXPECT_EQ(ftp_InListing("patches"), 1);
  std::vector<std::string> commands = server_.Commands();
  // The server's command list runs on over both connections: USER and PASS of the refused login
  // are entries 0 and 1.
  EXPECT_EQ(commands[0], "USER pilot");
  EXPECT_EQ(commands[2], "USER pilot");
  EXPECT_EQ(commands[3], "PASS wingman");
}

TEST_F(FtpSiteTest, ThreeTransfersInARowUseThreeDataPorts) {
  Serve();
  PLAT_HWND window = upd_test_Window();
  ASSERT_EQ(ftp_Connect(window, "127.0.0.1", nullptr, nullptr), FTP_OK) << ftp_LastError();
  ASSERT_EQ(ftp_List(window, "patches"), FTP_OK) << ftp_LastError();
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  // advance_port stores the port it hands out, so this is the port the listing has just used, not
  // the one the next retrieve will take.
  uint16_t first = ftp_NextDataPort();
  ASSERT_EQ(ftp_Retrieve(window, "zephr.cfg", "zephr.cfg", 8192), FTP_OK) << ftp_LastError();
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  ASSERT_EQ(ftp_Retrieve(window, "Data.KVF", "data.kvf", 8192), FTP_OK) << ftp_LastError();
  ASSERT_EQ(upd_test_PumpToFinish(), FTP_FINISHED_OK);
  EXPECT_EQ(upd_test_Read("zephr.cfg"), "[HEADER]\r\nEXE=zph.exe\r\n");
  EXPECT_EQ(upd_test_Read("data.kvf"), std::string(5000, 'k'));
  std::vector<uint16_t> ports = server_.DataPorts();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0], first);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_NE(ports[1], ports[2]);
  EXPECT_NE(ports[0], ports[2]);
  for (uint16_t p : ports) {
    EXPECT_GE(p, FTP_DATA_PORT_FIRST);
    EXPECT_LE(p, FTP_DATA_PORT_LAST);
  }
}

}  // namespace
