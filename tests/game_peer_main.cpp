// A whole game in a process of its own for the network tests: its own copy of the demo installation, the real
// clock, a step script keyed to the screens entered, and the run's dump.
//   zph_game_peer SCRIPT OUT_PREFIX SECONDS
// Each script line is "SCREEN TICKS ACTION [ARGUMENTS]": once the program has been in the screen (a name of the
// dump, "any" for any) for the ticks, counted from the step before, the action runs. Actions: "tap VK", "down VK",
// "up VK" (keys as numbers), "host NAME PASSWORD" (a dedicated server on the first quick mission's level, as the
// host screen starts one), "join ADDRESS PASSWORD" (a search of the address and a join, as the multiplayer screen
// makes them), "keep NAME" (the frame presented last, kept as OUT_PREFIX_NAME.ppm) and "close". The dump
// (OUT_PREFIX.dump) holds the run's lines, the steps taken, the server's seats as they change and, at the end, the
// exit code; it is written out at every change. The process ends itself after SECONDS.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "frontend/mnu.h"
#include "frontend/mnu_engine.h"
#include "frontend/mnu_quick.h"
#include "platform/plat_video.h"
#include "platform/plat_window.h"
#include "session/net.h"
#include "session/net/gamemode.h"
#include "session/netmsg.h"
#include "session/server.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/orf.h"

