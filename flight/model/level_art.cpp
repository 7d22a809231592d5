// The level's art: terrain pictures and tiles, fonts, fixed interface colours, the flight's display mode and
// loading picture, the cursor art, the sound bank, the world state, the fades and the start-position spread.
#include <cstdio>
#include <cstring>

#include "flight/model/level_load.h"
#include "flight/model/level_sounds.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/terrain.h"
#include "platform/plat_cpu.h"
#include "platform/plat_msgbox.h"
#include "shell/app_fatal.h"
#include "shell/app_hooks.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd.h"
#include "sound/snd_bank.h"
#include "world/terrain_blocks.h"

// Fills the level's globals with its pictures, fonts, colours and sounds, and sets the display
// they appear on. Terrain files pass through load_picture, which leaves their size in img_Info,
// and go on to the terrain code; a server without a local player stops after the height and water
// maps. Order matters: level_LoadServer loads the fonts before level_SetDisplay, whose loading
// picture hands the wait font to a hook, and sets the display before level_LoadArt, which picks
// its cloud fill by the screen's pixel size. Much of the work that belongs to other modules goes
// through level_Hooks, whose entries may be null.
_FONT level_Fonts[LEVEL_FONTS];
PALREF* level_DefaultPalette = nullptr;
PALREF* level_TerrainPalette = nullptr;
// Set only when there is a local player. The sky code receives these pixels as the hardware cloud
// texture with a log2 size of 8 each way, that is 256 by 256.
uint8_t* level_SkyPicture = nullptr;
SND_SAMP* level_EngineSounds[LEVEL_ENGINE_SOUNDS];
SND_SAMP* level_LoopSounds[LEVEL_LOOP_SOUNDS];
_LEVEL_GAME level_Game;

namespace {

// Application string of the cursor-art failure (the three picture names).
constexpr int32_t kCursorArtString = 9;

// Answers a pointer into the mission header, not a copy, at a byte offset. Without a header it
// answers an empty string, so callers can test the first character without a null check.
const char* header_name(int32_t offset) {
  const uint8_t* h = Level.mission.header;
  return h ? reinterpret_cast<const char*>(h + offset) : "";
}

// A terrain file's name: the mission header's, or the region's numbered default.
void terrain_name(char* out, int32_t size, int32_t offset, const char* format) {
  const char* given = header_name(offset);
  // An empty header field selects the default. Regions count from 0 and file names from 1, so
  // region 2 with "depth%02d.pcx" gives "depth03.pcx"; a negative region gives "depth01.pcx". A
  // format without a number, such as the sky's, yields the same name for each region.
  if (given[0])
    std::snprintf(out, static_cast<size_t>(size), "%s", given);
  else
    std::snprintf(out, static_cast<size_t>(size), format, (level_Region < 0 ? 0 : level_Region) + 1);
}

// Loads at 8 bits a pixel. The width, height and byte size stay behind in img_Info, so a caller
// must use them before it loads another picture.
uint8_t* load_picture(const char* name, const char* caller) {
  auto* pixels = static_cast<uint8_t*>(Pcx_loadimage(name, 8));
  if (!pixels) app_CantLoadBox(caller, name);
  return pixels;
}

}  // namespace

