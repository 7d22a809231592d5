// Test support for the updater: a fresh current folder, files, the owner window and an FTP server of the tests' own on
// the loopback.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_socket.h"
#include "platform/plat_window.h"

// A new empty folder, current while the object lives, with the key store inside it.
class UpdFolder {
 public:
  UpdFolder();
  ~UpdFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_, previous_;
};

void upd_test_Write(const std::string& name, const std::string& bytes);
std::string upd_test_Read(const std::string& name);

// The owner window: its procedure hands the socket notices to the FTP client and keeps every
// status notice. The statuses are cleared by upd_test_Reset.
PLAT_HWND upd_test_Window();
struct UPD_STATUS {
  uintptr_t status;
  intptr_t value;
  std::string text;  // what statuses 4 and 5 point to
};
std::vector<UPD_STATUS> upd_test_Statuses();
void upd_test_Reset();
// Dispatches the messages already queued.
void upd_test_PumpPending();
// Pumps until a transfer's end is posted (at most ten seconds): its value, or 0 when none came.
intptr_t upd_test_PumpToFinish();

// What the server does for one command: its reply (sent whole, may be empty or hold several
// replies), and for a transfer the data sent over a connection to the client's PORT address
// (from 127.0.0.2 first when stray_first, which the client must close), then the final reply.
struct FTP_STEP {
  std::string reply;
  bool transfer = false;
  std::string data;
  std::string final_reply;
  bool stray_first = false;
};

// The tests' FTP server on a free loopback port, with port 21 mapped to it. Its answers come
// from the responder, called with each command line's verb and argument; the greeting goes
// first. One connection at a time, at most connections in all, for at most ten seconds.
class FtpServer {
 public:
  using Responder = std::function<FTP_STEP(const std::string& verb, const std::string& argument)>;
  bool Start(std::string greeting, Responder responder, int32_t connections = 1);
  // Waits until the last connection has ended (at most five seconds), then stops.
  void Stop();
  ~FtpServer() { Stop(); }
  std::vector<std::string> Commands();  // every command line received, without CR LF
  std::vector<uint16_t> DataPorts();    // the port of each PORT command
  bool StrayWasClosed() const { return stray_closed_.load(); }
  uint16_t Port() const { return port_; }
  // The responder of a plain server over a folder: the users it knows (an empty password for
  // "anonymous" takes any), CWD within the folder, TYPE, PORT, NLST and RETR.
  static Responder Folder(std::string root, std::vector<std::pair<std::string, std::string>> users);

 private:
  void Serve();
  void Session(PLAT_SOCKET s, std::chrono::steady_clock::time_point until);
  bool Transfer(const FTP_STEP& step, std::chrono::steady_clock::time_point until);
  std::string greeting_;
  Responder responder_;
  int32_t connections_ = 1;
  std::vector<std::string> commands_;
  std::vector<uint16_t> ports_;
  std::mutex lock_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, stray_closed_{false}, done_{false};
  PLAT_SOCKET listener_ = PLAT_NO_SOCKET;
  uint16_t port_ = 0;
  uint32_t data_address_ = 0;
  uint16_t data_port_ = 0;
};