namespace {

struct Step {
  std::string screen;
  uint32_t ticks = 0;
  std::string action;
  std::vector<std::string> args;
};

struct Peer {
  std::vector<Step> steps;
  size_t next = 0;
  const _SCREEN_DESC* armed_screen = nullptr;
  uint32_t armed_tick = 0;
  bool armed = false;
  std::string prefix;
  std::ostringstream events;  // the peer's own lines, beside the run's
  std::string seats;          // the server's seats as last written
  // A join in progress: searching, then joining, until it is done or fails.
  enum { Idle, Searching, Joining } join = Idle;
  uint32_t join_tick = 0, search_tick = 0;
  std::string address, password;
  WholeRun run;
};
Peer g_peer;

void write_dump() {
  std::ofstream out(g_peer.prefix + ".dump", std::ios::trunc);
  out << g_peer.run.text.str() << g_peer.events.str();
}

void note(const std::string& line) {
  g_peer.events << line << "\n";
  write_dump();
}

const char* screen_name(const _SCREEN_DESC* s) {
  if (s == &mnu_MainMenu) return "main-menu";
  if (s == &mnu_LoadingScreen) return "loading";
  if (s == &mnu_AnimeScreen) return "anime";
  if (s == &client_HostMode) return "host-mode";
  if (s == &client_JoinMode) return "join-mode";
  if (s == &Server_DedicatedMode) return "server-mode";
  return s ? "other" : "none";
}

void keep_frame(const std::string& name) {
  std::vector<uint32_t> px(2048 * 2048);
  int32_t w = 0, h = 0;
  if (!plat_VideoLastFrame(px.data(), static_cast<int32_t>(px.size()), &w, &h)) w = h = 0;
  std::ofstream file(g_peer.prefix + "_" + name + ".ppm", std::ios::binary | std::ios::trunc);
  file << "P6\n" << w << " " << h << "\n255\n";
  for (int32_t i = 0; i < w * h; ++i) {
    uint32_t c = px[static_cast<size_t>(i)];
    file.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
  }
}

// The host screen's steps for a dedicated server on TCP/IP: the level, the connection, the session flags, the
// session, the server's callbacks and its player, then the loading screen into the server's game mode.
void host(const std::string& name, const std::string& password) {
  const _QUICK_MISSION* first = mnu_QuickMissionAt(0);
  if (!first) {
    note("host no-mission");
    return;
  }
  // The host screen's level: the mission file, its tile map (the companion file the host screen names), its region
  // and its time of day (1-based in the header).
  std::snprintf(level_MissionFile, sizeof level_MissionFile, "Z%dM%d.ORF", first->campaign, first->mission);
  std::snprintf(level_RefFile, sizeof level_RefFile, "%.*s", 15,
                reinterpret_cast<const char*>(first->header + ORF_HDR_TILE_MAP));
  level_SetRegion(first->header[MNU_QM_REGION]);
  level_SetTimeOfDay(first->header[MNU_QM_TIME_OF_DAY] > 0 ? first->header[MNU_QM_TIME_OF_DAY] - 1 : 0);
  session_IsCaptureFlag = 0;
  net_SelectDriver(1);
  if (net_Init() != 0) {
    note("host init-failed");
    return;
  }
  _NET_ADDRESS address{"127.0.0.1"};
  net_ConnectTcpIp(&address);
  net_SetPorts(4533, 4533);
  net_SetDynamicPortUsage(0);
  session_IsServer = 1;
  session_IsMission = 0;
  session_IsQuickMission = 0;
  session_IsLocal = 0;
  session_HasLocalPlayer = 0;
  if (settings_Current.dm_players < 2) settings_Current.dm_players = 4;
  int32_t result = net_HostSession(name.c_str(), 0, settings_Current.dm_players + 1,
                                   password == "-" ? nullptr : password.c_str(), 1, 0, 0, 0);
  note("host " + std::to_string(result) + " " + level_MissionFile + " " + level_RefFile);
  if (result < 0) return;
  Server_RegisterNetCallbacks();
  if (netmsg_CreateLocalPlayer(settings_Current.callsign, 1) != 0) {
    note("host player-failed");
    return;
  }
  state_SetGameMode(&Server_DedicatedMode);
  state_SetReturnTo(&mnu_MainMenu);
  state_SetNext(&mnu_LoadingScreen);
  mnu_ScreenDone = 1;
}

// The multiplayer screen's search and join on TCP/IP, one call a tick; the join ends in the loading screen.
void join_start(const std::string& address, const std::string& password) {
  g_peer.address = address;
  net_SelectDriver(1);
  if (net_Init() != 0) {
    note("join init-failed");
    return;
  }
  _NET_ADDRESS a{g_peer.address.c_str()};
  net_ConnectTcpIp(&a);
  net_SetPorts(4533, 4533);
  net_SetDynamicPortUsage(0);
  g_peer.password = password == "-" ? "" : password;
  g_peer.join = Peer::Searching;
  g_peer.search_tick = app_TickCount.load();
  g_peer.join_tick = app_TickCount.load();
  net_ForgetSessions();
  net_StartEnumSessions();
}

void join_tick() {
  uint32_t now = app_TickCount.load();
  if (g_peer.join == Peer::Searching) {
    if (now - g_peer.search_tick >= 81) {
      g_peer.search_tick = now;
      net_ForgetSessions();
      net_StartEnumSessions();
    }
    if (net_SessionCount() > 0) {
      note("listed " + std::to_string(net_SessionCount()));
      g_peer.join = Peer::Joining;
    } else if (now - g_peer.join_tick > 40 * 20) {
      note("join no-session");
      g_peer.join = Peer::Idle;
    }
    return;
  }
  if (g_peer.join != Peer::Joining) return;
  int32_t result = net_JoinSessionByIndex(0, g_peer.password.c_str());
  if (result == 1) return;
  g_peer.join = Peer::Idle;
  note("join " + std::to_string(result));
  if (result != 0) return;
  session_IsServer = 0;
  session_IsLocal = 0;
  session_IsMission = 0;
  session_IsQuickMission = 0;
  session_HasLocalPlayer = 1;
  note(std::string("call-sign ") + settings_Current.callsign);
  if (netmsg_CreateLocalPlayer(settings_Current.callsign, 0) != 0) {
    note("join player-failed");
    return;
  }
  int32_t id = net_WaitServerId(2000);
  note("server-id " + std::to_string(id));
  if (id != 0) return;
  state_SetGameMode(&client_JoinMode);
  state_SetReturnTo(&mnu_MainMenu);
  state_SetNext(&mnu_LoadingScreen);
  mnu_ScreenDone = 1;
}

void run_step(const Step& s) {
  auto arg = [&](size_t i) { return i < s.args.size() ? s.args[i] : std::string("-"); };
  if (s.action == "tap" || s.action == "down" || s.action == "up") {
    uint32_t vk = static_cast<uint32_t>(std::strtoul(arg(0).c_str(), nullptr, 0));
    if (s.action != "up") plat_TestKeyEvent(app_State.main_window, vk, true);
    if (s.action != "down") plat_TestKeyEvent(app_State.main_window, vk, false);
  } else if (s.action == "host") {
    host(arg(0), arg(1));
  } else if (s.action == "join") {
    join_start(arg(0), arg(1));
  } else if (s.action == "keep") {
    keep_frame(arg(0));
  } else if (s.action == "close") {
    plat_RaiseCloseRequest();
  }
}

// Once a tick: the script's next step when its screen has been shown for its ticks.
void watch() {
  join_tick();
  if (g_peer.next >= g_peer.steps.size()) return;
  const Step& s = g_peer.steps[g_peer.next];
  const _SCREEN_DESC* now = run_Screen();
  uint32_t tick = app_TickCount.load();
  if (s.screen != "any" && s.screen != screen_name(now)) {
    g_peer.armed = false;
    return;
  }
  if (!g_peer.armed || g_peer.armed_screen != now) {
    g_peer.armed = true;
    g_peer.armed_screen = now;
    g_peer.armed_tick = tick;
  }
  if (tick - g_peer.armed_tick < s.ticks) return;
  note("step " + std::to_string(g_peer.next) + " " + s.action + " at " + screen_name(now) + " tick " +
       std::to_string(tick));
  ++g_peer.next;
  g_peer.armed_tick = tick;
  run_step(s);
}

// The server's seats: each seat in use with its player's call sign.
void presented() {
  if (!session_IsServer || !Server.slots) return;
  std::string seats;
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    if (!Server.slots[i].in_use) continue;
    char name[sizeof net_PlayerNames[0].name + 1] = {};
    std::memcpy(name, net_PlayerNames[i].name, sizeof net_PlayerNames[0].name);
    seats += " " + std::to_string(i) + ":" + name;
  }
  if (seats.empty()) seats = " none";
  if (seats != g_peer.seats) {
    g_peer.seats = seats;
    note("seats" + seats + " tick " + std::to_string(app_TickCount.load()));
  }
  if (!seats.empty() && seats != " none") keep_frame("status");
}

void entered(const _SCREEN_DESC* s) { note(std::string("entered ") + screen_name(s)); }

std::vector<Step> read_script(const char* path) {
  std::vector<Step> steps;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    Step s;
    if (!(in >> s.screen >> s.ticks >> s.action)) continue;
    for (std::string a; in >> a;) s.args.push_back(a);
    steps.push_back(s);
  }
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zph_game_peer SCRIPT OUT_PREFIX SECONDS\n");
    return 2;
  }
  g_peer.steps = read_script(argv[1]);
  g_peer.prefix = std::filesystem::absolute(argv[2]).string();
  alarm(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
  if (g_peer.steps.empty()) return 2;
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::path dir = demo_EnterFreshCopy("zph_peer");
  if (dir.empty()) return 3;
  g_peer.run.real_clock = true;
  g_peer.run.watch = watch;
  g_peer.run.presented = presented;
  g_peer.run.entered = entered;
  g_peer.run.give_up_tick = 40 * 600;
  int32_t code = run_Play(&g_peer.run);
  note("exit " + std::to_string(code));
  demo_Leave(dir, home);
  demo_RemoveWritten();
  return code == 0 ? 0 : 1;
}