void level_LoadTerrainArt() {
  // Zero means success here and in terrain_ParseTileFile, while the terrain_Set calls below answer
  // true for success.
  if (terrain_AllocBlockTables() != 0) app_CantAllocateBox("level_LoadTerrainArt", "terrain tables");
  char name[LEVEL_FILE_NAME];
  terrain_name(name, sizeof name, ORF_HDR_HEIGHT_MAP, "depth%02d.pcx");
  uint8_t* heights = load_picture(name, "level_LoadTerrainArt");
  if (!terrain_SetHeightMap(heights, img_Info.width, img_Info.height, img_Info.byte_size))
    app_CantLoadBox("level_LoadTerrainArt", name);
  terrain_name(name, sizeof name, ORF_HDR_WATER_MAP, "water%02d.bmp");
  uint8_t* water = load_picture(name, "level_LoadTerrainArt");
  if (!terrain_SetWaterMap(water, img_Info.width, img_Info.height, img_Info.byte_size))
    app_CantLoadBox("level_LoadTerrainArt", name);
  // The height and water maps above are loaded for a server without a local player too; the shade
  // map, tiles, tile map and sky are loaded just for a player who sees them.
  if (!session_HasLocalPlayer) return;
  terrain_name(name, sizeof name, ORF_HDR_SHADOW_MAP, "shadow%02d.pcx");
  uint8_t* shade = load_picture(name, "level_LoadTerrainArt");
  if (!terrain_SetShadeMap(shade, img_Info.width, img_Info.height, img_Info.byte_size))
    app_CantLoadBox("level_LoadTerrainArt", name);
  terrain_name(name, sizeof name, ORF_HDR_TILE_SET, "bmp%02d.bms");
  auto* tiles = static_cast<uint8_t*>(file_LoadFileEx(name));
  if (!tiles) app_CantLoadBox("level_LoadTerrainArt", name);
  mem_SetLabel(tiles, "DEPTH TILES");
  // The size comes from the shared file state, which describes the last file loaded, so the tiles
  // are parsed before the tile map is read.
  if (terrain_ParseTileFile(tiles, static_cast<uint32_t>(file_State.last_loaded_size)) != 0)
    app_CantLoadBox("level_LoadTerrainArt", name);
  // A tile map named in the mission header takes the place of the name already in level_RefFile,
  // including one that level_ReadArtConfig put there; otherwise that name stands.
  if (session_IsMission && Level.mission.header && header_name(ORF_HDR_TILE_MAP)[0])
    std::snprintf(level_RefFile, sizeof level_RefFile, "%s", header_name(ORF_HDR_TILE_MAP));
  auto* map = static_cast<uint8_t*>(file_LoadFileEx(level_RefFile));
  if (!map || !terrain_SetTileMap(map, file_State.last_loaded_size))
    app_CantLoadBox("level_LoadTerrainArt", level_RefFile);
  terrain_name(name, sizeof name, ORF_HDR_SKY, "skymono.pcx");
  level_SkyPicture = load_picture(name, "level_LoadTerrainArt");
}

void level_LoadArt() {
  if (session_IsMission) {
    std::snprintf(level_Game.player_title, sizeof level_Game.player_title, "%s", app_Profile.player_title);
    std::snprintf(level_Game.product_name, sizeof level_Game.product_name, "%s", app_Descriptor.long_name);
  }
  if (level_TimeOfDay > 4) level_SetTimeOfDay(0);
  pak_ClearMaterials();
  level_LoadTerrainArt();
  level_LoadEffectModels();
  // The cloud fill: the nearest index to light grey in 8-bit modes, else its pixel, repeated.
  level_CloudIndex = pal_NearestColour(239, 239, 239);
  // The fill is a 32-bit word of repeated pixels: index 0x0F becomes 0x0F0F0F0F, and a 16-bit
  // pixel 0x1234 becomes 0x12341234. The mask keeps the index to one byte so that the
  // multiplication cannot carry into its neighbours. In 16-bit modes level_ApplyColourMode later
  // replaces this with the cloud_end colour.
  if (disp_ScreenView.bytes == 1)
    level_CloudFill = static_cast<uint32_t>(level_CloudIndex & 0xFF) * 0x01010101u;
  else
    level_CloudFill = gfx_RgbToPixel16(239, 239, 239) * 0x10001u;
  if (session_HasLocalPlayer && terrain_Tiles.palette) level_TerrainPalette = pal_PalrefFromBgra(terrain_Tiles.palette);
  if (session_HasLocalPlayer) {
    Level.sam_list.capacity = 128;
    Level.bomb_target_list.capacity = 128;
    Level.base_marker_list.capacity = 64;
    Level.wild_weasel_list.capacity = 128;
    Level.lased_target_list.capacity = 128;
    // The object table is left out on purpose: when level_LoadServer gets here, orf_Load has
    // already listed the mission's objects in it.
    for (_LEVEL_KIND_LIST* list : {&Level.sam_list, &Level.bomb_target_list, &Level.base_marker_list,
                                   &Level.wild_weasel_list, &Level.lased_target_list})
      list->count = 0;
  }
  if (level_Hooks.clear_console_toggles) level_Hooks.clear_console_toggles((app_OptionFlags & APP_OPT_FRAMERATE) != 0);
}

