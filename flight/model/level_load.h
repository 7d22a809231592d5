// Level loading: the server and client halves, the model slot table and its loaders, the dynamic model slots,
// the art configuration with its colour tables, the level's fonts and colours, the display and the fades.
#pragma once
#include <cstdint>

#include "graphics/gfx_font.h"
#include "shell/fix.h"
#include "world/level.h"

struct PALREF;
struct _SNDTRIG_BANK;

// What level loading calls in the layers above it, set by the program at start-up (a null hook is skipped).
struct _LEVEL_HOOKS {
  void (*load_weapon_models)();      // each weapon type's pak into the next slot, through level_LoadPak
  void (*start_level)();             // the server's level state and the mission's objects
  void (*spread_start_positions)();  // TWEAKPOS: level_SpreadStartPositions on the start slots
  void (*load_goals)();              // the mission's goal lists
  void (*set_mode_values)(int32_t server, int32_t a, int32_t b, int32_t c);            // the per-mode game values
  int32_t (*create_cursor)(const char* first, const char* second, const char* third);  // negative on failure
  void (*free_cursor)();
  int32_t (*second_remap)();                       // the cockpit's second-remap flag
  PALREF* (*cockpit_palette)();                    // the cockpit model's palette reference, or null
  void (*clear_console_toggles)(bool frame_rate);  // clears them, the frame-rate display on when asked
  // Pumps messages until the game clock's next tick, or at once on a clock that no timer moves; false once the
  // program is quitting. Null: no wait.
  bool (*wait_tick)();
  void (*wait_text)(const _FONT* font);  // the wait texts over the loading picture (the display locked)
};
extern _LEVEL_HOOKS level_Hooks;

// The two halves. The client half takes the start-up message's packed model names (back to back, each ended
// by a NUL, within names_size bytes) and their count.
void level_LoadServer();
// What the end of a game frees before it releases the level's memory: the game bank (its voices
// stopped), the standard cameras, the player's aircraft instance, the cursor art, the fonts, the
// palette references, the game texts, the mission, the model cache, the worlds and the terrain.
// Safe to call more than once.
void level_ReleaseLevel();
// The part information (E-library blocks) of the models each half loaded goes with that half's memory: called
// where the memory is released, after it. Each is safe to call more than once; level_ReleaseLevel runs both.
void level_FreeServerPartInfo();
void level_FreeClientPartInfo();
// The tag of the client level's part information (0 while it holds none).
int32_t level_ClientPartTag();
void level_LoadTerrain(const uint8_t* names, int32_t names_size, int32_t count);

// Model slots.
void level_LoadPakInSlot(int32_t slot, const char* file_name);
// A list entry of level_LoadPakList: a file name and the pair it fills.
struct _LEVEL_PAK_ENTRY {
  const char* file_name;
  _LEVEL_MODEL_PAIR* pair;
};
void level_LoadPak(_LEVEL_MODEL_PAIR* pair, const char* file_name);
void level_LoadPakList(const _LEVEL_PAK_ENTRY* list);
// 16-byte name records (each ending within its field) and back-to-back names within size bytes.
void level_LoadModels(const uint8_t* records, int32_t count);
void level_LoadModelsPacked(const uint8_t* names, int32_t size, int32_t count);
void level_LoadEffectModels();
void level_LoadPlayersPlane(const char* file_name);
extern _PAK_HEADER* level_PlayersPlane;
void level_FlushPaks();
void level_OpenPaletteRefs();
void level_ClosePaletteRefs();
// The level's palette references, game texts and fonts forgotten without being freed, as a new process starts:
// a run that ended in a flight left them in the memory that went with that run.
void level_ForgetRunState();

// Dynamic model slots (192 up) for remote players' aircraft.
constexpr int32_t LEVEL_DYNAMIC_FIRST = 192;
constexpr int32_t LEVEL_DYNAMIC_MAX = 63;
struct _DYMOD_LIST;
struct _DYMOD {
  _DYMOD_LIST* list;
  _DYMOD* prev;
  _DYMOD* next;
  char file_name[16];
  int32_t slot;
  int32_t references;
  void* front_anchor;  // "DYMOD ANCHOR FRONT"
  void* back_anchor;   // "DYMOD ANCHOR BACK"
};
struct _DYMOD_LIST {
  _DYMOD* first;
  _DYMOD* last;
  int32_t count;
};
// The client's list, which level loading fills, and the server's, which the game modes free with it.
extern _DYMOD_LIST level_ClientDynamicModels;
extern _DYMOD_LIST level_ServerDynamicModels;
void level_LoadDynamicModel(int32_t slot, const char* file_name);
void level_UnloadDynamicModel(int32_t slot);
// 0 and the first free slot from 192, or -1 when the list holds 63 records.
int32_t level_AllocDynamicSlot(const _DYMOD_LIST* list, int32_t* slot);
_DYMOD* level_FindDynamicBySlot(const _DYMOD_LIST* list, int32_t slot);
_DYMOD* level_FindDynamicByName(const _DYMOD_LIST* list, const char* file_name);
void level_AddDynamicNode(_DYMOD_LIST* list, _DYMOD* node);
void level_FreeDynamicNode(_DYMOD* node);
void level_FreeDynamicList(_DYMOD_LIST* list);

