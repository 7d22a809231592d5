// The HTTP client against a raw server of the test's own: the exact request bytes, cookies,
// the authorization dialogue, refused hosts and paths, and answers that are not well formed.
#include "lobby/web.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lobby/cookie.h"
#include "lobby/web_test_support.h"
#include "platform/plat_fielddialog.h"

namespace {

namespace fs = std::filesystem;

// Drives web_Get and web_Post against a scripted RawServer and checks both ends: the page and
// result the caller gets, and the exact bytes the server recorded. Each test queues one answer for
// each request it expects, queues dialog replies where a challenge will come, makes its calls, and
// stops the server before it reads the requests. The last test needs no server and feeds the
// header, realm and Base64 routines directly.
std::string ok(const std::string& body, const std::string& extra = "") {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n" + extra + "\r\n" + body;
}
// The realm goes between quotes as given, so it must not hold a quote itself. The body is what the
// caller sees when the dialog is cancelled.
std::string challenge(const std::string& realm, const std::string& body = "denied") {
  return "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"" + realm + "\"\r\n\r\n" + body;
}

// Gives each test a fresh current directory, no remembered credentials and no queued dialog
// replies, so that one test's logins cannot answer another's challenges. The notify window is
// shared by all the tests of the run.
class WebClient : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zph-web-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    // A file written by a relative path lands in the temporary directory and is removed with it.
    fs::current_path(dir_);
    window_ = web_test_Window();
    ASSERT_NE(window_, nullptr);
    web_Startup();
    web_ForgetCredentials();
    plat_FieldDialogClear();
  }
  void TearDown() override {
    // The server's thread is joined here, since a std::thread that is still joinable when
    // destroyed ends the program.
    server_.Stop();
    plat_FieldDialogClear();
    // The process must leave the directory before it is removed, or it would be left without a
    // valid current directory.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // A GET into a buffer of the given capacity: the result, and the page in page_.
  int32_t Get(const char* host, const char* path, int32_t capacity = 4096) {
    std::vector<char> buffer(static_cast<size_t>(capacity));
    // Goes in as the capacity and comes back as the length of the page, not counting the
    // terminator. The check on buffer[size] therefore needs a length below the capacity.
    int32_t size = capacity;
    int32_t result = web_Get(host, path, buffer.data(), &size, window_);
    page_.assign(buffer.data(), static_cast<size_t>(size));
    EXPECT_EQ(buffer[static_cast<size_t>(size)], 0);
    return result;
  }
  RawServer server_;
  std::string page_;
  PLAT_HWND window_ = nullptr;
  std::string dir_;
  fs::path old_;
};

TEST_F(WebClient, AGetSendsExactlyItsLinesWithTheHostInLowerCaseAndTheCookieItWasGiven) {
  // Only the name and value of the cookie come back in the next request; its path attribute is not
  // echoed.
  ASSERT_TRUE(server_.Start({{ok("<p>one</p>", "Set-Cookie: SID=abc; path=/\r\n")}, {ok("two")}, {ok("three")}}));
  ASSERT_EQ(Get("LOCALHOST", "lobby/start.htm"), 0);
  EXPECT_EQ(page_, "<p>one</p>");
  ASSERT_EQ(Get("localhost", ""), 0);
  EXPECT_EQ(page_, "two");
  // The cookie belongs to its host: another name of the same server gets none.
  ASSERT_EQ(Get("127.0.0.1", "x"), 0);
  server_.Stop();
  // The first request has no cookie yet, the second returns it after the Host line, and an empty
  // path is sent as a single slash.
  std::vector<std::string> expected = {"GET /lobby/start.htm HTTP/1.0\r\nHost: localhost\r\n\r\n",
                                       "GET / HTTP/1.0\r\nHost: localhost\r\nCookie: SID=abc\r\n\r\n",
                                       "GET /x HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"};
  EXPECT_EQ(server_.Requests(), expected);
}

