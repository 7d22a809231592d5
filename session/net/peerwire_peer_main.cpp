// A client of the session library in a process of its own, for the tests: it lists, joins, sends and reports.
//   peerwire_peer PASSWORD[,PASSWORD...] MODE   (MODE: talk, hang)
// It finds the session of the server port on 127.0.0.1, joins with each password in turn until one is taken, makes
// its player, and prints a line for each step. "talk" sends a 16384-byte message plainly, twenty numbered guaranteed
// ones and a 16384-byte guaranteed one, then reports what arrives until the host is gone; "hang" only keeps the
// connection. Every wait is bounded; the exit code is 0 after a session lost, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/net/net_driver.h"
#include "session/net/peerwire.h"

namespace {

using Clock = std::chrono::steady_clock;

PEERWIRE_SESSION g_found{};
bool g_listed = false;

void* listed(const PEERWIRE_SESSION* s, void*) {
  if (!g_listed)
    std::printf("session %s %u %u %u\n", s->name, s->current_players, s->max_players,
                (s->flags & PEERWIRE_FLAG_PASSWORD) ? 1u : 0u);
  g_found = *s;
  g_listed = true;
  return nullptr;
}

uint32_t checksum(const uint8_t* p, uint32_t n) {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

void rest() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> passwords;
  for (const char* p = argv[1]; *p;) {
    const char* comma = std::strchr(p, ',');
    passwords.emplace_back(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
    p = comma ? comma + 1 : p + std::strlen(p);
  }
  const bool talk = std::strcmp(argv[2], "talk") == 0;
  if (peerwire_Init() != 0 || peerwire_InitTCPIP("127.0.0.1") != 0) return 1;

  PEERWIRE_SESSION query{};
  std::memcpy(query.application_id, net_ApplicationId, 16);
  for (auto until = Clock::now() + std::chrono::seconds(10); !g_listed && Clock::now() < until;) {
    peerwire_EnumSessions(&query, 0, listed, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!g_listed) return 1;

  int32_t joined = -1;
  for (const std::string& password : passwords) {
    PEERWIRE_SESSION join = g_found;
    std::memset(join.password, 0, sizeof join.password);
    std::strncpy(join.password, password.c_str(), sizeof join.password - 1);
    int32_t result = PEERWIRE_PENDING;
    for (auto until = Clock::now() + std::chrono::seconds(15); result == PEERWIRE_PENDING && Clock::now() < until;) {
      result = peerwire_JoinSession(&join);
      if (result == PEERWIRE_PENDING) rest();
    }
    std::printf("join %d\n", result);
    if (result == PEERWIRE_OK) {
      joined = 0;
      break;
    }
  }
  if (joined != 0) return 1;

  std::vector<uint8_t> data(PEERWIRE_PLAYER_DATA);
  for (uint32_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  PEERWIRE_PLAYER me{};
  std::strcpy(me.name, "Wing");
  me.data = data.data();
  me.size = static_cast<uint32_t>(data.size());
  uint32_t id = 0, server = 0;
  if (peerwire_CreatePlayer(&id, &me, 0) != 0 || peerwire_GetServerId(&server) != 0) return 1;
  PEERWIRE_PLAYER host{};
  peerwire_GetPlayerName(server, &host);
  std::printf("player %u server %u %s\n", id, server, host.name);

  if (talk) {
    std::vector<uint8_t> big(PEERWIRE_MESSAGE_MAX);
    for (uint32_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13 + 1);
    auto send = [](const void* p, uint32_t n, int32_t guaranteed) {
      int32_t r = PEERWIRE_BUSY;
      for (int32_t i = 0; i < 4096 && r == PEERWIRE_BUSY; ++i) {
        r = peerwire_SendToServer(p, n, guaranteed);
        if (r == PEERWIRE_BUSY) rest();
      }
      return r;
    };
    send(big.data(), static_cast<uint32_t>(big.size()), 0);
    for (uint8_t n = 0; n < 20; ++n) send(&n, 1, 1);
    int32_t sent = send(big.data(), static_cast<uint32_t>(big.size()), 1);
    std::printf("sent %d\n", sent);
  }

  std::vector<uint8_t> buffer(32768);
  for (auto until = Clock::now() + std::chrono::seconds(90); Clock::now() < until;) {
    uint32_t size = static_cast<uint32_t>(buffer.size()), sender = 0;
    if (peerwire_GetMessage(buffer.data(), &size, &sender) != 0) {
      rest();
      continue;
    }
    if (sender == 0 && size >= 2 && (buffer[0] | buffer[1] << 8) == PEERWIRE_SERVER_GONE) {
      std::printf("gone\n");
      peerwire_Close();
      return 0;
    }
    std::printf("got %u from %u %08x\n", size, sender, checksum(buffer.data(), size));
  }
  return 1;
}
