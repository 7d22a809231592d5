// A raw server of the tests' own on the loopback: it records each request's bytes and answers
// from a script, and the notify window that the client's transfers pump.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lobby/web.h"
#include "platform/plat_socket.h"
#include "platform/plat_window.h"

struct RAW_ANSWER {
  std::string text;
  int32_t pause_ms = 0;      // a pause before each chunk of 16 bytes (a slow server)
  PLAT_HWND poke = nullptr;  // a window that gets WM_TIMER half-way through the answer
};

class RawServer {
 public:
  // Listens on a free loopback port and maps port 80 to it.
  bool Start(std::vector<RAW_ANSWER> answers);
  // Waits for the script to end (at most five seconds), then stops listening.
  void Stop();
  uint16_t Port() const { return port_; }
  std::vector<std::string> Requests();

 private:
  void Serve();
  std::vector<RAW_ANSWER> answers_;
  std::vector<std::string> requests_;
  std::mutex lock_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  PLAT_SOCKET listener_ = PLAT_NO_SOCKET;
  uint16_t port_ = 0;
};

// Runs a program of /usr/bin or /usr/sbin to its end (at most ten seconds), its standard output
// into the file out: its exit code, or -100 and below when it did not start or end.
int32_t web_test_Run(const char* folder, const char* name, std::vector<const char*> args, const std::string& out);

// The notify window: its procedure hands the socket message to the client and counts timers.
PLAT_HWND web_test_Window();
int32_t web_test_Timers();