// Art configuration: nine regions by five times of day.
enum : int32_t {
  LEVEL_R1_START,
  LEVEL_R1_END,
  LEVEL_R2_START,
  LEVEL_R2_END,
  LEVEL_R3_START,
  LEVEL_R3_END,
  LEVEL_R4_START,
  LEVEL_R4_END,
  LEVEL_CLOUD_START,
  LEVEL_CLOUD_END,
  LEVEL_HAZE,
  LEVEL_SMOKE,
  LEVEL_SPACE,
  LEVEL_COLOURS
};
struct _LEVEL_RGB {
  int32_t red, green, blue;
};
struct _LEVEL_ART {
  _LEVEL_RGB colours[LEVEL_COLOURS][ORF_REGIONS][ORF_TIMES_OF_DAY];
  int32_t brighten[ORF_REGIONS][ORF_TIMES_OF_DAY][5];
  int32_t cool_haze;
  int32_t locale_override;  // lets "LOCALE" choose the mission in mission mode
};
extern _LEVEL_ART level_Art;
// The colours of the current region and time of day, and the haze range chosen from "cool_haze".
struct _LEVEL_CURRENT_COLOURS {
  _LEVEL_RGB colours[LEVEL_COLOURS];
  int32_t brighten[5];
  int32_t haze_distance;
  int32_t haze_shift;
};
extern _LEVEL_CURRENT_COLOURS level_Colours;
void level_ReadArtConfig();
void level_BuildColourTables();
void level_ApplyColourMode();

// The game record: who flies and what is played. The level art fills it in mission mode with the
// product profile's player title and the product's name; it stays as it was otherwise.
struct _LEVEL_GAME {
  char player_title[80];
  char product_name[80];
};
extern _LEVEL_GAME level_Game;

// The level's art, fonts, colours and display.
void level_LoadArt();
void level_LoadTerrainArt();
void level_LoadFonts();
void level_FreeFonts();
enum : int32_t {
  LEVEL_FONT_SMALL,
  LEVEL_FONT_ARIAL,
  LEVEL_FONT_KEY13,
  LEVEL_FONT_KEY16,
  LEVEL_FONT_KEY11,
  LEVEL_FONT_WAIT,
  LEVEL_FONTS
};
extern _FONT level_Fonts[LEVEL_FONTS];
extern PALREF* level_DefaultPalette;
extern PALREF* level_TerrainPalette;
extern uint8_t* level_SkyPicture;  // 256 x 256 indices
extern uint32_t level_CloudFill;   // the cloud fill word of the sky
extern uint32_t level_SpaceFill;
extern int32_t level_CloudIndex;
void level_SetPaletteColours();
void level_SetDisplay();
// Shows the product's loading picture when it fits the screen; false when it was skipped.
bool level_ShowLoadingPicture();
void level_LoadCursorArt();
void level_FreeCursorArt();
// Stops every sound, then waits a second of game ticks while the message pump runs.
void level_WaitSecond();
void level_FadeOut(const uint8_t* palette, int32_t step);
void level_FadeIn(const uint8_t* palette, int32_t step);
void level_LoadSoundBank();
// Frees the game bank (stopping its voices) and empties the two sound lists.
void level_FreeSoundBank();
void level_LoadWorldState();
// TWEAKPOS: entries 1 to count - 1 (at most 16) take entry 0's position moved along x by k x 0x64000.
constexpr int32_t LEVEL_START_SLOTS = 16;
void level_SpreadStartPositions(_FIX_VECTOR* positions, int32_t count);

// The marks of the two halves (null until the half ran).
extern void* level_ServerMark;
extern void* level_ClientMark;
// The halves' end marks (null until the half ran).
extern void* level_ServerEndMark;
extern void* level_ClientEndMark;
