// The cookie jar with a clock of the test's own: responses, the file, dates and bounds.
#include "lobby/cookie.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Drives the cookie jar through its public calls: made-up server responses go in, and the jar, the
// request header and the file are read back. Each test runs in a temporary current directory,
// because the jar's file name is relative, and starts with a load that empties the shared jar.
// Expiry is judged by this variable, which fixed_clock copies out; a test moves time by assigning
// it, and the last test uses the real clock instead. Its fields run year, month, day, hour,
// minute, second, weekday.
PLAT_LOCAL_TIME g_now{};
bool fixed_clock(PLAT_LOCAL_TIME* out) {
  *out = g_now;
  return true;
}

// The jar in a folder of its own, the clock at 10 June 1998, 12:00:00.
class CookieJar : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zph-cookie-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    g_now = {1998, 6, 10, 12, 0, 0, 3};
    cookie_SetClock(fixed_clock);
    // The directory and the clock must be in place first: loading looks for the file in the
    // current directory, and finding none leaves the jar empty of what an earlier test stored.
    cookie_Load();
  }
  void TearDown() override {
    cookie_SetClock(nullptr);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Respond(const char* host, const std::string& header_lines) {
    // The header lines bring their own line ends, so the extra one makes the empty line that
    // closes the header. The cookie named late in the body is a decoy: were it stored, the counts
    // in the tests would be off.
    std::string response = "HTTP/1.0 200 OK\r\n" + header_lines + "\r\nbody Set-Cookie: late=1\r\n";
    cookie_ParseSetCookie(host, response.data(), static_cast<int32_t>(response.size()));
  }
  std::string Sent(const char* host) {
    char out[8192];
    cookie_RequestHeader(host, out, sizeof(out));
    return out;
  }
  std::string File() {
    std::ifstream in(dir_ + "/ob_pinfo.dat");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool FileExists() { return fs::exists(dir_ + "/ob_pinfo.dat"); }
  std::string dir_;
  fs::path old_;
};

TEST_F(CookieJar, ASessionCookieIsSentBackButNotSavedAndAPersistentOneIsSavedOwnerOnly) {
  Respond("lobby.example", "Set-Cookie: SID=abc; path=/\r\n");
  EXPECT_EQ(Sent("lobby.example"), "\r\nCookie: SID=abc");
  EXPECT_EQ(Sent("other.example"), "");
  cookie_Save();
  EXPECT_FALSE(FileExists());

  // Also covers a Set-Cookie line that is not the first header line, a lower-case header name,
  // extra blanks before the cookie's name and a capital in Expires.
  Respond("lobby.example", "Content-Type: text/html\r\nset-cookie:   ID=42; Expires=Fri, 09-Oct-1998 11:00:00 GMT\r\n");
  cookie_Save();
  EXPECT_EQ(File(), "ID 42 09 OCT 1998 11:00:00 LOBBY.EXAMPLE \\\n");
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/ob_pinfo.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second run has the persistent cookie only, and sends it.
  cookie_Load();
  ASSERT_EQ(cookie_Count(), 1);
  EXPECT_EQ(cookie_At(0)->transient, 0);
  EXPECT_EQ(Sent("LOBBY.example"), "\r\nCookie: ID=42");
}

TEST_F(CookieJar, APastExpiryDeletesTheCookieAndTheLastPersistentOneTakesTheFileWithIt) {
  Respond("lobby", "Set-Cookie: ID=1; expires=Fri, 09-Oct-1998 11:00:00 GMT\r\n");
  Respond("lobby", "Set-Cookie: KEEP=2; expires=Fri, 09-Oct-1998 11:00:00 GMT\r\n");
  cookie_Save();
  ASSERT_TRUE(FileExists());
  // Name, host and path pick the cookie to delete; the new value plays no part. ID sat at index 0
  // and KEEP, the last one, moves into its place.
  Respond("lobby", "Set-Cookie: ID=gone; expires=Thu, 01-Jan-1970 00:00:00 GMT\r\n");
  ASSERT_EQ(cookie_Count(), 1);
  EXPECT_STREQ(cookie_At(0)->name, "KEEP");
  // The same second as now is not after it: it deletes too.
  Respond("lobby", "Set-Cookie: KEEP=x; expires=Wed, 10-Jun-1998 12:00:00 GMT\r\n");
  EXPECT_EQ(cookie_Count(), 0);
  cookie_Save();
  EXPECT_FALSE(FileExists());
}

TEST_F(CookieJar, OfTwoSetCookieLinesTheFirstWinsAndHostsCompareWithoutCase) {
  // If the second line were the one taken, its past date would make it a removal and the jar would
  // end up empty instead of holding A.
  Respond("Lobby.Example", "Set-Cookie: A=1\r\nSet-Cookie: B=2; expires=Thu, 01-Jan-1970 00:00:00 GMT\r\n");
  ASSERT_EQ(cookie_Count(), 1);
  EXPECT_STREQ(cookie_At(0)->name, "A");
  EXPECT_EQ(cookie_At(0)->transient, 1);
  EXPECT_STREQ(cookie_At(0)->host, "LOBBY.EXAMPLE");
  EXPECT_EQ(Sent("LOBBY.EXAMPLE"), "\r\nCookie: A=1");
  EXPECT_EQ(Sent("lobby.example"), "\r\nCookie: A=1");
  // The same name again replaces the cookie in place; one after the empty line is not read.
  Respond("lobby.example", "Set-Cookie: A=3\r\n");
  ASSERT_EQ(cookie_Count(), 1);
  EXPECT_STREQ(cookie_At(0)->value, "3");
  std::string body_only = "HTTP/1.0 200 OK\r\n\r\nSet-Cookie: C=1\r\n";
  cookie_ParseSetCookie("lobby.example", body_only.data(), static_cast<int32_t>(body_only.size()));
  EXPECT_EQ(cookie_Count(), 1);
}

TEST_F(CookieJar, ExpiryDatesAroundTheYearsEndAndDatesThatCannotBeRead) {
  const std::string last_second = "Set-Cookie: Y=1; expires=Thu, 31-Dec-1998 23:59:59 GMT\r\n";
  Respond("h", last_second);
  ASSERT_EQ(cookie_Count(), 1);
  EXPECT_EQ(cookie_At(0)->transient, 0);
  // Now the expiry's month and day, 12 and 31, are greater than the clock's 1 and 2, and only its
  // year is smaller, so the date must be compared year first.
  g_now = {1999, 1, 2, 0, 0, 0, 6};
  Respond("h", last_second);
  EXPECT_EQ(cookie_Count(), 0);
  // A month or day that is not one makes a cookie of this run; a short date too.
  struct Case {
    const char* date;
    int32_t transient;
  };
  const Case cases[] = {{"Fri, 09-Xyz-1999 11:00:00 GMT", 1},
                        {"Fri, 32-Oct-1999 11:00:00 GMT", 1},
                        {"Fri, 00-Oct-1999 11:00:00 GMT", 1},
                        {"Fri,", 1},
                        {"", 1},
                        {"Fri, 09-oct-1999 11:00:00 GMT", 0}};
  for (const Case& c : cases) {
    Respond("h", std::string("Set-Cookie: D=1; expires=") + c.date + "\r\n");
    ASSERT_EQ(cookie_Count(), 1) << c.date;
    EXPECT_EQ(cookie_At(0)->transient, c.transient) << c.date;
  }
  EXPECT_STREQ(cookie_At(0)->month, "OCT");
}

TEST_F(CookieJar, LoadingKeepsAnExpiryOfTheCurrentSecondAndSkipsLinesThatDoNotFit) {
  // One character too many: 4096 bytes hold 4095 and the terminator.
  std::string long_value(4096, 'v');
  // The temporary stream closes at the end of this statement, so the lines are in the file before
  // the load. SHORT has seven words, its path missing, and LATER has no line end yet still counts.
  std::ofstream(dir_ + "/ob_pinfo.dat") << "NOW 1 10 JUN 1998 12:00:00 HOST \\\n"
                                        << "PAST 1 10 JUN 1998 11:59:59 HOST \\\n"
                                        << "SHORT 1 10 JUN 1998 12:00:00 HOST\n"
                                        << "LONG " << long_value << " 10 JUN 1999 12:00:00 HOST \\\n"
                                        << "LATER 2 01 JAN 1999 00:00:00 HOST \\";
  cookie_Load();
  ASSERT_EQ(cookie_Count(), 2);
  EXPECT_STREQ(cookie_At(0)->name, "NOW");
  EXPECT_STREQ(cookie_At(1)->name, "LATER");
  EXPECT_EQ(Sent("host"), "\r\nCookie: NOW=1");
}

TEST_F(CookieJar, FieldsLongerThanTheirsAreDroppedAndThoseThatFitAreKeptWhole) {
  struct Case {
    size_t name, value, host;
    bool kept;
  };
  const Case cases[] = {{511, 4095, 511, true},
                        {512, 10, 10, false},
                        {10, 4096, 10, false},
                        {10, 10, 512, false},
                        {5000, 20000, 10, false}};
  for (const Case& c : cases) {
    cookie_Load();
    std::string host(c.host, 'h');
    Respond(host.c_str(), "Set-Cookie: " + std::string(c.name, 'n') + "=" + std::string(c.value, 'v') + "\r\n");
    ASSERT_EQ(cookie_Count(), c.kept ? 1 : 0) << c.name << " " << c.value << " " << c.host;
    if (!c.kept) continue;
    EXPECT_EQ(std::string(cookie_At(0)->name).size(), c.name);
    EXPECT_EQ(std::string(cookie_At(0)->value).size(), c.value);
    // The request header is written whole or not at all.
    char small[64];
    cookie_RequestHeader(host.c_str(), small, sizeof(small));
    EXPECT_STREQ(small, "");
    // For the case that is kept: 10 + 511 + 1 + 4095 = 4617 characters, within the 8192 bytes Sent
    // provides.
    EXPECT_EQ(Sent(host.c_str()).size(), std::string("\r\nCookie: ").size() + c.name + 1 + c.value);
  }
}

TEST_F(CookieJar, ExpiryDatesAreUniversalTimeWhateverTheLocalZone) {
  cookie_SetClock(nullptr);
  const char* old_tz = std::getenv("TZ");
  // A copy, since a later setenv may invalidate the text getenv returned.
  std::string kept_tz = old_tz ? old_tz : "";
  auto date_in = [](int seconds) {
    std::time_t t = std::time(nullptr) + seconds;
    std::tm u{};
    gmtime_r(&t, &u);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d-%b-%Y %H:%M:%S GMT", &u);
    return std::string(text);
  };
  // POSIX zone signs run westward: ZPH-14 is 14 hours ahead of universal time, ZPH+12 is 12
  // behind. Judged by local time, the cookie due in two hours would already be expired in the
  // first, and the one two hours old still alive in the second.
  for (const char* zone : {"ZPH-14", "ZPH+12", "UTC0"}) {
    setenv("TZ", zone, 1);
    tzset();
    cookie_Load();
    Respond("h", "Set-Cookie: SOON=1; expires=" + date_in(2 * 3600) + "\r\n");
    EXPECT_EQ(cookie_Count(), 1) << zone;
    Respond("h", "Set-Cookie: SOON=1; expires=" + date_in(-2 * 3600) + "\r\n");
    EXPECT_EQ(cookie_Count(), 0) << zone;
  }
  if (old_tz)
    setenv("TZ", kept_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
