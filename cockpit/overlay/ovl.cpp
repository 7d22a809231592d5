// In-flight pages: the page table, selecting pages, delivering keys, the deferred frame command; the timed message
// queue and the HUD Repeater's lines.
#include "cockpit/overlay/ovl.h"

#include <cstring>

#include "cockpit/overlay/chat.h"
#include "flight/model/plane.h"
#include "graphics/cam.h"
#include "graphics/frame.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/print.h"
#include "shell/winput.h"

_OVL_PAGE ovl_Pages[OVL_PAGES];
_OVL_KEYS ovl_Keys;
_OVL_STATE ovl_State;
_OVL_PAUSE ovl_Pause;
int32_t (*ovl_MissionResult)() = nullptr;
char msg_LineBuffer[256];
char msg_LabelBuffer[256];

void ovl_DoNothing() {}

namespace {

// The page shown after the player's aircraft is destroyed: Esc opens the abort menu's page.
void dead_key() {
  if (ovl_Keys.code_mods == 27) ovl_SelectPage(OVL_PAGE_POPUP);
}

const _OVL_PAGE kInitialPages[OVL_PAGES] = {
    {nullptr, nullptr, 0},                                  // 0: an empty page that swallows keys
    {nullptr, nullptr, OVL_HIDE_MESSAGES},                  // 1: pop-up menu
    {nullptr, nullptr, 0},                                  // 2: command menu
    {chat_Draw, chat_Key, 0},                               // 3: chat line
    {nullptr, nullptr, OVL_HIDE_MESSAGES},                  // 4: mission statistics
    {nullptr, dead_key, OVL_HIDE_MESSAGES},                 // 5: after the player's death
    {nullptr, nullptr, OVL_HIDE_MESSAGES | OVL_KEEP_KEYS},  // 6: pause
    {nullptr, nullptr, 0},                                  // 7: aircraft choice
    {nullptr, nullptr, 0},                                  // 8: squadron players
    {ovl_RepeaterDraw, ovl_RepeaterKey, 0},                 // 9: HUD Repeater
    {nullptr, nullptr, 0},                                  // 10: round winner
    {nullptr, nullptr, 0},                                  // 11: round scores
    {nullptr, nullptr, 0},                                  // 12: score list
    {nullptr, nullptr, OVL_TICK_KEYS | OVL_MAP_PAGE},       // 13: tactical map
};

// The message queue: emptied by msg_Reset (flight set-up and restarts).
struct _MSG_QUEUE {
  char lines[MSG_LINES][MSG_LINE];
  int32_t write;
  int32_t first;
  int32_t count;
  uint32_t last_tick;
  int32_t top_y;
};
// The message box's top y after a reset; until the first msg_Reset the queue is empty with its box there.
constexpr int32_t kBoxTop = 210;
_MSG_QUEUE g_msg = {{}, 0, 0, 0, 0, kBoxTop};

// The HUD Repeater's block: made at client start, goes with the client's named blocks.
struct _REPEATER {
  char (*lines)[MSG_LINE];
  int32_t count;
};
_REPEATER g_rep;

void set_key_fields(uint32_t key) {
  ovl_Keys.code = static_cast<uint8_t>(key & 0xff);
  ovl_Keys.character = static_cast<uint8_t>((key >> 8) & 0xff);
  const uint16_t mods = static_cast<uint16_t>(key >> 16);
  ovl_Keys.code_mods = static_cast<uint16_t>(ovl_Keys.code + mods);
  ovl_Keys.char_mods = static_cast<uint16_t>(ovl_Keys.character + mods);
}

}  // namespace

void (*ovl_FrameCommands[9])() = {nullptr, nullptr, frame_SaveScreenshot, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr};

void ovl_InitPages() { std::memcpy(ovl_Pages, kInitialPages, sizeof ovl_Pages); }

bool ovl_RegisterPage(int32_t n, void (*draw)(), void (*keys)()) {
  if (n < 1 || n >= OVL_PAGES) return false;
  if (ovl_Pages[n].draw == nullptr && ovl_Pages[n].keys == nullptr && kInitialPages[n].flags != ovl_Pages[n].flags)
    ovl_Pages[n].flags = kInitialPages[n].flags;
  ovl_Pages[n].draw = draw;
  ovl_Pages[n].keys = keys;
  return true;
}

void ovl_ResetState() {
  ovl_State = _OVL_STATE{};
  ovl_Pause = _OVL_PAUSE{};
  ovl_Keys = _OVL_KEYS{};
}

void ovl_SelectPage(int32_t n) {
  if (n < 0 || n >= OVL_PAGES) return;
  ovl_State.previous = ovl_State.current;
  ovl_State.current = &ovl_Pages[n];
  ovl_State.objectives = 0;
  ovl_State.key_help = 0;
}

bool ovl_PageOpen() { return ovl_State.current != nullptr; }

void ovl_ClosePages() {
  ovl_State.current = ovl_State.previous = nullptr;
  ovl_State.request = 0;
  ovl_State.frame_command = 0;
}

// The outside camera's motion: its three easing rates and its last step.
namespace {
bool camera_motion(float* words[4]) {
  if (!cam_Outside) return false;
  words[0] = &cam_Outside->steps.distance;
  words[1] = &cam_Outside->steps.heading;
  words[2] = &cam_Outside->steps.pitch;
  words[3] = &cam_Outside->step_length;
  return true;
}
}  // namespace

