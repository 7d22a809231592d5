// Frame composition: the whole flight frame on the hardware and the software path, its layers,
// the in-flight page table, the deferred frame command and the reset at a flight's start.
//
// The client's draw calls frame_Render once per drawn frame while connected and drawing is
// enabled; on the hardware path (hw3d_Active) it then swaps the plug-in's buffers and clears its
// depth buffer (hw3d_SwapBuffers, hw3d_ClearDepth). Code outside the frame never draws: it sets
// a request (view_RequestedSlot, the cockpit's deferred frame command, a page through
// frame_SelectOverlayPage, a toggle, frame_WindowedRequest) that the frame carries out at its fixed points.
#pragma once
#include <cstdint>

struct DCB;
struct _PAK_HEADER;
struct PALREF;

// What the frame reaches in the layers above it (cockpit and HUD, pages, messages, debug pages,
// weapon overlays), and its terrain pass.
// Start-up fills the record (app_InstallHooks); a null routine does nothing. The cockpit's palette
// for the cockpit-only view is level_Hooks.cockpit_palette.
// The toggles the frame reads where it draws, as the bits frame_Layers.toggles answers.
enum : uint32_t {
  FRAME_TOGGLE_TACTICAL_MAP = 0x1,    // TACTICAL_MAP: the full-screen tactical map
  FRAME_TOGGLE_NAV_OVERLAY = 0x2,     // NAV_OVERLAY
  FRAME_TOGGLE_KEYS = 0x4,            // KEYS
  FRAME_TOGGLE_SCORE = 0x8,           // SCORE
  FRAME_TOGGLE_OBJECTIVES = 0x10,     // MISSION_OBJECTIVES
  FRAME_TOGGLE_SQUADRON = 0x20,       // SQUADRON_NAMES
  FRAME_TOGGLE_RECENT = 0x40,         // RECENT_MESSAGES
  FRAME_TOGGLE_PAUSED = 0x80,         // the paused word (game_Paused)
  FRAME_TOGGLE_QUIET = 0x100,         // the console's quiet word
  FRAME_TOGGLE_COCKPIT_ONLY = 0x200,  // the console's cockpit-only toggle
};

struct _FRAME_LAYERS {
  // The terrain with the objects standing on it: terrain_Render (tests trace the layers here).
  void (*draw_terrain)();
  // The toggles above that are on, as bits. Null: all off.
  uint32_t (*toggles)();
  // A flight's start: the cockpit clears its page toggles and the tactical map (and with them its
  // add-score request and page mode byte).
  void (*clear_toggles)();
  // Clears the client's freeze flag: every world-view frame once the flight is over, and a
  // flight's start.
  void (*unfreeze_client)();
  // The cockpit's glass model, drawn before the cockpit model; null when there is none.
  _PAK_HEADER* (*glass_model)();
  // The cockpit's page table: select page n (1-13 reach it), draw the current page (answers 1
  // when a page that takes the keys was drawn), whether a page is current, close every page (a
  // flight's start), and run a pending deferred frame command (ovl_FrameCommand) once.
  void (*select_page)(int32_t n);
  int32_t (*draw_page)();
  bool (*page_current)();
  void (*close_pages)();
  void (*frame_command)();
  // The aircraft's HUD through the aircraft class's slot, on the screen path: on_glass 0 over the
  // view (the navigation overlay held off while it draws), 1 on the cockpit glass (the HUD's
  // suppressed mark set while it draws).
  void (*aircraft_hud)(int32_t on_glass);
  // Drawing routines of the layers above.
  void (*draw_tactical_map)();  // ovl_TacMapDraw
  void (*status_caption)();     // msg_StatusCaptionDraw
  void (*player_lines)();       // ovl_PlayerLinesDraw
  void (*goals_page)();         // the mission goals page
  void (*key_help)();           // the key help page
  void (*squadron_page)();      // the squadron players page
  void (*message_repeater)();   // the message repeater
  void (*timed_messages)();     // msg_Draw
  void (*debug_pages)();        // dbg_DrawFramePages
  void (*weapon_overlay)();     // weap_DrawWeaponOverlay
  void (*bomb_overlay)();       // weap_DrawBombOverlay
  void (*clear_chat)();         // chat_Open: the chat line cleared at a flight's start
};
extern _FRAME_LAYERS frame_Layers;

// The in-flight pages live in the cockpit's one page table, reached through frame_Layers.
// Pages 1-13: the previous page becomes the current one, the current page entry n, and the
// mission-objectives and key-help toggles are cleared (frame_Layers.select_page). Any other n
// changes nothing.
void frame_SelectOverlayPage(int32_t n);
void frame_SelectOverlayPageC(int32_t n);
// True while a page is current (it hides the mission-status caption).
bool frame_PageCurrent();

// Frame state.
extern uint8_t frame_OutsideView;      // 1 while this frame shows the 3-D outside view
extern uint8_t frame_PageKeys;         // set by the overlay layer while the drawn page takes the keys
extern uint8_t frame_WindowedRequest;  // the next software frame toggles the windowed display
// Non-zero once the player's flight has ended: no pages, page toggles or timed messages.
extern int32_t frame_FlightOver;
// Multi-line diagnostics text of the client (null = none), drawn by the message layer.
extern const char* frame_DebugText;
// The sky routine index (1 from a flight's start); both entries hold the software sky plane.
extern int32_t frame_SkyRoutine;

// Composes and presents one frame: frame rate, counter, shake, the hardware or software frame.
void frame_Render();
void frame_DrawFrameHw();
void frame_DrawFrameSw();
// The layers, called from the paths above.
void frame_DrawWorldViewSw();
void frame_DrawWorldViewHw();
void frame_DrawHud();
void frame_DrawMessages();
void frame_DrawOverlays();
// Draws the lines of frame_DebugText from (10, 10) down, 16 pixels apart, until y reaches 480;
// answers the lines drawn.
int32_t frame_DrawDebugTextList();
// The glare of the software path: the clip rectangle toward the "smoke" colour.
void frame_DrawGlareTintSw();
// The hardware path's translucent overlay in the "cloud_end" colour by the glare level.
void frame_DrawHazeOverlayHw();
// The client's flight start: counters, toggles, pages, the view state and the sky routine.
void frame_ResetState();

// The own cockpit model in the outside view and the cockpit-only view.
void frame_DrawCockpitModelInView();
void frame_DrawCockpitOnlyView();
// The aircraft class's cockpit slots for the player's object; each does nothing without its slot.
void frame_HookCockpitReset();
void frame_HookPaintPanels();
void frame_HookPaintCurrentPanel();
void frame_HookNavOverlay();
void frame_HookCockpitFinish();