void level_LoadFonts() {
  struct FontFile {
    int32_t font;
    const char* name;
    int32_t style;
  };
  // A server without a local player takes the smaller font, under the same condition that gives it
  // a fixed window in level_SetDisplay.
  const char* small = session_IsServer && !session_HasLocalPlayer ? "small320.pcx" : "small640.pcx";
  const FontFile files[] = {
      {LEVEL_FONT_SMALL, small, FONT_BUILD},          {LEVEL_FONT_ARIAL, "arial11n.pcx", FONT_BUILD},
      {LEVEL_FONT_KEY13, "key13bna.pcx", FONT_BUILD}, {LEVEL_FONT_KEY16, "key16bna.pcx", FONT_BUILD},
      {LEVEL_FONT_KEY11, "key11bna.pcx", FONT_BUILD}, {LEVEL_FONT_WAIT, app_Profile.picture, FONT_BUILD | FONT_GREY}};
  for (const FontFile& f : files) {
    // Zeroing drops whatever the record held, so fonts from an earlier level must have gone
    // through level_FreeFonts first.
    std::memset(&level_Fonts[f.font], 0, sizeof level_Fonts[f.font]);
    gfx_LoadFont(f.name, &level_Fonts[f.font], f.style);
  }
}

void level_FreeFonts() {
  for (_FONT& font : level_Fonts) {
    gfx_FreeFont(&font);
    std::memset(&font, 0, sizeof font);
  }
}

void level_SetPaletteColours() {
  // The cockpit's palette has precedence over the level's default; with neither, the current
  // selection stays and the colours are still defined.
  PALREF* cockpit = level_Hooks.cockpit_palette ? level_Hooks.cockpit_palette() : nullptr;
  PALREF* chosen = cockpit ? cockpit : level_DefaultPalette;
  if (chosen) pal_SelectPalrefRemap(chosen, 2);
  // Each row is a colour number followed by its three channels. Numbers 14 and 15 have no row and
  // are not touched here.
  static const uint8_t kColours[][4] = {
      {0, 255, 255, 255},  {1, 0, 255, 0},      {2, 255, 0, 0},      {3, 0, 128, 0},    {4, 255, 255, 0},
      {5, 0, 255, 255},    {6, 128, 128, 128},  {7, 0, 128, 128},    {8, 128, 0, 0},    {9, 128, 255, 255},
      {10, 0, 0, 0},       {11, 175, 86, 255},  {12, 255, 128, 128}, {13, 255, 96, 0},  {16, 0, 0, 0},
      {17, 0, 63, 0},      {18, 7, 127, 7},     {19, 31, 191, 31},   {20, 63, 255, 63}, {21, 127, 255, 127},
      {22, 187, 255, 187}, {23, 255, 255, 255}, {24, 179, 105, 0}};
  gfx_RebuildColourTables();
  for (const auto& c : kColours) draw_DefineColour(c[0], c[1], c[2], c[3]);
}

