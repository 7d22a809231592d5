// The updater tests' FTP server on the loopback, their owner window and their folders.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/plat_sockerr.h"
#include "updater/ftp.h"
#include "updater/upd_test_support.h"

namespace {

// Gives the updater tests a scripted FTP server, a window that records status messages, and a
// temporary working folder. The server runs in its own thread: it accepts one connection after
// another, passes each command line to a responder, and sends the reply and any data the returned
// step holds. Meanwhile the test thread pumps window messages, which drive the client and fill the
// status list. Mutexes guard that list and the server's command and port records. A test calls
// Start before the client connects and Stop when it is finished.
constexpr uint32_t kLoopback = 0x7f000001;
// A second loopback address lets the stray data connection come from another host address than the
// real one.
constexpr uint32_t kOtherLoopback = 0x7f000002;

std::mutex g_status_lock;
std::vector<UPD_STATUS> g_statuses;

// Passes socket events on to the FTP client and records status messages in order. Without the
// first branch the client would never hear of its socket events.
intptr_t owner_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == FTP_MSG_SOCKET) {
    ftp_OnSocketEvent(window, static_cast<PLAT_SOCKET>(wParam), lParam);
    return 0;
  }
  if (message == FTP_MSG_STATUS) {
    UPD_STATUS s{wParam, lParam, {}};
    // Only these two statuses carry the address of a text in lParam; for the others it is a plain
    // number and must not be read as a pointer.
    if (wParam == FTP_STATUS_CONTROL || wParam == FTP_STATUS_DATA) s.text = reinterpret_cast<const char*>(lParam);
    std::lock_guard<std::mutex> hold(g_status_lock);
    g_statuses.push_back(s);
    return 0;
  }
  return plat_DefWindowProc(window, message, wParam, lParam);
}

using Clock = std::chrono::steady_clock;

// Sends the whole text over a non-blocking socket, which may take only part of it per call. A full
// send buffer is retried until the deadline; another error ends it with false. Empty text succeeds
// without a send.
bool send_all(PLAT_SOCKET s, const std::string& text, Clock::time_point until) {
  for (size_t at = 0; at < text.size();) {
    int32_t n = plat_SocketSend(s, text.data() + at, static_cast<int32_t>(text.size() - at));
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else if (n < 0 && plat_SocketLastError() == PLAT_SOCK_WOULDBLOCK && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      return false;
    }
  }
  return true;
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

UpdFolder::UpdFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zph-upd-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  path_ = mkdtemp(name.data());
  // Kept before the change of folder, so that the destructor can go back.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  // Settings stored below the configuration folder thus land in the temporary folder and vanish
  // with it.
  setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
}

UpdFolder::~UpdFolder() {
  std::error_code ec;
  // Leaves the folder before deleting it. The error_code forms keep a failed cleanup from throwing
  // out of the destructor.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
  unsetenv("XDG_CONFIG_HOME");
}

