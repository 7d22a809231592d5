// The raw server of the client tests: its thread, and the tests' notify window.
#include <cstdlib>
#include <cstring>

#include "lobby/web_test_support.h"
#include "platform/plat_program.h"
#include "platform/plat_sockerr.h"

namespace {

// Plays the server side of the client tests. Start maps port 80 to a free loopback port and
// launches a thread that takes one connection for each scripted answer, records the request, then
// sends the answer. Stop waits for the script and joins the thread, after which the recorded bytes
// can be compared. The window procedure hands socket messages to the client and counts timers,
// which shows whether messages were pumped during a transfer.
std::atomic<int32_t> g_timers{0};

intptr_t notify_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WEB_SOCKET_MESSAGE) return web_OnSocketEvent(lParam);
  if (message == WM_TIMER) ++g_timers;
  return plat_DefWindowProc(window, message, wParam, lParam);
}

// Whole means the blank line plus as many body bytes as Content-Length names. With the blank line
// at 51 and a length of 23, that is 51 + 4 + 23 = 78 bytes. A length found after the blank line is
// body text and does not count.
bool has_whole_request(const std::string& got) {
  size_t end = got.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  size_t length_at = got.find("Content-Length: ");
  if (length_at == std::string::npos || length_at > end) return true;
  size_t length = std::strtoul(got.c_str() + length_at + 16, nullptr, 10);
  return got.size() >= end + 4 + length;
}

}  // namespace

PLAT_HWND web_test_Window() {
  static PLAT_HWND window = nullptr;
  if (!window) {
    plat_Init();
    plat_RegisterClass("WEBTEST", notify_proc);
    window = plat_CreateWindow("WEBTEST", "web", 0, 0, 32, 32);
  }
  return window;
}

int32_t web_test_Timers() { return g_timers.load(); }

int32_t web_test_Run(const char* folder, const char* name, std::vector<const char*> args, const std::string& out) {
  plat_ProgramSetFolder(folder);
  args.push_back(nullptr);
  int32_t handle = plat_ProgramStart(name, args.data(), out.c_str());
  // The folder applies to this one start only, so it is reset before the result is looked at.
  plat_ProgramSetFolder(nullptr);
  if (handle <= 0) return -100;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int32_t code = -101;
  while (plat_ProgramPoll(handle, &code) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      plat_ProgramStop(handle, 100);
      return -102;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return code;
}

bool RawServer::Start(std::vector<RAW_ANSWER> answers) {
  answers_ = std::move(answers);
  listener_ = plat_SocketOpen();
  if (!plat_SocketListen(listener_, 0x7f000001, 0, 8)) return false;
  plat_SocketLocalAddress(listener_, nullptr, &port_);
  plat_SocketSetBlocking(listener_, false);
  setenv("ZPH_NET_PORTS", ("80=" + std::to_string(port_)).c_str(), 1);
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void RawServer::Serve() {
  // One deadline covers the whole script, not each answer.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (RAW_ANSWER& answer : answers_) {
    PLAT_SOCKET s = PLAT_NO_SOCKET;
    while (s == PLAT_NO_SOCKET) {
      if (stop_ || std::chrono::steady_clock::now() > until) return;
      s = plat_SocketAccept(listener_);
      if (s == PLAT_NO_SOCKET) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    plat_SocketSetBlocking(s, false);
    std::string got;
    char chunk[4096];
    while (!has_whole_request(got) && std::chrono::steady_clock::now() < until && !stop_) {
      int32_t n = plat_SocketRecv(s, chunk, sizeof(chunk));
      if (n > 0)
        got.append(chunk, static_cast<size_t>(n));
      else if (n == 0)
        break;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
      // Recorded before the answer goes out, so a client that has its page can count on its
      // request being listed.
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(got);
    }
    plat_SocketSetBlocking(s, true);
    const std::string& text = answer.text;
    for (size_t at = 0; at < text.size();) {
      size_t n = answer.pause_ms ? std::min<size_t>(16, text.size() - at) : text.size() - at;
      if (answer.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(answer.pause_ms));
      int32_t sent = plat_SocketSend(s, text.data() + at, static_cast<int32_t>(n));
      if (sent <= 0) break;
      // True for one chunk only, the one that crosses the middle. For 244 bytes the middle is 122,
      // and the chunk from 112 to 128 posts the timer.
      if (answer.poke && at < text.size() / 2 && at + static_cast<size_t>(sent) >= text.size() / 2)
        plat_PostMessage(answer.poke, WM_TIMER, 1, 0);
      at += static_cast<size_t>(sent);
    }
    plat_SocketClose(s);
  }
}

// Serve looks at stop_ only while accepting or receiving, so an answer already being sent still
// goes out before the join. A second call finds no thread to join and does not wait.
void RawServer::Stop() {
  if (thread_.joinable()) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (requests_.size() >= answers_.size()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop_ = true;
    thread_.join();
  }
  plat_SocketClose(listener_);
  listener_ = PLAT_NO_SOCKET;
  unsetenv("ZPH_NET_PORTS");
}

std::vector<std::string> RawServer::Requests() {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}
