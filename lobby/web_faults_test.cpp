// The HTTP client against Python's http.server answering badly: no header, too long, slow,
// cut short by the server's close, and garbage.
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

#include "lobby/web.h"
#include "lobby/web_test_support.h"
#include "platform/plat_fielddialog.h"
#include "platform/plat_program.h"
#include "platform/plat_socket.h"

namespace {

namespace fs = std::filesystem;

// Drives web_Get against a small Python server, run as a child process, and compares the page it
// leaves with the bytes each path sends. The fixture writes this script to a temporary folder,
// starts it on a loopback port and waits for its ready line, printed once the port is bound, so
// that no request comes too early. Get then fetches one path and keeps the body in page_.
// Remembered credentials outlive a test, so SetUp drops them.
const char kServer[] = R"(import http.server, random, sys, time

class Faults(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == '/headerless':
            self.wfile.write(b'just text, no status line')
        elif self.path == '/long':
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b'L' * 20000)
        elif self.path == '/slow':
            self.send_response(200)
            self.end_headers()
            for i in range(10):
                self.wfile.write(b'slow%d ' % i)
                self.wfile.flush()
                time.sleep(0.04)
        elif self.path == '/cut':
            self.send_response(200)
            self.send_header('Content-Length', '1000')
            self.end_headers()
            self.wfile.write(b'only this much')
        elif self.path == '/garbage':
            rng = random.Random(7)
            self.wfile.write(b'HTTP/' + bytes(rng.randrange(256) for _ in range(3000)))
        elif self.path == '/binary':
            rng = random.Random(8)
            self.wfile.write(bytes(rng.randrange(256) for _ in range(3000)) + b'\r\n\r\n' + b'\0tail')

server = http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), Faults)
print('ready', flush=True)
server.serve_forever()
)";

// A file that does not exist yet reads as an empty string, so SetUp can poll before the server has
// written anything.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class WebFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 is not installed";
    std::string pattern = (fs::temp_directory_path() / "zph-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/faults.py") << kServer;
    PLAT_SOCKET probe = plat_SocketOpen();
    // Port 0 lets the system choose a free one; the probe is closed once its number is read, so
    // that the script can bind it.
    ASSERT_TRUE(plat_SocketListen(probe, 0x7f000001, 0, 1));
    plat_SocketLocalAddress(probe, nullptr, &port_);
    plat_SocketClose(probe);
    plat_ProgramSetFolder("/usr/bin");
    std::string script = dir_ + "/faults.py", port = std::to_string(port_);
    const char* args[] = {script.c_str(), port.c_str(), nullptr};
    server_ = plat_ProgramStart("python3", args, (dir_ + "/server.out").c_str());
    plat_ProgramSetFolder(nullptr);
    ASSERT_GT(server_, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_file(dir_ + "/server.out") != "ready\n" && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(read_file(dir_ + "/server.out"), "ready\n");
    // The client connects to port 80 whatever the host, so an entry such as 80=40123 leads it to
    // the script's port.
    setenv("ZPH_NET_PORTS", ("80=" + port).c_str(), 1);
    window_ = web_test_Window();
    web_ForgetCredentials();
    plat_FieldDialogClear();
  }
  void TearDown() override {
    if (server_ > 0) plat_ProgramStop(server_, 2000);
    unsetenv("ZPH_NET_PORTS");
    fs::remove_all(dir_);
  }
  int32_t Get(const char* path, int32_t capacity = 65536) {
    std::vector<char> buffer(static_cast<size_t>(capacity));
    int32_t size = capacity;
    int32_t result = web_Get("127.0.0.1", path, buffer.data(), &size, window_);
    // size went in as the capacity and comes back as the body's length; assigning by it keeps zero
    // bytes, which the binary page has.
    page_.assign(buffer.data(), static_cast<size_t>(size));
    return result;
  }
  std::string dir_;
  uint16_t port_ = 0;
  int32_t server_ = 0;
  PLAT_HWND window_ = nullptr;
  std::string page_;
};

TEST_F(WebFaults, BadAnswersArePagesAsTheyCame) {
  ASSERT_EQ(Get("headerless"), 0);
  EXPECT_EQ(page_, "just text, no status line");
  // Cut at the buffer's capacity (its last byte is the terminator): the header, then the body's start.
  ASSERT_EQ(Get("long", 4096), 0);
  // 4095 bytes are received, header included, and the header is then cut off, so the exact count
  // depends on its length.
  ASSERT_GT(page_.size(), 3000u);
  EXPECT_EQ(page_, std::string(page_.size(), 'L'));
  ASSERT_EQ(Get("cut"), 0);
  EXPECT_EQ(page_, "only this much");
  ASSERT_EQ(Get("garbage"), 0);
  // 5 bytes of HTTP/ and 3000 random ones: the start looks like a header, but no blank line
  // follows, so nothing is cut off.
  EXPECT_EQ(page_.size(), 3005u);
  ASSERT_EQ(Get("binary"), 0);
  // 3000 + 4 + 5 bytes: a blank line is there, but the answer does not begin with HTTP/, so it
  // stays whole.
  EXPECT_EQ(page_.size(), 3009u);
}

TEST_F(WebFaults, ASlowAnswerArrivesWhileTheWindowsMessagesArePumped) {
  int32_t before = web_test_Timers();
  // The answer takes at least 400 ms (ten pauses of 40) and the ticks are due after about 250,
  // which leaves room to ask for three of the five.
  std::thread ticker([this] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      plat_PostMessage(window_, WM_TIMER, 1, 0);
    }
  });
  ASSERT_EQ(Get("slow"), 0);
  ticker.join();
  EXPECT_EQ(page_, "slow0 slow1 slow2 slow3 slow4 slow5 slow6 slow7 slow8 slow9 ");
  EXPECT_GE(web_test_Timers() - before, 3) << "the transfer did not pump the window's messages";
}

}  // namespace