void level_SetDisplay() {
  int32_t width = 640, height = 480, bytes = 2, windowed = 0, hardware = 0;
  // A server without a local player ignores the settings and the start words: 640 by 480, two
  // bytes a pixel, windowed, without 3D hardware.
  if (session_IsServer && !session_HasLocalPlayer) {
    windowed = 1;
  } else {
    windowed = settings_Current.screen_size ? 0 : 1;
    hardware = hw3d_Available && settings_Current.hardware_3d ? 1 : 0;
    // A resolution given at start overrides the saved setting. Otherwise 1 means 800 by 600, 2
    // means 1024 by 768 and other values keep 640 by 480, at two bytes a pixel in each case.
    if (app_StartWords.resolution_given) {
      width = app_Descriptor.screen_width;
      height = app_Descriptor.screen_height;
      bytes = app_Descriptor.bytes_per_pixel;
    } else if (settings_Current.resolution == 1) {
      width = 800, height = 600;
    } else if (settings_Current.resolution == 2) {
      width = 1024, height = 768;
    }
  }
  disp_SetMode(DISP_ALL_FIELDS, width, height, bytes, windowed, hardware);
  // Reads the pixel size from the screen view after the mode is set, not from the value requested
  // above. MMX matters just for the choice between families 2 and 1.
  rast_SelectFamily(disp_ScreenView.bytes == 2 ? 3 : (app_State.has_mmx ? 2 : 1));
  draw_SetCurrentView(&disp_ScreenView);
  disp_ResetViewport();
  if (disp_IsHardware() || !disp_Windowed()) level_ShowLoadingPicture();
}

bool level_ShowLoadingPicture() {
  // The picture is decoded as 5-6-5 pixels to be copied straight to the screen. The 5-5-5 masks go
  // back right after the load, ahead of the failure return, so that later loads find them on
  // either path.
  img_SetColourMasks(0xF800, 0x07E0, 0x001F);
  auto* picture = static_cast<uint16_t*>(Pcx_loadimage(app_Profile.product_bitmap, 16));
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  if (!picture) return false;
  int32_t w = img_Info.width, h = img_Info.height;
  bool shown = false;
  // The picture is neither scaled nor clipped, so one larger than the screen is skipped, as is a
  // screen without two-byte pixels.
  if (w <= disp_ScreenView.width && h <= disp_ScreenView.height && disp_ScreenView.bytes == 2) {
    disp_Lock();
    if (disp_ScreenView.pixels) {
      // Centres the picture: 640 by 480 on an 800 by 600 screen gives x0 = 80 and y0 = 60, so its
      // first row starts 60 pitches and 160 bytes in. The screen is addressed in bytes and the
      // picture in 16-bit pixels.
      int32_t x0 = (disp_ScreenView.width - w) / 2, y0 = (disp_ScreenView.height - h) / 2;
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(disp_ScreenView.pixels + (y0 + y) * disp_ScreenView.pitch + x0 * 2, picture + y * w,
                    static_cast<size_t>(w) * 2);
      // Called after the copy and while the screen is still locked, so that the text lands on top
      // of the picture.
      if (level_Hooks.wait_text) level_Hooks.wait_text(&level_Fonts[LEVEL_FONT_WAIT]);
      shown = true;
    }
    disp_Unlock();
    if (shown) disp_Flip();
  }
  mem_Free(picture);
  return shown;
}

