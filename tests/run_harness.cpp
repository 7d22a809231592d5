// The whole-program run: hooks on the virtual clock, the screen chain, the input and the presented
// frames drive the program along its script or path and keep what it shows as a text dump.
#include "tests/run_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/app_run.h"
#include "app/state.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "graphics/hw3d.h"
#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "world/dcb.h"

namespace {

// The run going on; null between runs.
WholeRun* g_run = nullptr;

// A 64-bit checksum of bytes, folded in 8 at a time.
uint64_t fold(uint64_t sum, const uint8_t* bytes, size_t count) {
  // Whole 8-byte words go in first, then what is left byte by byte: 11 bytes make one word step
  // and three byte steps. The bytes' order counts as well as their values. The copy into w lets
  // the data start at any address.
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    sum = (sum ^ w) * 0x100000001B3ull;
    sum ^= sum >> 29;
  }
  for (; i < count; ++i) sum = (sum ^ bytes[i]) * 0x100000001B3ull;
  return sum;
}

void on_clock(uint32_t now_ms);

// Every image shown joins the second's checksum (an 8-bit one with its palette).
void on_present(const void* pixels, int32_t width, int32_t height, int32_t pitch, const PLAT_PIXEL_FORMAT* format) {
  WholeRun& r = *g_run;
  const uint8_t* rows = static_cast<const uint8_t*>(pixels);
  size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(format->bits / 8);
  // Each row is folded on its own because pitch may be wider than the pixels; the padding at a
  // row's end stays out of the checksum.
  for (int32_t y = 0; y < height; ++y)
    r.video_sum = fold(r.video_sum, rows + static_cast<size_t>(y) * pitch, row_bytes);
  if (format->bits == 8) {
    uint8_t palette[768];
    plat_VideoGetPalette(palette);
    r.video_sum = fold(r.video_sum, palette, sizeof palette);
  }
  ++r.frames;
  // On the real clock this call is what moves the run along. The frame is already folded and
  // counted, so a second that ends here includes it.
  if (r.real_clock) on_clock(plat_TimeGetTime());
  if (r.presented) r.presented();
}

// The names of the screens the dump shows.
const char* screen_name(const _SCREEN_DESC* s) {
  if (s == &mnu_MainMenu) return "main-menu";
  if (s == &mnu_QuickMisScreen) return "quick-missions";
  if (s == &mnu_MisBriefScreen) return "briefing";
  if (s == &mnu_AnimeScreen) return "anime";
  if (s == &mnu_LoadingScreen) return "loading";
  if (s == &client_HostMode) return "host-mode";
  if (s == &client_JoinMode) return "join-mode";
  if (s == &Server_DedicatedMode) return "server-mode";
  return s ? "other" : "none";
}

// The line of a second that ended: the screen, the frames shown and their checksum, the sound
// played and its checksum, and in a flight the aircraft and the replicas.
void dump_second(uint32_t tick) {
  WholeRun& r = *g_run;
  static std::vector<uint8_t> sound(22050 * 4 * 4);
  uint64_t total = plat_AudioHandPlayedTotal();
  // The device's total runs on, so the bytes new since the last line are the difference. The line
  // prints that full count, while the checksum covers at most what the buffer holds.
  uint64_t fresh = total - r.sound_total;
  r.sound_total = total;
  uint32_t n = plat_AudioHandPlayed(sound.data(), static_cast<uint32_t>(fresh < sound.size() ? fresh : sound.size()));
  uint64_t sound_sum = fold(0xCBF29CE484222325ull, sound.data(), n);
  const _SCREEN_DESC* now = run_Screen();
  char line[320];
  int32_t at = std::snprintf(line, sizeof line, "second %u tick %u %s frames %u video %016llx sound %llu %016llx",
                             r.second, tick, screen_name(now), r.frames, static_cast<unsigned long long>(r.video_sum),
                             static_cast<unsigned long long>(fresh), static_cast<unsigned long long>(sound_sum));
  // snprintf answers the length it wanted to write, so the position is checked against the buffer
  // before the aircraft's part is appended there.
  const DCB* a = Player.object;
  if (now == &client_HostMode && a && at > 0 && at < static_cast<int32_t>(sizeof line))
    std::snprintf(line + at, sizeof line - at, " aircraft %d %d %d attitude %d %d %d replicas %d", a->position.x,
                  a->position.y, a->position.z, a->attitude.yaw, a->attitude.pitch, a->attitude.roll,
                  client_ReplicaCount());
  r.text << line << "\n";
  r.frames = 0;
  r.video_sum = 0xCBF29CE484222325ull;
}

