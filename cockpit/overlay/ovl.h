// In-flight pages and timed messages: the page table, the page state and key delivery, the deferred frame command,
// the message queue behind msg_Show, the status caption and the HUD Repeater.
#pragma once
#include <cstdint>

// One in-flight page. A null routine is not called.
struct _OVL_PAGE {
  void (*draw)();  // draws the page once a frame while it is current
  void (*keys)();  // takes the key in ovl_Keys (and, with OVL_TICK_KEYS, an empty key once a tick)
  uint32_t flags;
};
// Page flags.
constexpr uint32_t OVL_HIDE_MESSAGES = 0x1;  // the timed messages are not drawn while the page is current
constexpr uint32_t OVL_KEEP_KEYS = 0x2;      // drawing the page does not set the page-drawn mark
constexpr uint32_t OVL_TICK_KEYS = 0x4;      // the key handler also runs once a tick with an empty key
constexpr uint32_t OVL_MAP_PAGE = 0x8;       // the tactical map's entry

// Page numbers.
enum : int32_t {
  OVL_PAGE_NONE = 0,
  OVL_PAGE_POPUP = 1,
  OVL_PAGE_COMMANDS = 2,
  OVL_PAGE_CHAT = 3,
  OVL_PAGE_STATISTICS = 4,
  OVL_PAGE_DEAD = 5,
  OVL_PAGE_PAUSE = 6,
  OVL_PAGE_AIRCRAFT = 7,
  OVL_PAGE_SQUADRON = 8,
  OVL_PAGE_REPEATER = 9,
  OVL_PAGE_ROUND_WINNER = 10,
  OVL_PAGE_ROUND_SCORES = 11,
  OVL_PAGE_SCORES = 12,
  OVL_PAGE_MAP = 13,
  OVL_PAGES = 14
};

// The page table. Entries of pages built elsewhere are filled at start-up by ovl_RegisterPage (the mission pages,
// the multiplayer pages, the tactical map); ovl_InitPages puts every entry back to its routines at start.
extern _OVL_PAGE ovl_Pages[OVL_PAGES];
void ovl_InitPages();
// Sets entry n's routines, keeping its flags; false for n outside 1..13.
bool ovl_RegisterPage(int32_t n, void (*draw)(), void (*keys)());

// The page key fields, written for each key delivered to a page.
struct _OVL_KEYS {
  uint8_t code;        // virtual key
  uint8_t character;   // the typed character
  uint16_t code_mods;  // code + the ring's modifier word (0x400 CTRL, 0x100 SHIFT, 0x80 extended)
  uint16_t char_mods;  // character + the modifier word
};
extern _OVL_KEYS ovl_Keys;

// The page state: cleared by ovl_ResetState at the start of a flight.
struct _OVL_STATE {
  const _OVL_PAGE* current;   // null: no page
  const _OVL_PAGE* previous;  // the page before the current one
  int32_t request;            // page-select request of this tick, 0 none
  uint8_t frame_command;      // deferred frame command 1..9, 0 none
  int32_t objectives;         // mission objectives view on
  int32_t key_help;           // key help view on
  int32_t squadron;           // squadron players view on
  int32_t recent;             // HUD Repeater view on (recent messages)
  int32_t player_lines;       // the score lines of the message layer
  int32_t map_shown;          // the tactical map is shown instead of the world
};
extern _OVL_STATE ovl_State;
// The pause beside the paused word game_Paused (the PAUSE action sets it, the pause page clears it): cleared by
// ovl_ResetState.
struct _OVL_PAUSE {
  float camera_motion[4];  // the outside camera's motion words saved while paused
};
extern _OVL_PAUSE ovl_Pause;
// The PAUSE action keeps the outside camera's motion words and stops it; the pause page's resume gives them back.
void ovl_PauseCameraSave();
void ovl_PauseCameraRestore();

void ovl_ResetState();
// The previous page becomes the current one's predecessor, entry n the current page; the objectives and key help
// views are closed. n outside 0..13 changes nothing (the frame's frame_SelectOverlayPage passes 1..13 only).
void ovl_SelectPage(int32_t n);
// True while a page is current.
bool ovl_PageOpen();
// No current or previous page and no pending page request or frame command (a flight's start).
void ovl_ClosePages();
// Index of the current page in the table, or -1 without one.
int32_t ovl_CurrentPageNumber();
// The frame input step's delivery: the tick call of an OVL_TICK_KEYS page, then every queued key of the keyboard
// ring to the page current at that moment (dropped without one).
void ovl_DeliverKeys();
// Runs and clears a pending deferred frame command (slot 3 saves a screenshot).
void ovl_RunFrameCommand();
// The overlay pass's page part: draws the current page; answers 1 when a page without OVL_KEEP_KEYS was drawn (the
// frame's page-keys flag, which chooses the key mode of the next tick).
int32_t ovl_DrawCurrentPage();
// The mission result the status caption shows (0 running, 1 success, 2 failure, 3 aborted); null reads 0.
extern int32_t (*ovl_MissionResult)();
// The routine slots of the deferred frame commands (null slots are not run).
extern void (*ovl_FrameCommands[9])();

// Timed messages.
constexpr int32_t MSG_LINE = 128;
constexpr int32_t MSG_LINES = 4;
constexpr uint32_t MSG_LIFETIME = 400;
void msg_Init();
void msg_Reset();
// Queues "~5" and the text, cut to 127 characters, and adds it to the HUD Repeater.
void msg_Show(const char* text);
void msg_Post(const char* text);
// Every frame: draws the queue, or empties it 400 ticks after the newest line; nothing under an OVL_HIDE_MESSAGES
// page.
void msg_Draw();
// The lines the last msg_Draw drew.
int32_t msg_LinesDrawn();
void msg_StatusCaptionDraw();
// Empties the queue when more than 400 ticks passed since the newest line; answers the lines left.
int32_t msg_Expire();
// The queue as drawn: the count, line i (0 the oldest shown) and the box's top y, for tests and the developer pages.
int32_t msg_Count();
int32_t msg_TopY();
const char* msg_Line(int32_t i);
// The module's line and label buffers (256 characters each); their contents last until the next user.
extern char msg_LineBuffer[256];
extern char msg_LabelBuffer[256];
// Calls the current aircraft class's HUD slot when it has one.
void msg_AircraftHudCall();

// The HUD Repeater: the last 32 message lines.
constexpr int32_t OVL_REPEATER_LINES = 32;
void ovl_RepeaterInit();
// Frees the block (the client's named blocks also take it with them; then call this to forget it).
void ovl_RepeaterFree();
void ovl_RepeaterClear();
// Copies at most 127 characters; answers the count held.
int32_t ovl_RepeaterAdd(const char* text);
int32_t ovl_RepeaterCount();
const char* ovl_RepeaterLine(int32_t i);
void ovl_RepeaterDraw();
void ovl_RepeaterKey();

// The empty routine of tables and hooks.
void ovl_DoNothing();