TEST_F(WebClient, CredentialsAreAskedForOnceARealmAndHostAndAskedAgainForAnotherHost) {
  // Each challenged Get uses two answers, the 401 and the retry, so three calls take six.
  ASSERT_TRUE(server_.Start({{challenge("Lobby")},
                             {ok("welcome")},
                             {challenge("Lobby")},
                             {ok("again")},
                             {challenge("Lobby")},
                             {ok("other host")}}));
  // The first argument is the button, 1 for OK and 0 for Cancel; the others are the texts of the
  // two fields.
  plat_FieldDialogScript(1, "pilot", "secret");
  ASSERT_EQ(Get("localhost", "a"), 0);
  EXPECT_EQ(page_, "welcome");
  ASSERT_EQ(plat_FieldDialogCount(), 1);
  EXPECT_STREQ(plat_FieldDialogName(0), "AUTHORIZATIONBOX");
  EXPECT_STREQ(plat_FieldDialogPrompt(0), "Enter username for Lobby at localhost");
  // The same realm on the same host: retried at once with the remembered credentials.
  ASSERT_EQ(Get("LocalHost", "b"), 0);
  EXPECT_EQ(page_, "again");
  EXPECT_EQ(plat_FieldDialogCount(), 1);
  // The same realm named by another host is asked for anew: its password is not handed over.
  plat_FieldDialogScript(1, "other", "pw");
  ASSERT_EQ(Get("127.0.0.1", "c"), 0);
  EXPECT_EQ(page_, "other host");
  ASSERT_EQ(plat_FieldDialogCount(), 2);
  EXPECT_STREQ(plat_FieldDialogPrompt(1), "Enter username for Lobby at 127.0.0.1");
  server_.Stop();
  auto r = server_.Requests();
  // Must be an ASSERT, because the lines below index up to r[5].
  ASSERT_EQ(r.size(), 6u);
  // The token is the Base64 of pilot:secret, name and password joined by a colon.
  EXPECT_EQ(r[1], "GET /a HTTP/1.0\r\nHost: localhost\r\nAuthorization: Basic cGlsb3Q6c2VjcmV0\r\n\r\n");
  EXPECT_EQ(r[3], "GET /b HTTP/1.0\r\nHost: localhost\r\nAuthorization: Basic cGlsb3Q6c2VjcmV0\r\n\r\n");
  // The first request to the other name carries no Authorization line, though the realm will turn
  // out to be the same.
  EXPECT_EQ(r[4], "GET /c HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(r[5], "GET /c HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Basic b3RoZXI6cHc=\r\n\r\n");
}

TEST_F(WebClient, AWrongPasswordAsksToRetryAndCancelShowsTheChallengesBody) {
  // The first call uses three answers: the challenge, the refusal of pilot/wrong and the refusal
  // of pilot/bad. Cancel then yields the body of the latest refusal, "third", with result 0. The
  // fourth answer is for the second call.
  ASSERT_TRUE(server_.Start({{challenge("Lobby", "first")},
                             {challenge("Lobby", "still denied")},
                             {challenge("Lobby", "third")},
                             {challenge("Lobby", "<p>401 page</p>")}}));
  plat_FieldDialogScript(1, "pilot", "wrong");
  plat_FieldDialogScript(1, "", "");          // RETRYBOX: OK
  plat_FieldDialogScript(1, "pilot", "bad");  // AUTHORIZATIONBOX again
  plat_FieldDialogScript(0, "", "");          // RETRYBOX: Cancel
  ASSERT_EQ(Get("localhost", "p"), 0);
  EXPECT_EQ(page_, "third");
  std::vector<std::string> names;
  for (int32_t i = 0; i < plat_FieldDialogCount(); ++i) names.push_back(plat_FieldDialogName(i));
  EXPECT_EQ(names, (std::vector<std::string>{"AUTHORIZATIONBOX", "RETRYBOX", "AUTHORIZATIONBOX", "RETRYBOX"}));
  // Cancel at the first dialog shows the challenge's body at once.
  plat_FieldDialogClear();
  // Without this the second part could start with credentials left from the first.
  web_ForgetCredentials();
  plat_FieldDialogScript(0, "", "");
  ASSERT_EQ(Get("localhost", "q"), 0);
  EXPECT_EQ(page_, "<p>401 page</p>");
}

TEST_F(WebClient, APostCarriesItsLengthAndItsBodyAndAnswersThePage) {
  ASSERT_TRUE(server_.Start({{ok("thanks", "Set-Cookie: FORM=1\r\n")}}));
  const char body[] = "name=pilot&msg=hi+there";
  std::vector<char> buffer(1024);
  int32_t size = 1024;
  // The length leaves out the literal's terminator, which gives the 23 bytes that Content-Length
  // must name.
  ASSERT_EQ(web_Post("localhost", "/cgi-bin/form.cgi", body, static_cast<int32_t>(sizeof(body) - 1), buffer.data(),
                     &size, window_),
            0);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(size)), "thanks");
  server_.Stop();
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0],
            "POST /cgi-bin/form.cgi HTTP/1.0\r\nContent-Length: 23\r\n\r\nname=pilot&msg=hi+there");
  // Exactly one also means that no cookie of an earlier test is still held.
  EXPECT_EQ(cookie_Count(), 1);
}