// The input recording's lines: the tick, the kind, the kind's fields.
const char* const kInputKinds[] = {nullptr, "key-down", "key-up", "text", "move", "button-down", "button-up"};

void on_input(const PLAT_INPUT_EVENT* in) {
  WholeRun& r = *g_run;
  // The kind is the index into kInputKinds, whose entry 0 is null; a kind outside the named range
  // is left out of the recording.
  if (in->kind < PLAT_INPUT_KEY_DOWN || in->kind > PLAT_INPUT_BUTTON_UP) return;
  r.recording << app_TickCount.load() << " " << kInputKinds[in->kind];
  // Text is written as the numbers of its bytes, so a space typed by the player cannot be taken
  // for the separator between fields.
  if (in->kind == PLAT_INPUT_KEY_DOWN || in->kind == PLAT_INPUT_KEY_UP)
    r.recording << " " << in->code << " " << in->symbol << " " << in->mods;
  else if (in->kind == PLAT_INPUT_TEXT)
    for (const char* c = in->text; *c && c < in->text + sizeof in->text; ++c)
      r.recording << " " << (static_cast<unsigned>(*c) & 255u);
  else if (in->kind == PLAT_INPUT_MOUSE_MOVE)
    r.recording << " " << in->x << " " << in->y;
  else
    r.recording << " " << in->code << " " << in->x << " " << in->y;
  r.recording << "\n";
}

void key(uint32_t vk, bool down) { plat_TestKeyEvent(app_State.main_window, vk, down); }

// The path's next step, once its screen has been shown for its ticks.
void run_path(uint32_t tick) {
  WholeRun& r = *g_run;
  if (r.path_next >= r.path.size()) return;
  const PathStep& step = r.path[r.path_next];
  const _SCREEN_DESC* now = run_Screen();
  // Any other screen disarms the step, so its wait starts from nothing when the right screen
  // comes.
  if (step.screen && now != step.screen) {
    r.armed_screen = nullptr;
    return;
  }
  // The wait counts from the first tick the step finds its screen, or from the step before if the
  // screen has not changed. Armed at tick 100 with after 40, the step is taken at tick 140.
  if (r.armed_screen != now || r.armed_tick == 0) {
    r.armed_screen = now;
    r.armed_tick = tick;
  }
  if (tick - r.armed_tick < step.after) return;
  // The step is a reference into the path, so a look routine must not add to the path while it
  // runs.
  if (step.look) step.look();
  if (step.hold) key(step.hold, true);
  for (uint32_t vk : step.taps) {
    key(vk, true);
    key(vk, false);
  }
  if (step.release) key(step.release, false);
  r.log << "tick " << tick << " step " << r.path_next << "\n";
  ++r.path_next;
  // The next step in the same screen counts from here. As run_path is called once a tick, two
  // steps never share a tick, even with an after of 0.
  r.armed_tick = tick;
  if (r.close_at_path_end && r.path_next == r.path.size()) plat_RaiseCloseRequest();
}

