// Navigation: URLs against the remembered bases with a stub transfer, local files and their boxes, the end with 3.
#include "lobby/nav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lobby/brw_exit.h"
#include "lobby/cookie.h"
#include "lobby/web.h"
#include "lobby/web_test_support.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"

namespace {

namespace fs = std::filesystem;

// What the stub transfer was asked and what it answers.
struct StubLog {
  std::vector<std::string> requests;  // "host|path|status text during the transfer"
  int32_t result = 0;
  std::string body = "<p>served</p>";
};
StubLog stub;

// Takes the place of web_Get in these tests. It checks what the caller handed over, then either
// fails with stub.result or serves stub.body. The status text is recorded here because it is back
// to "Ready" once nav_Navigate returns.
int32_t stub_fetch(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND) {
  stub.requests.push_back(std::string(host) + "|" + path + "|" + nav_StatusText());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(buffer[i], 0) << "the page's head is cleared first";
  // The size comes in as the room in the buffer, the terminator's byte included, and goes out as
  // the length of the content.
  EXPECT_EQ(*size, NAV_PAGE_CAPACITY + 1);
  // A failing transfer leaves the buffer as it was and reports no bytes, so the body must not show
  // up in the page.
  if (stub.result) {
    *size = 0;
    return stub.result;
  }
  // The terminator is copied but not counted: "<p>served</p>" puts 14 bytes into the buffer and
  // reports 13.
  std::memcpy(buffer, stub.body.data(), stub.body.size() + 1);
  *size = static_cast<int32_t>(stub.body.size());
  return 0;
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be loaded right after it.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Built from the length and not from the terminator, so a wrong nav_PageLength fails the
// comparison too.
std::string page() { return std::string(nav_Page(), static_cast<size_t>(nav_PageLength())); }

// Gives each test a fresh temporary directory as the current one, because local files are looked
// up relative to it, along with reset navigation state and the stub transfer.
class Nav : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zph-nav-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // string holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    web_test_Window();
    nav_Reset();
    nav_SetFetch(stub_fetch);
    // The stub is a global: without this, the requests, result and body of an earlier test would
    // carry over.
    stub = StubLog{};
    plat_MsgBoxClearLog();
    write_file("startup.htm", "<p>start</p>");
    write_file("news.htm", "<p>news</p>");
    fs::create_directories("pages");
    write_file("pages/x", "<p>deep</p>");
  }
  void TearDown() override {
    // Null puts web_Get back, so the stub does not outlive the test.
    nav_SetFetch(nullptr);
    nav_Reset();
    // Nothing may be left queued for the next test: a quit the test did not expect fails here.
    PLAT_MSG m;
    // The filter lets just WM_QUIT through, and the message is removed even when the check fails,
    // so one failure does not spread to the next test.
    EXPECT_FALSE(plat_PeekMessage(&m, WM_QUIT, WM_QUIT, true)) << "a quit message was left";
    plat_MsgBoxClearLog();
    // The process steps out of the directory before it is deleted.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Takes one quit message off the queue and tells whether there was one. A test that causes a
  // fatal box has to call it, or TearDown fails.
  static bool TakeQuit() {
    PLAT_MSG m;
    return plat_PeekMessage(&m, WM_QUIT, WM_QUIT, true);
  }
  std::string dir_;
  fs::path old_;
};

TEST_F(Nav, RelativeUrlsResolveAgainstTheBasesThatRememberingSets) {
  struct Step {
    const char* url;
    int32_t remember;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* link;
    const char* resolved;
    const char* directory;
    const char* root;
  } cases[] = {
      {"the start page without remembering",
       {{"file://startup.htm", 0}},
       "news.htm",
       "FILE://news.htm",
       "FILE://",
       "FILE://"},
      {"a web page's folder",
       {{"http://127.0.0.1/dir/page.htm", 1}},
       "a.htm",
       "http://127.0.0.1/dir/a.htm",
       "http://127.0.0.1/dir/",
       "HTTP://127.0.0.1"},
      {"a web page's root",
       {{"http://127.0.0.1/dir/page.htm", 1}},
       "/b.htm",
       "HTTP://127.0.0.1/b.htm",
       "http://127.0.0.1/dir/",
       "HTTP://127.0.0.1"},
      {"a web URL without a path",
       {{"HTTP://127.0.0.1", 1}},
       "a.htm",
       "HTTP://127.0.0.1/a.htm",
       "HTTP://127.0.0.1/",
       "HTTP://127.0.0.1"},
      {"a web URL with an empty path",
       {{"http://127.0.0.1/", 1}},
       "a.htm",
       "HTTP://127.0.0.1/a.htm",
       "HTTP://127.0.0.1/",
       "HTTP://127.0.0.1"},
      {"a local page with remembering: / joins its folder",
       {{"file://pages/x", 1}},
       "/x",
       "file://pages//x",
       "file://pages/",
       "file://pages/"},
      {"without remembering the bases stay",
       {{"http://127.0.0.1/dir/page.htm", 1}, {"http://127.0.0.1/other/deep/p.htm", 0}},
       "a.htm",
       "http://127.0.0.1/dir/a.htm",
       "http://127.0.0.1/dir/",
       "HTTP://127.0.0.1"},
      {"a relative step remembered",
       {{"http://127.0.0.1/dir/page.htm", 1}, {"sub/next.htm", 1}},
       "c.htm",
       "http://127.0.0.1/dir/sub/c.htm",
       "http://127.0.0.1/dir/sub/",
       "HTTP://127.0.0.1"},
      {"an absolute link is kept as written",
       {{"http://127.0.0.1/dir/page.htm", 1}},
       "Http://localhost/z",
       "Http://localhost/z",
       "http://127.0.0.1/dir/",
       "HTTP://127.0.0.1"},
  };
  for (const Case& c : cases) {
    // The bases last from one navigation to the next, so each case has to start over.
    nav_Reset();
    for (const Step& s : c.steps) EXPECT_EQ(nav_Navigate(s.url, s.remember), 0) << c.what;
    char out[NAV_URL_SIZE];
    ASSERT_TRUE(nav_Resolve(c.link, out)) << c.what;
    EXPECT_STREQ(out, c.resolved) << c.what;
    EXPECT_STREQ(nav_DirectoryBase(), c.directory) << c.what;
    EXPECT_STREQ(nav_RootBase(), c.root) << c.what;
  }
  EXPECT_FALSE(TakeQuit()) << "every local file named was there";
}

TEST_F(Nav, WebPagesGoThroughTheTransferWithTheirHostPathAndStatus) {
  EXPECT_STREQ(nav_StatusText(), "Welcome");
  nav_Navigate("http://127.0.0.1/dir/page.htm", 1);
  nav_Navigate("HTTP://127.0.0.1", 1);
  // This resolves against the root remembered one line earlier. The transfer gets the path without
  // its leading "/", while the status shows the URL as it was given, not the absolute one.
  nav_Navigate("/b.htm", 0);
  std::vector<std::string> expected = {"127.0.0.1|dir/page.htm|Loading: http://127.0.0.1/dir/page.htm",
                                       "127.0.0.1||Loading: HTTP://127.0.0.1", "127.0.0.1|b.htm|Loading: /b.htm"};
  EXPECT_EQ(stub.requests, expected);
  EXPECT_EQ(page(), "<p>served</p>");
  EXPECT_STREQ(nav_StatusText(), "Ready");
  // The status bar shows the text as it changes.
  plat_RegisterClass("NAVSTATUS", plat_DefWindowProc);
  PLAT_HWND status = plat_CreateWindow("NAVSTATUS", "", 0, 0, 32, 8);
  nav_SetWindows(nullptr, status);
  nav_Navigate("http://127.0.0.1/x.htm", 0);
  char shown[64] = {};
  plat_GetWindowText(status, shown, sizeof shown);
  EXPECT_STREQ(shown, "Ready");
  EXPECT_EQ(stub.requests.back(), "127.0.0.1|x.htm|Loading: http://127.0.0.1/x.htm");
  // The window is taken out of the navigation before it is destroyed, so no later status change is
  // sent to a dead handle.
  nav_SetWindows(nullptr, nullptr);
  plat_DestroyWindow(status);
  // A failed transfer is an empty page, and no box.
  stub.result = 10061;
  nav_Navigate("next.htm", 1);
  EXPECT_EQ(nav_PageLength(), 0);
  EXPECT_STREQ(nav_StatusText(), "Ready");
  EXPECT_EQ(plat_MsgBoxCount(), 0);
}

TEST_F(Nav, APageFromTheWebNeverReachesALocalFile) {
  nav_Navigate("file://startup.htm", 1);
  EXPECT_EQ(page(), "<p>start</p>");
  EXPECT_EQ(nav_PageIsFromWeb(), 0);
  nav_Navigate("http://127.0.0.1/lobby/index.htm", 1);
  ASSERT_EQ(nav_PageIsFromWeb(), 1);
  for (const char* url : {"file://news.htm", "FILE://../news.htm", "File://startup.htm"}) {
    // Remembering is asked for on purpose: a refused URL must not turn the bases local, or the
    // next one in the list would get through.
    nav_Navigate(url, 1);
    EXPECT_EQ(nav_PageLength(), 0) << url;
    EXPECT_STREQ(nav_StatusText(), "Ready") << url;
    EXPECT_STREQ(nav_RootBase(), "HTTP://127.0.0.1") << url << ": the bases stay";
  }
  EXPECT_EQ(plat_MsgBoxCount(), 0);
  EXPECT_FALSE(TakeQuit());
  // Images go through the same gate: without remembering, a local URL is refused too.
  nav_Navigate("file://news.htm", 0);
  EXPECT_EQ(nav_PageLength(), 0);
}

TEST_F(Nav, AUrlLongerThanTheBasesIsAFailedNavigation) {
  nav_Navigate("http://127.0.0.1/dir/p.htm", 1);
  stub.requests.clear();
  const std::string long_link = std::string(240, 'a') + ".htm";  // fits alone, not after the base
  char out[NAV_URL_SIZE];
  EXPECT_FALSE(nav_Resolve(long_link.c_str(), out));
  EXPECT_STREQ(out, "");
  nav_Navigate(long_link.c_str(), 1);
  // The refusal comes before the transfer, so the stub was not called at all.
  EXPECT_TRUE(stub.requests.empty());
  EXPECT_EQ(nav_PageLength(), 0);
  EXPECT_STREQ(nav_DirectoryBase(), "http://127.0.0.1/dir/");
  const std::string absolute = "http://127.0.0.1/" + std::string(242, 'b');  // 259 characters: fits
  ASSERT_EQ(absolute.size(), 259u);
  nav_Navigate(absolute.c_str(), 0);
  EXPECT_EQ(stub.requests.size(), 1u);
  // One character more makes 260 and a terminator, 261 bytes, so the count of requests stays at 1.
  nav_Navigate((absolute + "c").c_str(), 0);
  EXPECT_EQ(stub.requests.size(), 1u);
  // A host of 252 characters whose folder base would need 261 bytes.
  const std::string host_only = "http://" + std::string(252, 'h');
  // The URL itself fits with 259 characters; it is the "/" added for the folder base that does
  // not. The unchanged count shows that this is found before the transfer starts.
  nav_Navigate(host_only.c_str(), 1);
  EXPECT_EQ(stub.requests.size(), 1u);
  EXPECT_STREQ(nav_RootBase(), "HTTP://127.0.0.1");
}

TEST_F(Nav, LocalFilesLoadWholeUpToTheCapacityAndEveryFailureShowsItsFatalBox) {
  std::string exact(NAV_PAGE_CAPACITY, 'x');
  // A first byte unlike the rest makes a load that is shifted by a byte compare unequal.
  exact[0] = '<';
  write_file("exact.htm", exact);
  write_file("big.htm", exact + "y");
  // Found regardless of case.
  nav_Navigate("FILE://EXACT.HTM", 0);
  EXPECT_EQ(page(), exact);
  // The terminator lies in the extra byte past the capacity, so a page of full size keeps its last
  // character.
  EXPECT_EQ(nav_Page()[NAV_PAGE_CAPACITY], 0);
  // This is the last load that succeeds before the failures below, so its text is what the page
  // must still hold after each of them.
  EXPECT_EQ(nav_TryLoadFile("Startup.Htm"), 1);
  EXPECT_EQ(page(), "<p>start</p>");
  EXPECT_EQ(nav_TryLoadFile("big.htm"), 0);
  EXPECT_EQ(nav_TryLoadFile("missing.htm"), 0);
  EXPECT_EQ(plat_MsgBoxCount(), 0);
  EXPECT_FALSE(TakeQuit());
  struct Case {
    const char* url;
    const char* box;
  } cases[] = {
      {"file://big.htm", "Error loading: big.htm file too large"},
      {"file://missing.htm", "Error opening: missing.htm"},
      {"file://../news.htm", "Error opening: ../news.htm"},
      {"file://c:/news.htm", "Error opening: c:/news.htm"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that box 0 and the count of 1 belong to this URL.
    plat_MsgBoxClearLog();
    nav_Navigate(c.url, 0);
    ASSERT_EQ(plat_MsgBoxCount(), 1) << c.url;
    EXPECT_STREQ(plat_MsgBoxText(0), c.box);
    EXPECT_STREQ(plat_MsgBoxCaption(0), "Fatal Error");
    EXPECT_TRUE(TakeQuit()) << c.url;
    EXPECT_EQ(page(), "<p>start</p>") << c.url << ": the old page stays until the end";
  }
  // A leading separator is still the current directory's.
  nav_Navigate("file:///news.htm", 0);
  EXPECT_EQ(page(), "<p>news</p>");
}

TEST_F(Nav, AFatalBoxEndsTheProgramWith3AndTheCookiesSaved) {
  // The child is a fork at this point of the test, in its folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  write_file("big.htm", std::string(NAV_PAGE_CAPACITY + 1, 'b'));
  // Runs in the forked child. It leaves through brw_Exit when the quit message arrives, or with
  // code 1 when none does.
  auto run = [] {
    web_Startup();
    COOKIE c{};
    std::strcpy(c.name, "SID");
    std::strcpy(c.value, "kept");
    std::strcpy(c.year, "2049");
    std::strcpy(c.month, "DEC");
    std::strcpy(c.day, "31");
    std::strcpy(c.time, "23:59:59");
    std::strcpy(c.host, "LOBBY");
    std::strcpy(c.path, "\\");
    // The fields come back in the file as name, value, day, month, year, time, host and path, with
    // the path a single backslash.
    cookie_Store(&c);
    nav_Navigate("file://big.htm", 0);
    // The program's message loop: the quit message ends it.
    for (int i = 0; i < 1000; ++i) {
      PLAT_MSG m;
      while (plat_PeekMessage(&m, 0, 0, true))
        if (m.message == WM_QUIT) brw_Exit();
      plat_WaitMessage(10);
    }
    std::exit(1);
  };
  // The pattern is searched for in the child's error output, so the box's text has to be printed
  // there as well.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "Error loading: big.htm file too large");
  // The child had the same current directory, so the file it saved can be read here by the parent.
  EXPECT_EQ(read_file("ob_pinfo.dat"), "SID kept 31 DEC 2049 23:59:59 LOBBY \\\n");
}

TEST_F(Nav, AQuitDuringATransferEndsTheProgramWith3) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Set before the fork, so the child's copy of the stub answers with it.
  stub.result = WEB_ERR_QUIT;
  // There is no message loop here: nav_Navigate has to end the process itself, and a plain return
  // would fail the test. The empty pattern accepts whatever the child prints.
  EXPECT_EXIT(nav_Navigate("http://127.0.0.1/slow.htm", 1), ::testing::ExitedWithCode(3), "");
}

}  // namespace