void upd_test_Write(const std::string& name, const std::string& bytes) {
  std::filesystem::path p(name);
  // A bare name has an empty parent path, which cannot be created, so it goes straight into the
  // working folder.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A missing file reads as an empty string, the same as an empty file. Binary mode keeps the CR LF
// pairs that the tests compare.
std::string upd_test_Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Created on first use and then shared by later tests in the process, which is why leftovers must
// be cleared with upd_test_Reset.
PLAT_HWND upd_test_Window() {
  static PLAT_HWND window = nullptr;
  if (!window) {
    plat_Init();
    plat_RegisterClass("UPDTEST", owner_proc);
    window = plat_CreateWindow("UPDTEST", "update", 0, 0, 32, 32);
  }
  return window;
}

std::vector<UPD_STATUS> upd_test_Statuses() {
  std::lock_guard<std::mutex> hold(g_status_lock);
  return g_statuses;
}

void upd_test_Reset() {
  upd_test_Window();
  PLAT_MSG m;
  // Old messages are removed without being dispatched, so they reach neither the client nor the
  // status list. The list is cleared afterwards.
  while (plat_PeekMessage(&m, 0, 0, true)) {
  }
  std::lock_guard<std::mutex> hold(g_status_lock);
  g_statuses.clear();
}

void upd_test_PumpPending() {
  PLAT_MSG m;
  // The limit of 1000 ends the loop even if handling messages keeps posting new ones.
  for (int32_t i = 0; i < 1000 && plat_PeekMessage(&m, 0, 0, true); ++i) plat_DispatchMessage(&m);
}

// Dispatches messages until a finished status arrives and returns its value, or 0 after 10
// seconds. The finished entry is taken out of the list so that a second call waits for the next
// one; other statuses stay for the test to examine.
intptr_t upd_test_PumpToFinish() {
  auto until = Clock::now() + std::chrono::seconds(10);
  size_t seen = 0;
  while (Clock::now() < until) {
    std::vector<UPD_STATUS> now = upd_test_Statuses();
    for (; seen < now.size(); ++seen)
      if (now[seen].status == FTP_STATUS_FINISHED) {
        // upd_test_Statuses has already released this mutex, which must not be locked twice by one
        // thread. The index from the copy still fits, as owner_proc only appends.
        std::lock_guard<std::mutex> hold(g_status_lock);
        g_statuses.erase(g_statuses.begin() + static_cast<ptrdiff_t>(seen));
        return now[seen].value;
      }
    PLAT_MSG m;
    if (plat_PeekMessage(&m, 0, 0, true)) {
      plat_DispatchMessage(&m);
    } else {
      plat_WaitMessage(50);
    }
  }
  return 0;
}

bool FtpServer::Start(std::string greeting, Responder responder, int32_t connections) {
  greeting_ = std::move(greeting);
  responder_ = std::move(responder);
  connections_ = connections;
  listener_ = plat_SocketOpen();
  // Port 0 lets the system choose a free port, which is read back below and published as the
  // replacement for port 21, for example "21=40001".
  if (!plat_SocketListen(listener_, kLoopback, 0, 4)) return false;
  plat_SocketLocalAddress(listener_, nullptr, &port_);
  // Accepting must not block, or Serve could not notice stop_ or its deadline.
  plat_SocketSetBlocking(listener_, false);
  setenv("ZPH_NET_PORTS", ("21=" + std::to_string(port_)).c_str(), 1);
  // Started last, so the thread finds the script, the listener and the port already set.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void FtpServer::Serve() {
  // One deadline of 10 seconds covers all connections together, not each one. Both ways out set
  // done_, which Stop waits for.
  auto until = Clock::now() + std::chrono::seconds(10);
  for (int32_t i = 0; i < connections_; ++i) {
    PLAT_SOCKET s = PLAT_NO_SOCKET;
    while (s == PLAT_NO_SOCKET) {
      if (stop_ || Clock::now() > until) {
        done_ = true;
        return;
      }
      s = plat_SocketAccept(listener_);
      if (s == PLAT_NO_SOCKET) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Session(s, until);
    plat_SocketClose(s);
  }
  done_ = true;
}

// Received bytes gather in got until a CR LF completes a line, since one receive may bring half a
// command or several. The session ends when the client closes, on a socket error, on stop_ or at
// the deadline; QUIT is answered like other commands and does not end it.
void FtpServer::Session(PLAT_SOCKET s, Clock::time_point until) {
  plat_SocketSetBlocking(s, false);
  if (!send_all(s, greeting_, until)) return;
  std::string got;
  char chunk[2048];
  while (!stop_ && Clock::now() < until) {
    size_t end = got.find("\r\n");
    if (end == std::string::npos) {
      int32_t n = plat_SocketRecv(s, chunk, sizeof(chunk));
      if (n > 0)
        got.append(chunk, static_cast<size_t>(n));
      else if (n == 0 || plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK)
        return;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::string line = got.substr(0, end);
    got.erase(0, end + 2);
    size_t blank = line.find(' ');
    std::string verb = upper(line.substr(0, blank));
    std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    {
      // The inner block frees the mutex before the PORT branch locks it again; holding it across
      // both would deadlock.
      std::lock_guard<std::mutex> hold(lock_);
      commands_.push_back(line);
    }
    if (verb == "PORT") {
      uint32_t v[6] = {};
      if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6) {
        data_address_ = v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3];
        data_port_ = static_cast<uint16_t>(v[4] << 8 | v[5]);
        std::lock_guard<std::mutex> hold(lock_);
        ports_.push_back(data_port_);
      }
    }
    FTP_STEP step = responder_(verb, argument);
    if (!send_all(s, step.reply, until)) return;
    if (step.transfer) {
      // The result is not looked at: the final reply goes out even if the client refused the data
      // connection.
      Transfer(step, until);
      if (!send_all(s, step.final_reply, until)) return;
    }
  }
}

// The server connects to the address of the last PORT command, so that command must come before a
// transfer.
bool FtpServer::Transfer(const FTP_STEP& step, Clock::time_point until) {
  if (step.stray_first) {
    PLAT_SOCKET stray = plat_SocketOpen();
    if (plat_SocketBind(stray, kOtherLoopback, 0) && plat_SocketConnect(stray, data_address_, data_port_)) {
      plat_SocketSetBlocking(stray, false);
      auto limit = std::min(until, Clock::now() + std::chrono::seconds(3));
      char byte;
      // Waits up to 3 seconds for the client to drop the stray connection. An end of stream or a
      // real error counts as dropped; a would-block only means that it is still open.
      while (Clock::now() < limit) {
        int32_t n = plat_SocketRecv(stray, &byte, 1);
        if (n == 0 || (n < 0 && plat_SocketLastError() != PLAT_SOCK_WOULDBLOCK)) {
          stray_closed_ = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    plat_SocketClose(stray);
  }
  PLAT_SOCKET data = plat_SocketOpen();
  bool sent = plat_SocketConnect(data, data_address_, data_port_) && send_all(data, step.data, until);
  // Closing the connection is what marks the end of the data for the client.
  plat_SocketClose(data);
  return sent;
}

void FtpServer::Stop() {
  if (thread_.joinable()) {
    // Gives the script up to 5 seconds to finish by itself before stop_ cuts it short. stop_ must
    // be set before the join, or the join could last until Serve's own deadline.
    auto until = Clock::now() + std::chrono::seconds(5);
    while (!done_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop_ = true;
    thread_.join();
  }
  // Closed after the join because the thread still accepts on this socket until then.
  if (listener_ != PLAT_NO_SOCKET) plat_SocketClose(listener_);
  listener_ = PLAT_NO_SOCKET;
  unsetenv("ZPH_NET_PORTS");
}

std::vector<std::string> FtpServer::Commands() {
  // Returns a copy made under the lock, so a test can examine it while the session goes on adding
  // commands.
  std::lock_guard<std::mutex> hold(lock_);
  return commands_;
}

std::vector<uint16_t> FtpServer::DataPorts() {
  std::lock_guard<std::mutex> hold(lock_);
  return ports_;
}

// Builds a responder that serves a real folder. The login state sits behind a shared pointer, so
// copies of the responder share it and it lasts across connections; USER resets the login but not
// the current folder.
FtpServer::Responder FtpServer::Folder(std::string root, std::vector<std::pair<std::string, std::string>> users) {
  struct Login {
    std::string user, cwd;
    bool in = false;
  };
  auto state = std::make_shared<Login>();
  return [root, users, state](const std::string& verb, const std::string& argument) {
    namespace fs = std::filesystem;
    FTP_STEP step;
    if (verb == "USER") {
      state->user = argument;
      state->in = false;
      step.reply = "331 Password required for " + argument + ".\r\n";
    } else if (verb == "PASS") {
      for (const auto& [user, password] : users)
        if (user == state->user && (password == argument || (user == "anonymous" && password.empty())))
          state->in = true;
      step.reply = state->in ? "230 Login successful.\r\n" : "530 Login incorrect.\r\n";
    } else if (!state->in) {
      step.reply = "530 Log in with USER and PASS first.\r\n";
    } else if (verb == "CWD") {
      std::string wanted = argument.empty() || argument[0] != '/' ? state->cwd + "/" + argument : argument;
      // relative_path drops the leading "/"; joining an absolute path would replace root instead
      // of extending it.
      fs::path at = fs::weakly_canonical(fs::path(root) / fs::path(wanted).relative_path());
      std::string inside = at.string();
      bool ok = inside.rfind(fs::weakly_canonical(root).string(), 0) == 0 && fs::is_directory(at);
      if (ok) state->cwd = "/" + fs::relative(at, fs::weakly_canonical(root)).generic_string();
      // The root relative to itself is ".", which would otherwise show as "/.".
      if (state->cwd == "/.") state->cwd = "/";
      step.reply = ok ? "250 Directory changed to " + state->cwd + ".\r\n" : "550 No such directory.\r\n";
    } else if (verb == "TYPE") {
      step.reply = "200 Type set to " + argument + ".\r\n";
    } else if (verb == "PORT") {
      // Only the reply is made here; Session has already stored the address and port.
      step.reply = "200 PORT command successful.\r\n";
    } else if (verb == "NLST") {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(fs::path(root) / fs::path(state->cwd).relative_path()))
        names.push_back(entry.path().filename().string());
      // Directory iteration has no fixed order, so sorting keeps the listing the same in every
      // run.
      std::sort(names.begin(), names.end());
      step.reply = "150 Here comes the directory listing.\r\n";
      step.transfer = true;
      for (const std::string& n : names) step.data += n + "\r\n";
      step.final_reply = "226 Directory send OK.\r\n";
    } else if (verb == "RETR") {
      fs::path file = fs::path(root) / fs::path(state->cwd).relative_path() / argument;
      if (argument.find("..") != std::string::npos || !fs::is_regular_file(file)) {
        step.reply = "550 " + argument + ": No such file or directory.\r\n";
      } else {
        step.reply = "150 Opening BINARY mode data connection for " + argument + ".\r\n";
        step.transfer = true;
        step.data = upd_test_Read(file.string());
        step.final_reply = "226 Transfer complete.\r\n";
      }
    } else if (verb == "QUIT") {
      step.reply = "221 Goodbye.\r\n";
    } else {
      step.reply = "502 Command not implemented.\r\n";
    }
    return step;
  };
}