void on_clock(uint32_t now_ms) {
  WholeRun& r = *g_run;
  uint32_t tick = app_TickCount.load();
  // The hook may be called many times within a tick, but the work below is done once for each new
  // one. Noting the tick before that work makes a nested call at the same tick return at once.
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  // Forty ticks a second.
  while (tick / 40 > r.second) {
    // The number goes up first, so the line written at tick 40 is second 1. If the clock jumps
    // from tick 39 to 125, seconds 1, 2 and 3 are written together, and the first of them takes
    // all the frames gathered.
    ++r.second;
    dump_second(tick);
  }
  // Events whose tick was jumped over are still played, late but in order. Only the front one is
  // looked at, so the script must be sorted by tick; the replay below works the same way.
  while (r.script_next < r.script.size() && r.script[r.script_next].tick <= tick) {
    const KeyStep& k = r.script[r.script_next++];
    key(k.vk, k.down);
  }
  while (r.replay_next < r.replay.size() && r.replay[r.replay_next].first <= tick)
    plat_InputPlay(app_State.main_window, &r.replay[r.replay_next++].second);
  run_path(tick);
  if (r.watch) r.watch();
  // The hang guard also counts virtual time, for a game clock that stops (a window without the focus).
  if ((tick >= r.give_up_tick || (!r.real_clock && now_ms / 25 >= r.give_up_tick + 2400)) && !r.gave_up) {
    // Marked so that the close is requested once, and so that a test can tell this ending from one
    // the program reached itself.
    r.gave_up = true;
    plat_RaiseCloseRequest();
  }
}

void on_enter(const _SCREEN_DESC* record) {
  WholeRun& r = *g_run;
  if (record == &client_HostMode) ++r.flights;
  // The screen is listed before the entered routine is called, so run_Screen already answers the
  // new one there. Disarming makes a screen entered again start its step's wait afresh.
  r.screens.push_back(record);
  r.armed_screen = nullptr;
  r.text << "enter " << screen_name(record) << " tick " << app_TickCount.load() << "\n";
  if (r.entered) r.entered(record);
}

}  // namespace

int32_t run_Play(WholeRun* run, const char* words) {
  // The hooks use g_run without a check, so it is set before they are installed and cleared only
  // after they are removed. One run at a time can be under way.
  g_run = run;
  plat_AudioSelectHandDriven(!run->real_clock);
  plat_ClockSelectVirtual(!run->real_clock);
  app_TickCount.store(0);  // the game clock as a new process starts it, whatever ran before
  hw3d_Unload();           // and the renderer plug-in not yet loaded
  plat_ClockSetVirtualHook(on_clock);
  state_EnterWatch = on_enter;
  plat_InputSetWatch(on_input);
  plat_VideoSetPresentWatch(on_present);
  int32_t code = WinMain(nullptr, nullptr, words, SW_SHOWDEFAULT);
  run->text << "exit " << code << "\n";
  plat_VideoSetPresentWatch(nullptr);
  plat_InputSetWatch(nullptr);
  state_EnterWatch = nullptr;
  plat_ClockSetVirtualHook(nullptr);
  plat_ClockSelectVirtual(false);
  plat_AudioSelectHandDriven(false);
  g_run = nullptr;
  return code;
}

// Valid only while run_Play is under way, as is run_Screen below, which answers null until the
// first screen is entered.
WholeRun& run_Current() { return *g_run; }

const _SCREEN_DESC* run_Screen() { return g_run->screens.empty() ? nullptr : g_run->screens.back(); }

bool run_InFlight() { return run_Screen() == &client_HostMode && Player.object; }

bool run_EnteredInOrder(const std::vector<const _SCREEN_DESC*>& screens,
                        std::initializer_list<const _SCREEN_DESC*> wanted) {
  // Each wanted screen is matched to the earliest entry after the one before it. Entries A, B, A,
  // C satisfy A, C and also A, A, but not C, A; an empty list is satisfied by anything.
  auto at = wanted.begin();
  for (const _SCREEN_DESC* s : screens)
    if (at != wanted.end() && s == *at) ++at;
  return at == wanted.end();
}