TEST_F(WebClient, HostsAndPathsWithControlBytesAreRefusedBeforeAnyConnection) {
  // One answer is enough, as no refused call may connect. If one did, it would use the answer up
  // and the last Get would fail.
  ASSERT_TRUE(server_.Start({{ok("clean")}}));
  struct Case {
    const char* host;
    const char* path;
  };
  // A CR LF in a path would end the request line early and turn the rest into a header line. Tab,
  // 0x7F and 0x01 are refused too, in hosts as well as paths.
  const Case cases[] = {{"localhost", "a\r\nX-Injected: 1"}, {"localhost", "a\nb"},    {"local\rhost", "a"},
                        {"localhost", "tab\there"},          {"localhost", "del\x7f"}, {"local\x01host", ""}};
  for (const Case& c : cases) {
    page_ = "x";
    EXPECT_NE(Get(c.host, c.path), 0) << c.path;
    EXPECT_EQ(page_, "") << c.path;
    std::vector<char> buffer(64, 'x');
    int32_t size = 64;
    EXPECT_NE(web_Post(c.host, c.path, "b", 1, buffer.data(), &size, window_), 0);
    EXPECT_EQ(size, 0);
  }
  // The only request the server ever saw is the clean one after them.
  ASSERT_EQ(Get("localhost", "clean"), 0);
  server_.Stop();
  EXPECT_EQ(server_.Requests(), std::vector<std::string>{"GET /clean HTTP/1.0\r\nHost: localhost\r\n\r\n"});
}

TEST_F(WebClient, LongCredentialsAreTakenWholeAndHighBytesEncodeAsUnsigned) {
  // The realms differ so that the second challenge opens the dialog again, although the host is
  // the same.
  ASSERT_TRUE(server_.Start({{challenge("R")}, {ok("in")}, {challenge("S")}, {ok("in")}}));
  std::string user(127, 'u'), password(127, 'p');
  // Each field holds 127 characters, so the X and the Y, typed as the 128th, must not reach the
  // server.
  plat_FieldDialogScript(1, (user + "X").c_str(), (password + "Y").c_str());
  ASSERT_EQ(Get("localhost", ""), 0);
  plat_FieldDialogScript(1, "\xe9", "\xff\xfe");
  ASSERT_EQ(Get("localhost", ""), 0);
  server_.Stop();
  auto r = server_.Requests();
  ASSERT_EQ(r.size(), 4u);
  std::string credentials = user + ":" + password;
  // The 255 bytes of name, colon and password encode to 340 characters, which fit with their
  // terminator.
  char encoded[512];
  ASSERT_GT(web_Base64Encode(credentials.data(), static_cast<int32_t>(credentials.size()), encoded, sizeof(encoded)),
            0);
  EXPECT_NE(r[1].find(std::string("Authorization: Basic ") + encoded + "\r\n"), std::string::npos);
  // 0xE9 ':' 0xFF 0xFE
  EXPECT_NE(r[3].find("Authorization: Basic 6Tr//g==\r\n"), std::string::npos) << r[3];
}