void ovl_PauseCameraSave() {
  float* words[4];
  if (!camera_motion(words)) return;
  for (int32_t i = 0; i < 4; ++i) {
    ovl_Pause.camera_motion[i] = *words[i];
    *words[i] = 0.0f;
  }
}

void ovl_PauseCameraRestore() {
  float* words[4];
  if (!camera_motion(words)) return;
  for (int32_t i = 0; i < 4; ++i) *words[i] = ovl_Pause.camera_motion[i];
}

int32_t ovl_CurrentPageNumber() {
  if (!ovl_State.current) return -1;
  return static_cast<int32_t>(ovl_State.current - ovl_Pages);
}

void ovl_DeliverKeys() {
  const _OVL_PAGE* page = ovl_State.current;
  if (page && (page->flags & OVL_TICK_KEYS)) {
    ovl_Keys.code = 0;
    ovl_Keys.code_mods = 0;
    if (page->keys) page->keys();
  }
  for (uint32_t key = winput_PopKey(); key; key = winput_PopKey()) {
    set_key_fields(key);
    page = ovl_State.current;  // a key may change the page
    if (page && page->keys) page->keys();
  }
}

void ovl_RunFrameCommand() {
  const int32_t command = ovl_State.frame_command;
  ovl_State.frame_command = 0;
  if (command >= 1 && command <= 9 && ovl_FrameCommands[command - 1]) ovl_FrameCommands[command - 1]();
}

void msg_Init() { msg_Reset(); }

void msg_Reset() {
  std::memset(&g_msg, 0, sizeof g_msg);
  g_msg.last_tick = app_TickCount.load() - 800;
  g_msg.top_y = kBoxTop;
}

void msg_Show(const char* text) {
  char line[MSG_LINE];
  print_Format("~5%s", line, sizeof line, text ? text : "");
  ovl_RepeaterAdd(line);
  std::memcpy(g_msg.lines[g_msg.write], line, sizeof line);
  g_msg.write = (g_msg.write + 1) & 3;
  if (++g_msg.count > MSG_LINES) {
    g_msg.first = (g_msg.first + 1) & 3;
    g_msg.count = MSG_LINES;
  }
  g_msg.last_tick = app_TickCount.load();
}

void msg_Post(const char* text) { msg_Show(text); }

int32_t msg_Expire() {
  if (app_TickCount.load() - g_msg.last_tick <= MSG_LIFETIME) return g_msg.count;
  g_msg.first = g_msg.write;
  g_msg.count = 0;
  return 0;
}

int32_t msg_Count() { return g_msg.count; }

const char* msg_Line(int32_t i) {
  if (i < 0 || i >= g_msg.count) return nullptr;
  return g_msg.lines[(g_msg.first + i) & 3];
}

int32_t msg_TopY() { return g_msg.top_y; }

void msg_AircraftHudCall() {
  if (Plane.current_class.slots.hud_draw) Plane.current_class.slots.hud_draw();
}

// The block, or null once the client's memory has taken it with it.
namespace {
char (*repeater_lines())[MSG_LINE] {
  const char* label = g_rep.lines ? emem_Label(g_rep.lines) : nullptr;
  if (!label || std::strcmp(label, "HUD Repeater") != 0) g_rep = _REPEATER{};
  return g_rep.lines;
}
}  // namespace

void ovl_RepeaterInit() {
  if (!repeater_lines())
    g_rep.lines = static_cast<char(*)[MSG_LINE]>(emem_Alloc("HUD Repeater", OVL_REPEATER_LINES * MSG_LINE));
  g_rep.count = 0;
}

void ovl_RepeaterFree() {
  if (repeater_lines()) emem_Free(g_rep.lines);
  g_rep = _REPEATER{};
}

void ovl_RepeaterClear() { g_rep.count = 0; }

int32_t ovl_RepeaterAdd(const char* text) {
  if (!repeater_lines() || !text) return g_rep.count;
  if (g_rep.count == OVL_REPEATER_LINES) {
    std::memmove(g_rep.lines[0], g_rep.lines[1], (OVL_REPEATER_LINES - 1) * MSG_LINE);
    g_rep.count = OVL_REPEATER_LINES - 1;
  }
  // At most 127 characters, whatever the caller passes.
  char* line = g_rep.lines[g_rep.count];
  size_t n = 0;
  while (n < MSG_LINE - 1 && text[n]) ++n;
  std::memcpy(line, text, n);
  line[n] = 0;
  return ++g_rep.count;
}

int32_t ovl_RepeaterCount() { return g_rep.count; }

const char* ovl_RepeaterLine(int32_t i) {
  if (!repeater_lines() || i < 0 || i >= g_rep.count) return nullptr;
  return g_rep.lines[i];
}

void ovl_RepeaterKey() {
  const uint16_t k = ovl_Keys.code_mods;
  if (k == 13 || k == 27 || k == 0x59) {
    const _OVL_PAGE* back = ovl_State.previous;
    ovl_State.previous = ovl_State.current;
    ovl_State.current = back;
  }
}