std::vector<RecordedInput> run_ReadRecording(const std::string& path) {
  std::vector<RecordedInput> out;
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::string line;
  for (int32_t number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    uint32_t tick = 0;
    std::string kind;
    PLAT_INPUT_EVENT e{};
    in >> tick >> kind;
    for (int32_t k = PLAT_INPUT_KEY_DOWN; k <= PLAT_INPUT_BUTTON_UP; ++k)
      if (kind == kInputKinds[k]) e.kind = k;
    if (e.kind == PLAT_INPUT_KEY_DOWN || e.kind == PLAT_INPUT_KEY_UP) {
      in >> e.code >> e.symbol >> e.mods;
    } else if (e.kind == PLAT_INPUT_TEXT) {
      unsigned c = 0;
      // The loop stops one short of the array, so the zeroed last byte ends the text. It normally
      // ends by running out of numbers, which sets the stream's fail state; that is cleared so the
      // check below does not refuse the line.
      for (size_t i = 0; i + 1 < sizeof e.text && in >> c; ++i) e.text[i] = static_cast<char>(c);
      in.clear();
    } else if (e.kind == PLAT_INPUT_MOUSE_MOVE) {
      in >> e.x >> e.y;
    } else if (e.kind) {
      in >> e.code >> e.x >> e.y;
    }
    // An unknown kind, a missing field or a tick lower than the line before fails the test and
    // drops everything read so far. Equal ticks are allowed, and the order is what on_clock relies
    // on when it replays.
    if (!e.kind || in.fail() || (!out.empty() && tick < out.back().first)) {
      ADD_FAILURE() << path << ":" << number << ": not an input line in tick order: " << line;
      return {};
    }
    out.push_back({tick, e});
  }
  return out;
}

// A file that cannot be opened reads as empty text.
std::string run_ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream all;
  all << file.rdbuf();
  return all.str();
}

std::string run_LineDiff(const std::string& want, const std::string& got) {
  auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  std::vector<std::string> a = split(want), b = split(got);
  // The longest common run of lines, by the usual table (the dumps are a few hundred lines).
  std::vector<std::vector<uint16_t>> common(a.size() + 1, std::vector<uint16_t>(b.size() + 1, 0));
  // An entry holds the longest common run of the lines from i and from j to the ends, so the table
  // is filled backwards and the walk below can go forwards.
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  // On a tie the wanted line goes first: A B C against A X C gives A, then B with a minus, X with
  // a plus, then C.
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      out.push_back("  " + a[i]);
      ++i, ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      out.push_back("- " + a[i++]);
    } else {
      out.push_back("+ " + b[j++]);
    }
  }
  std::string text;
  int32_t shown = 0;
  bool skipped = false;
  for (size_t k = 0; k < out.size() && shown < 80; ++k) {
    bool near = false;
    for (size_t d = k >= 2 ? k - 2 : 0; d < out.size() && d <= k + 2; ++d) near = near || out[d][0] != ' ';
    if (!near) {
      skipped = true;
      continue;
    }
    if (skipped && shown) text += "  ...\n";
    skipped = false;
    text += out[k] + "\n";
    ++shown;
  }
  return text;
}

RunPicture run_KeptFrame() {
  RunPicture p;
  p.px.resize(1024 * 768);
  if (!plat_VideoLastFrame(p.px.data(), int32_t(p.px.size()), &p.w, &p.h)) p.w = p.h = 0;
  // The buffer starts at the largest size expected and is cut to the real one; a failed read has
  // set both sides to 0, so the picture ends up empty.
  p.px.resize(size_t(p.w) * p.h);
  return p;
}

RunPicture run_WindowPicture() {
  RunPicture p;
  p.px.resize(2048 * 2048);
  if (!plat_VideoReadScreen(p.px.data(), int32_t(p.px.size()), &p.w, &p.h)) p.w = p.h = 0;
  p.px.resize(size_t(p.w) * p.h);
  return p;
}