TEST_F(WebClient, AnswersWithoutAHeaderLongerThanTheBufferSlowCutOrGarbageArePagesAsTheyCame) {
  std::string slow = ok(std::string(200, 's'));
  // The answers are used in order, and the paths "1" to "7" only number the calls. The third is
  // sent in 16-byte chunks and posts a timer to the window half-way.
  ASSERT_TRUE(server_.Start({{"no header here, just text"},
                             {ok(std::string(5000, 'b'))},
                             {slow, 2, window_},
                             {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
                             {"HTTP/ \r\n\r\n"},
                             {"HtTp/garbage\x01\x02\r\nWWW-Authenticate: realm=\r\n\r\nbody"},
                             {"\r\n\r\n"}}));
  ASSERT_EQ(Get("localhost", "1"), 0);
  EXPECT_EQ(page_, "no header here, just text");
  ASSERT_EQ(Get("localhost", "2", 1000), 0);
  // The buffer of 1000 takes 999 bytes and a terminator. The header counts against that space: its
  // 44 bytes leave 955 for the page.
  EXPECT_EQ(page_.size(), 999u - (ok("").size()));
  // The counter runs on across tests, so only its growth during the call tells anything.
  int32_t timers = web_test_Timers();
  ASSERT_EQ(Get("localhost", "3"), 0);
  EXPECT_EQ(page_, std::string(200, 's'));
  EXPECT_GT(web_test_Timers(), timers) << "the window's messages were not pumped during the transfer";
  ASSERT_EQ(Get("localhost", "4"), 0);
  // A body shorter than its Content-Length is no error: the page is what had come when the server
  // closed.
  EXPECT_EQ(page_, "short");
  ASSERT_EQ(Get("localhost", "5"), 0);
  EXPECT_EQ(page_, "");
  // A challenge without a realm: the dialog asks for the empty realm; Cancel shows the body.
  ASSERT_EQ(Get("localhost", "6"), 0);
  EXPECT_EQ(page_, "body");
  EXPECT_STREQ(web_CurrentRealm(), "");
  ASSERT_EQ(Get("localhost", "7"), 0);
  // The text does not begin like an HTTP status line, so its blank line is not taken for the end
  // of a header.
  EXPECT_EQ(page_, "\r\n\r\n");
}

TEST_F(WebClient, ARefusedConnectAnswersItsCodeAndAQuitDuringTheWaitAnswers71) {
  // An empty script: the server is started only to learn a port that was free a moment ago.
  ASSERT_TRUE(server_.Start({}));
  server_.Stop();  // nobody listens on the mapped port now
  // Stop has removed the mapping, so it is set again, now to the closed port.
  setenv("ZPH_NET_PORTS", ("80=" + std::to_string(server_.Port())).c_str(), 1);
  EXPECT_EQ(Get("localhost", ""), 10061);
  EXPECT_STREQ(web_LastError(), "WS_ERR: Connection refused.");
  // The quit message is queued before the call, so the client meets it while it waits for the
  // connection.
  plat_PostQuitMessage(0);
  EXPECT_EQ(Get("localhost", ""), WEB_ERR_QUIT);
  // A DNS label may have at most 63 characters, so a label of 70 cannot resolve on any network.
  std::string unknown = std::string(70, 'a') + ".zph-test";
  EXPECT_EQ(Get(unknown.c_str(), ""), 11001);
  EXPECT_STREQ(web_LastError(), "WS_ERR: Host not found.");
  unsetenv("ZPH_NET_PORTS");
}

TEST(WebHeader, HeaderSearchRealmAndBase64) {
  // The name matches in either case, and the answer is its offset: the 12 characters of the status
  // line and its CR LF make 14.
  EXPECT_EQ(web_FindHeader("HTTP/1.0 200\r\nset-COOKIE: a=1\r\n\r\nSet-Cookie: b", "Set-Cookie:"), 14);
  EXPECT_EQ(web_FindHeader("HTTP/1.0 200\r\n\r\nSet-Cookie: b", "Set-Cookie:"), -1);
  // With no blank line the whole text is searched, and the match follows the 7 characters of "no
  // end ".
  EXPECT_EQ(web_FindHeader("no end Set-Cookie:", "Set-Cookie:"), 7);
  // A WWW-Authenticate line counts as found even without a realm, which is then empty. Only a line
  // after the blank line gives 0.
  struct Realm {
    const char* response;
    int32_t found;
    const char* realm;
  };
  const Realm realms[] = {
      {"HTTP/1.0 401\r\nWWW-Authenticate: Basic realm=\"Orbis Lobby\"\r\n\r\n", 1, "Orbis Lobby"},
      {"HTTP/1.0 401\r\nwww-authenticate: Basic REALM=  plain\r\n\r\n", 1, "plain"},
      {"HTTP/1.0 401\r\nWWW-Authenticate: Basic\r\n\r\nrealm=\"body\"", 1, ""},
      {"HTTP/1.0 200\r\n\r\nWWW-Authenticate: realm=x", 0, ""},
      {"HTTP/1.0 401\r\nWWW-Authenticate: realm=\"unended", 1, "unended"},
  };
  for (const Realm& r : realms) {
    EXPECT_EQ(web_ParseRealm(r.response), r.found) << r.response;
    // The realm is compared only after a find, because web_ParseRealm leaves it in state that
    // web_CurrentRealm reads back.
    if (r.found) {
      EXPECT_STREQ(web_CurrentRealm(), r.realm) << r.response;
    }
  }
  std::string long_realm = "HTTP/1.0 401\r\nWWW-Authenticate: realm=\"" + std::string(300, 'r') + "\"\r\n\r\n";
  ASSERT_EQ(web_ParseRealm(long_realm.c_str()), 1);
  // A realm of 300 characters is cut to 127 and is still a find.
  EXPECT_EQ(std::string(web_CurrentRealm()), std::string(127, 'r'));

  struct Vector {
    const char* in;
    const char* out;
  };
  // One, two and three input bytes cover both paddings and none. The bytes 0x80 and 0xFF have the
  // top bit set and must encode as unsigned.
  const Vector vectors[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                            {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xff\xff", "////"},
                            {"\x80", "gA=="}};
  for (const Vector& v : vectors) {
    char out[32];
    int32_t n = web_Base64Encode(v.in, static_cast<int32_t>(std::strlen(v.in)), out, sizeof(out));
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(v.out)));
    EXPECT_STREQ(out, v.out);
  }
  // "foobar" needs 8 characters and a terminator: 9 bytes are just enough, and 8 answer -1 rather
  // than a cut text.
  char small[9];
  EXPECT_EQ(web_Base64Encode("foobar", 6, small, 9), 8);
  EXPECT_EQ(web_Base64Encode("foobar", 6, small, 8), -1);
}

}  // namespace