void level_LoadCursorArt() {
  static const char* const kNames[3] = {"VCURSOR1.PCX", "VCURSOR2.PCX", "VCURSOR3.PCX"};
  // A result of zero or more is success. Without the hook there is no cursor to create and no
  // error is shown.
  if (!level_Hooks.create_cursor || level_Hooks.create_cursor(kNames[0], kNames[1], kNames[2]) >= 0) return;
  char text[256];
  print_Format(app_StringGet(kCursorArtString), text, sizeof text, kNames[0], kNames[1], kNames[2]);
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

void level_FreeCursorArt() {
  if (level_Hooks.free_cursor) level_Hooks.free_cursor();
}

namespace {
// One pass of the message pump; false once the program is quitting (or without a pump).
bool pump() { return app_Hooks.pump_frame && app_Hooks.pump_frame(); }
}  // namespace

void level_WaitSecond() {
  snd_StopAll();
  uint32_t start = app_TickCount.load();
  // The unsigned difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x18 is 40 ticks.
  // The wait ends early when the pump answers false, and at once when there is no pump.
  while (app_TickCount.load() - start < 40 && pump()) {
  }
}

namespace {
void fade(const uint8_t* palette, int32_t from, int32_t to, int32_t step) {
  // Fading works by rewriting the palette, so it applies just to 8-bit software displays. A step
  // of zero or less would never reach the target.
  if (disp_IsHardware() || disp_ScreenView.bytes != 1 || !palette || step <= 0) return;
  // The palette is often the display's own, which every step overwrites: the steps scale a copy.
  uint8_t source[768], scaled[768];
  std::memcpy(source, palette, sizeof source);
  int32_t level = from;
  while (true) {
    // Level 256 is full brightness and 0 is black: a channel of 200 at level 128 becomes 100.
    for (int32_t i = 0; i < 768; ++i) scaled[i] = static_cast<uint8_t>(source[i] * level / 256);
    pal_SetRange(scaled, 0, 256);
    disp_Flip();
    // Tested after the flip, so the target level itself is shown before the loop ends.
    if (level == to) break;
    // The last step is cut short to land exactly on the target: from 256 to 0 by 100 the levels
    // are 256, 156, 56, 0.
    level = from > to ? (level - step < to ? to : level - step) : (level + step > to ? to : level + step);
    // One step a tick of the clock the program runs on.
    if (level_Hooks.wait_tick && !level_Hooks.wait_tick()) break;
  }
}
}  // namespace

void level_FadeOut(const uint8_t* palette, int32_t step) {
  fade(palette, 256, 0, step);
  // Runs even where the fade returned at once, so in 16-bit or hardware modes the screen simply
  // goes blank.
  disp_Clear();
  disp_Flip();
}

void level_FadeIn(const uint8_t* palette, int32_t step) { fade(palette, 0, 256, step); }

void level_LoadSoundBank() {
  // A missing or unreadable bank stays empty; the flight goes on silent.
  snd_LoadTriggerBank(app_Profile.product_file, &snd_GameBank);
  snd_SetSampleVoiceLimit(3, &snd_GameBank);
  snd_SetMinimumVolume(32, &snd_GameBank);
  // A null name leaves a null entry, which keeps each sample at the same index as its name.
  for (int32_t i = 0; i < LEVEL_ENGINE_SOUNDS; ++i)
    level_EngineSounds[i] =
        level_EngineSoundNames[i] ? snd_GetSampleByName(level_EngineSoundNames[i], &snd_GameBank) : nullptr;
  for (int32_t i = 0; i < LEVEL_LOOP_SOUNDS; ++i)
    level_LoopSounds[i] =
        level_LoopSoundNames[i] ? snd_GetSampleByName(level_LoopSoundNames[i], &snd_GameBank) : nullptr;
}

void level_FreeSoundBank() {
  // Stops every voice that still plays one of the bank's samples before its memory goes.
  snd_FreeTriggerBank(&snd_GameBank);
  // The entries were looked up in the bank just freed, so they are cleared before anything can use
  // them again.
  std::memset(level_EngineSounds, 0, sizeof level_EngineSounds);
  std::memset(level_LoopSounds, 0, sizeof level_LoopSounds);
}

void level_LoadWorldState() {
  // A quick mission starts from a blank world unless keep_state is set; otherwise the saved state
  // is copied in.
  if (Level.quick_mission && !Level.keep_state)
    std::memset(Level.world_state, 0, sizeof Level.world_state);
  else
    std::memcpy(Level.world_state, Level.saved_world_state, sizeof Level.world_state);
}

void level_SpreadStartPositions(_FIX_VECTOR* positions, int32_t count) {
  if (!positions) return;
  if (count > LEVEL_START_SLOTS) count = LEVEL_START_SLOTS;
  // Slot 0 is the reference and does not move, so a count of 1 or less changes nothing. Each later
  // slot copies it and shifts x by 0x64000 per slot: slot 3 lies 0x12C000 further on. The sum is
  // unsigned so that an overflow wraps instead of being undefined.
  for (int32_t k = 1; k < count; ++k) {
    positions[k] = positions[0];
    positions[k].x = static_cast<int32_t>(static_cast<uint32_t>(positions[0].x) + static_cast<uint32_t>(k) * 0x64000u);
  }
}
