// The HTTP client against lighttpd on the loopback: Basic authorization over an htpasswd file,
// a CGI's cookies across two runs, and a POST body read through its length.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lobby/cookie.h"
#include "lobby/nav.h"
#include "lobby/pic.h"
#include "lobby/web.h"
#include "lobby/web_test_support.h"
#include "platform/desk/desk_dialog.h"
#include "platform/plat_fielddialog.h"
#include "platform/plat_program.h"
#include "platform/plat_socket.h"

namespace {

namespace fs = std::filesystem;

// Runs the client, the cookie jar and the page and picture loading against a real server. The
// fixture builds a site, a password file and a configuration in a temporary folder, starts the
// server on a free loopback port and leads the client's port 80 to it. Get fetches a path and
// keeps the body in page_, while scripted or typed answers stand in for the player at the dialogs.
// Credentials, dialog records and the working folder belong to the whole process, so SetUp and
// TearDown set them and put them back around each test.
const std::string kLongUser(127, 'u');
// 127 characters is WEB_FIELD_MAX, the longest name and password the client's fields hold.
const std::string kLongPassword(127, 'p');

void write_file(const std::string& path, const std::string& text, int mode) {
  // The temporary stream closes at the end of this statement, so the text is written before the
  // mode is set. chmod gives the exact mode whatever the umask; the CGI scripts need their execute
  // bits.
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A port nobody listens on now.
uint16_t free_port() {
  PLAT_SOCKET s = plat_SocketOpen();
  uint16_t port = 0;
  // Port 0 makes the system choose; the answer stays 0 when the socket cannot listen. The close
  // below gives the port back for the server to bind.
  if (plat_SocketListen(s, 0x7f000001, 0, 1)) plat_SocketLocalAddress(s, nullptr, &port);
  plat_SocketClose(s);
  return port;
}

class WebLighttpd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server is part of the test set-up: missing, the test fails (tools/setup.sh installs it).
    ASSERT_TRUE(fs::exists("/usr/sbin/lighttpd")) << "lighttpd is not installed";
    ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 is not installed";
    std::string pattern = (fs::temp_directory_path() / "zph-httpd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ + "/www/secret");
    fs::create_directories(dir_ + "/www/cgi-bin");
    fs::create_directories(dir_ + "/run");
    write_file(dir_ + "/www/secret/page.htm", "<p>members</p>", 0644);
    // The page echoes the Cookie header the server received, so a test can see what the client
    // sent back. The far expiry date lets the cookie outlast the shutdown.
    write_file(dir_ + "/www/cgi-bin/cookie.cgi",
               "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n'\n"
               "printf 'Set-Cookie: LOBBYID=xyz42; expires=Fri, 31-Dec-2049 23:59:59 GMT\\r\\n\\r\\n'\n"
               "printf 'cookie=[%s]' \"$HTTP_COOKIE\"\n",
               0755);
    // Reads as many bytes as the request announced, so a Content-Length that is too small would
    // show as a shortened body.
    write_file(dir_ + "/www/cgi-bin/form.cgi",
               "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n\\r\\n'\n"
               "printf 'length=%s body=[' \"$CONTENT_LENGTH\"\nhead -c \"$CONTENT_LENGTH\"\nprintf ']'\n",
               0755);
    // The htpasswd file: SHA-1 entries, the user names and passwords as their bytes.
    write_file(dir_ + "/users.py",
               "import base64, hashlib, sys\n"
               "users = [(b'pilot', b'secret'), (b'" +
                   kLongUser + "', b'" + kLongPassword +
                   "'), (b'\\xe9lan', b'p\\xe4ss')]\n"
                   "for u, p in users:\n"
                   "    sys.stdout.buffer.write(u + b':{SHA}' + base64.b64encode(hashlib.sha1(p).digest()) + b'\\n')\n",
               0644);
    ASSERT_EQ(web_test_Run("/usr/bin", "python3", {(dir_ + "/users.py").c_str()}, dir_ + "/htpasswd"), 0);
    // Chosen before the configuration, which has the number written into it.
    port_ = free_port();
    ASSERT_NE(port_, 0);
    write_file(dir_ + "/lighttpd.conf",
               "server.document-root = \"" + dir_ +
                   "/www\"\n"
                   "server.bind = \"127.0.0.1\"\n"
                   "server.port = " +
                   std::to_string(port_) +
                   "\n"
                   "server.errorlog = \"" +
                   dir_ +
                   "/error.log\"\n"
                   "server.pid-file = \"" +
                   dir_ +
                   "/run/pid\"\n"
                   "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_cgi\")\n"
                   "cgi.assign = (\".cgi\" => \"\")\n"
                   "auth.backend = \"htpasswd\"\n"
                   "auth.backend.htpasswd.userfile = \"" +
                   dir_ +
                   "/htpasswd\"\n"
                   "auth.require = (\"/secret/\" => (\"method\" => \"basic\", \"realm\" => \"Orbis Lobby\","
                   " \"require\" => \"valid-user\"))\n",
               0644);
    plat_ProgramSetFolder("/usr/sbin");
    std::string conf = dir_ + "/lighttpd.conf";
    // -D keeps the server in the foreground, so the process started here is the one TearDown
    // stops.
    const char* args[] = {"-D", "-f", conf.c_str(), nullptr};
    server_ = plat_ProgramStart("lighttpd", args, (dir_ + "/lighttpd.out").c_str());
    plat_ProgramSetFolder(nullptr);
    ASSERT_GT(server_, 0);
    // Until it listens (at most five seconds).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < until) {
      // Each try takes a new socket and names the real port itself, as the redirection of port 80
      // is set only after the server answers.
      PLAT_SOCKET s = plat_SocketOpen();
      up = plat_SocketConnect(s, 0x7f000001, port_);
      plat_SocketClose(s);
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << read_file(dir_ + "/error.log");
    setenv("ZPH_NET_PORTS", ("80=" + std::to_string(port_)).c_str(), 1);
    old_ = fs::current_path();
    // The cookie file is found through the working folder, so the change must come before
    // web_Startup loads the jar.
    fs::current_path(dir_ + "/run");
    window_ = web_test_Window();
    web_Startup();
    web_ForgetCredentials();
    plat_FieldDialogClear();
  }
  void TearDown() override {
    if (server_ > 0) plat_ProgramStop(server_, 2000);
    unsetenv("ZPH_NET_PORTS");
    plat_FieldDialogClear();
    // The temporary folder is left before it is deleted; old_ is empty when SetUp stopped before
    // it changed folders.
    if (!old_.empty()) fs::current_path(old_);
    fs::remove_all(dir_);
  }
  int32_t Get(const char* host, const char* path) {
    std::vector<char> buffer(8192);
    int32_t size = 8192;
    int32_t result = web_Get(host, path, buffer.data(), &size, window_);
    // size is now the body's length, without the header that web_Get cut off.
    page_.assign(buffer.data(), static_cast<size_t>(size));
    return result;
  }
  std::string dir_;
  fs::path old_;
  uint16_t port_ = 0;
  int32_t server_ = 0;
  PLAT_HWND window_ = nullptr;
  std::string page_;
};

TEST_F(WebLighttpd, BasicAuthorizationAsksOnceARealmAndHostRetriesAWrongPasswordAndCancelShowsThe401) {
  plat_FieldDialogScript(1, "pilot", "secret");
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
  ASSERT_EQ(plat_FieldDialogCount(), 1);
  EXPECT_STREQ(plat_FieldDialogPrompt(0), "Enter username for Orbis Lobby at localhost");
  // The client compares hosts without regard to case, so the remembered credentials answer this
  // challenge too.
  ASSERT_EQ(Get("LOCALHOST", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
  EXPECT_EQ(plat_FieldDialogCount(), 1) << "the same realm on the same host is answered silently";
  // Another host naming the same realm is asked anew; a wrong password asks to retry.
  plat_FieldDialogScript(1, "pilot", "wrong");
  // This answers the retry box, which has no fields: only the 1 counts.
  plat_FieldDialogScript(1, "", "");
  plat_FieldDialogScript(1, "pilot", "secret");
  // web_Get asks for credentials since the host differs from the remembered one, and
  // web_GetPrompted sends the wrong password, is challenged again, offers the retry and asks once
  // more.
  ASSERT_EQ(Get("127.0.0.1", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
  std::vector<std::string> names;
  for (int32_t i = 0; i < plat_FieldDialogCount(); ++i) names.push_back(plat_FieldDialogName(i));
  // The first name is the localhost dialog from the start of the test; the other three belong to
  // this request.
  EXPECT_EQ(names, (std::vector<std::string>{"AUTHORIZATIONBOX", "AUTHORIZATIONBOX", "RETRYBOX", "AUTHORIZATIONBOX"}));
  // Cancel shows the server's 401 page.
  web_ForgetCredentials();
  plat_FieldDialogScript(1, "pilot", "wrong");
  plat_FieldDialogScript(0, "", "");
  // A refused retry is no error: the result is 0 and the body of the last 401 answer becomes the
  // page.
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_NE(page_.find("401"), std::string::npos) << page_;
  EXPECT_EQ(page_.find("HTTP/1."), std::string::npos) << "the header is not shown";
}

TEST_F(WebLighttpd, TheCredentialsDialogsFilledByKeysAnswerAsScriptedOnesDo) {
  plat_FieldDialogSetWindow(desk_FieldDialog);
  // One call for each box expected: name, tab, password and Enter for the credentials, then a lone
  // Enter to accept the retry.
  desk_DialogType("pilot\twrong\n");
  desk_DialogType("\n");
  desk_DialogType("pilot\tsecret\n");
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
  std::vector<std::string> names;
  for (int32_t i = 0; i < plat_FieldDialogCount(); ++i) names.push_back(plat_FieldDialogName(i));
  EXPECT_EQ(names, (std::vector<std::string>{"AUTHORIZATIONBOX", "RETRYBOX", "AUTHORIZATIONBOX"}));
  // Without this the accepted pilot:secret would answer the next challenge silently and no box
  // would open.
  web_ForgetCredentials();
  desk_DialogType("pilot\twrong\n");
  desk_DialogType("\x1b");
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_NE(page_.find("401"), std::string::npos) << "Escape on the retry box shows the server's page";
  desk_DialogType(nullptr);
  // The window hook is set for the whole process, so it is taken out again for the tests that
  // script their answers.
  plat_FieldDialogSetWindow(nullptr);
}

TEST_F(WebLighttpd, LongCredentialsAndBytesAbove127AreAcceptedWhole) {
  // Joined by a colon these make 127 + 1 + 127 = 255 characters, which with the terminator exactly
  // fill the client's 256-byte credentials buffer; their Base64 text is 340 characters.
  plat_FieldDialogScript(1, kLongUser.c_str(), kLongPassword.c_str());
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
  web_ForgetCredentials();
  // The bytes 0xE9 and 0xE4 would be negative as signed characters; the encoder must take them
  // unsigned to match the password file.
  plat_FieldDialogScript(1, "\xe9lan", "p\xe4ss");
  ASSERT_EQ(Get("localhost", "secret/page.htm"), 0);
  EXPECT_EQ(page_, "<p>members</p>");
}

TEST_F(WebLighttpd, ACgisCookieComesBackSurvivesTheShutdownAndIsSentByTheNextRun) {
  ASSERT_EQ(Get("localhost", "cgi-bin/cookie.cgi"), 0);
  EXPECT_EQ(page_, "cookie=[]");
  ASSERT_EQ(Get("localhost", "cgi-bin/cookie.cgi"), 0);
  EXPECT_EQ(page_, "cookie=[LOBBYID=xyz42]");
  web_Shutdown();
  // The jar writes the month and the host in upper case, although the server sent Dec and the
  // request named localhost.
  EXPECT_EQ(read_file(dir_ + "/run/ob_pinfo.dat"), "LOBBYID xyz42 31 DEC 2049 23:59:59 LOCALHOST \\\n");
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/run/ob_pinfo.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The next run.
  web_Startup();
  // One and not two: the second startup runs in the same process, and reading the file back must
  // not double the cookie.
  ASSERT_EQ(cookie_Count(), 1);
  ASSERT_EQ(Get("localhost", "cgi-bin/cookie.cgi"), 0);
  EXPECT_EQ(page_, "cookie=[LOBBYID=xyz42]");
}

TEST_F(WebLighttpd, APostBodyIsReadWholeThroughItsLengthAndItsAnswerComesBack) {
  // 35 characters and 3000 more make a Content-Length of 3035; the 8192-byte buffer must hold the
  // echoed body and the answer's header together.
  const std::string body = "callsign=Viper&squad=7th+Wing&text=" + std::string(3000, 'z');
  std::vector<char> buffer(8192);
  int32_t size = 8192;
  ASSERT_EQ(web_Post("localhost", "/cgi-bin/form.cgi", body.data(), static_cast<int32_t>(body.size()), buffer.data(),
                     &size, window_),
            0);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(size)),
            "length=" + std::to_string(body.size()) + " body=[" + body + "]");
}

TEST_F(WebLighttpd, APagesImageWithoutALocalFileIsFetchedRelativeToThePage) {
  // A 2 x 1 picture of indices 0 and 7, index 7 red.
  std::string pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 1, pcx[65] = 1, pcx[66] = 2;
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once. 0 and 7 are the two pixels; 0x0c announces the palette after them.
  pcx += std::string("\0\x07\x0c", 3);
  std::string palette(768, '\0');
  // Three bytes a colour, red first: entry 7 starts at byte 21.
  palette[3 * 7] = '\xff';
  pcx += palette;
  fs::create_directories(dir_ + "/www/site/pics");
  write_file(dir_ + "/www/site/page.htm", "<IMG SRC=\"pics/logo.gif\">", 0644);
  write_file(dir_ + "/www/site/pics/logo.pcx", pcx, 0644);
  nav_Reset();
  pic_Reset();
  nav_SetWindows(window_, nullptr);
  nav_Navigate("http://localhost/site/page.htm", 1);
  EXPECT_EQ(std::string(nav_Page(), static_cast<size_t>(nav_PageLength())), "<IMG SRC=\"pics/logo.gif\">");
  // The site has only logo.pcx, so a loaded entry shows both that the .gif name was turned into
  // .pcx and that it was resolved against the page's folder.
  int32_t index = pic_Load("pics/logo.gif");
  ASSERT_EQ(index, 0);
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->picture, 0, 0), 0u);
  // Index 0 is the see-through colour: black in the picture and white in the mask.
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->mask, 0, 0), 0xFFFFFFu);
  // Red stands in the low byte of a pixel value, so the palette's ff 00 00 reads as 0x0000FF.
  EXPECT_EQ(desk_GetPixel(pic_Entry(index)->picture, 1, 0), 0x0000FFu);
  EXPECT_STREQ(nav_StatusText(), "Ready");
  // A missing image is the server's not-found page: no entry, and the bases are still the page's.
  EXPECT_EQ(pic_Load("pics/none.gif"), -1);
  EXPECT_STREQ(nav_DirectoryBase(), "http://localhost/site/");
  EXPECT_EQ(pic_Count(), 1);
  pic_Reset();
  nav_Reset();
}

}  // namespace
