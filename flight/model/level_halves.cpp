// The two halves of level loading, each bracketed by its memory marks: the server's (mission, models, world and
// objects) and the client's (terrain art, colours, the player's aircraft, cameras).
#include <cstdio>
#include <cstring>

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/cam_flight.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd.h"
#include "sound/snd_bank.h"
#include "world/dcb.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/terrain_blocks.h"

_LEVEL_HOOKS level_Hooks;
void* level_ServerMark = nullptr;
void* level_ServerEndMark = nullptr;
void* level_ClientMark = nullptr;
void* level_ClientEndMark = nullptr;

namespace {

void load_default_palette(const char* caller) {
  level_DefaultPalette = pal_LoadPalref("genpak.pcx");
  if (!level_DefaultPalette) app_CantLoadBox(caller, "genpak.pcx");
  // Models without a palette of their own take this one.
  pak_SetDefaultPalref(level_DefaultPalette);
  pal_SelectPalrefRemap(level_DefaultPalette, 1);
  pal_SelectMatchMode(0);
}

void load_game_text() {
  if (bin_GameStrings) return;
  bin_SetGameStrings(bin_Load(app_Profile.game_text_table));
  if (!bin_GameStrings) app_CantLoadBox("level_LoadServer", app_Profile.game_text_table);
}

void mode_values(int32_t server) {
  if (!level_Hooks.set_mode_values) return;
  if (session_IsMission)
    level_Hooks.set_mode_values(server, 2, 1, 1);
  else
    level_Hooks.set_mode_values(server, 16, 15, 4);
}

// The level's object table is emptied with the other kind lists before the mission's objects are listed.
void clear_kind_lists() {
  for (_LEVEL_KIND_LIST* list : {&Level.sam_list, &Level.bomb_target_list, &Level.object_table, &Level.base_marker_list,
                                 &Level.wild_weasel_list, &Level.lased_target_list})
    list->count = 0;
  Level.static_count = 0;
}

// Every player view slot takes the standard offsets; the outside camera is parked on the player's aircraft
// when it exists.
void reset_cameras() {
  for (_VIEW_SLOT* slot : view_Slots) {
    if (!slot) continue;
    slot->yaw = -0x280000;
    slot->pitch = 0x140000;
    slot->roll = 0;
    slot->distance = 0x50000;
  }
  if (view_PlayerObject) cam_ResetOutsideCamera(&view_PlayerObject->position, &view_PlayerObject->attitude);
}

// The named-block tags of the part information of each half's models, while its level is loaded.
struct PartInfoTags {
  int32_t server = 0, client = 0;
};
PartInfoTags g_part_tags;

// The half's tag (a new one unless its last level's blocks are still held) for its models while it loads; answers
// the tag that was current, to be put back.
int32_t begin_part_tag(int32_t* half) {
  if (!*half) *half = emem_NextTag();
  const int32_t outer = pak_InfoTag();
  pak_SetInfoTag(*half);
  return outer;
}

void free_part_tag(int32_t* half) {
  if (*half) emem_FreeTagged(*half);
  *half = 0;
}

}  // namespace

void level_FreeServerPartInfo() { free_part_tag(&g_part_tags.server); }
void level_FreeClientPartInfo() { free_part_tag(&g_part_tags.client); }
int32_t level_ClientPartTag() { return g_part_tags.client; }

void level_LoadServer() {
  const int32_t outer_tag = begin_part_tag(&g_part_tags.server);
  level_FlushPaks();
  pak_ClearMaterials();  // the last level's pictures went with its memory
  level_OpenPaletteRefs();
  level_ServerMark = mem_Alloc(0, 4, 0, "Server level_mem_start");
  if (session_IsLocal) load_default_palette("level_LoadServer");
  _PAK_HEADER* placeholder = pak_Load("boo.pak");
  if (!placeholder) app_CantLoadBox("level_LoadServer", "boo.pak");
  for (int32_t i = 0; i < LEVEL_MODEL_SLOTS; ++i) {
    Level.model_slots[i] = placeholder;
    Level.model_names[i][0] = 0;
  }
  level_LoadWorldState();
  uint32_t started = app_TickCount.load();
  if (session_IsMission) level_SetRegion(-1);
  if (level_StartupMission[0]) std::snprintf(level_MissionFile, sizeof level_MissionFile, "%s", level_StartupMission);
  clear_kind_lists();
  orf_Load(level_MissionFile, ORF_FATAL);
  orf_NeutraliseStatics();
  load_game_text();
  level_LoadFonts();
  level_SetPaletteColours();
  level_SetDisplay();
  level_ReadArtConfig();
  level_LoadArt();
  level_LoadModels(Level.mission.model_names, Level.mission.model_name_count);
  level_BuildColourTables();
  if (!dcb_CreateServerWorld()) app_CantAllocateBox("level_LoadServer", "server world");
  if (level_Hooks.start_level) level_Hooks.start_level();
  if (app_StartWords.tweak_position && level_Hooks.spread_start_positions) level_Hooks.spread_start_positions();
  if (level_Hooks.load_goals) level_Hooks.load_goals();
  level_LoadDuration = app_TickCount.load() - started;
  mode_values(1);
  if (session_IsServer && !session_HasLocalPlayer && !bin_GameStrings2) bin_GameStrings2 = bin_Load("vrxmenu.bin");
  level_ServerEndMark = mem_Alloc(0, 4, 0, "Server level_mem_end");
  pak_SetInfoTag(outer_tag);
}

void level_LoadTerrain(const uint8_t* names, int32_t names_size, int32_t count) {
  const int32_t outer_tag = begin_part_tag(&g_part_tags.client);
  level_FlushPaks();
  if (!session_IsLocal) pak_ClearMaterials();  // in host mode the server's models keep theirs
  level_OpenPaletteRefs();
  level_ClientMark = mem_Alloc(0, 4, 0, "Client level_mem_start");
  if (!session_IsLocal) load_default_palette("level_LoadTerrain");
  level_LoadSoundBank();
  if (!session_IsLocal) {
    load_game_text();
    level_LoadFonts();
    level_SetPaletteColours();
  }
  level_SetDisplay();
  if (level_TimeOfDay != 0) level_SetNight(1);
  if (!session_IsLocal) {
    level_ReadArtConfig();
    level_LoadArt();
    level_BuildColourTables();
    level_LoadModelsPacked(names, names_size, count);
  }
  int32_t r = level_Region >= 0 && level_Region < ORF_REGIONS ? level_Region : 0;
  int32_t t = level_TimeOfDay >= 0 && level_TimeOfDay < ORF_TIMES_OF_DAY ? level_TimeOfDay : 0;
  if (hw3d_Active) {
    hw3d_Descriptor.hw3d_SetTextureConversion(4);
    hw3d_Descriptor.hw3d_SetOption(2, 1);
    const int32_t entries[4][2] = {{0, LEVEL_HAZE}, {1, LEVEL_CLOUD_START}, {2, LEVEL_CLOUD_END}, {4, LEVEL_SMOKE}};
    for (const auto& e : entries) {
      const _LEVEL_RGB& c = level_Art.colours[e[1]][r][t];
      hw3d_Descriptor.hw3d_SetColourEntry(e[0], c.red, c.green, c.blue);
    }
  }
  level_LoadCursorArt();
  if (!dcb_CreateClientWorld()) app_CantAllocateBox("level_LoadTerrain", "client world");
  mode_values(0);

  char class_name[PLANE_NAME + 1] = {};
  std::memcpy(class_name, PlayerDescription.plane_class_name, PLANE_NAME);
  _PLANE_CLASS* chosen = plane_FindClass(class_name);
  if (!chosen) {
    chosen = Plane.classes.head;
    if (chosen) std::memcpy(PlayerDescription.plane_class_name, chosen->name, PLANE_NAME);
    level_LoadPlayersPlane("boo.pak");
  } else {
    level_LoadPlayersPlane(chosen->paks[PLANE_PAK_MODEL]);
  }
  plane_SelectClass(chosen);

  pal_ScratchColour[0] = pal_ScratchColour[1] = pal_ScratchColour[2] = 255;
  PALREF* cockpit = level_Hooks.cockpit_palette ? level_Hooks.cockpit_palette() : nullptr;
  PALREF* chosen_palette = cockpit ? cockpit : level_DefaultPalette;
  int32_t kind = level_Hooks.second_remap && level_Hooks.second_remap() ? 2 : 1;
  if (chosen_palette) {
    pal_SelectPalrefRemap(chosen_palette, kind);
    pal_MakePalrefCurrent(chosen_palette, kind);
    std::memcpy(pal_CurrentPalette, chosen_palette->tinted, sizeof pal_CurrentPalette);
    // The frame's glare tints a copy of this palette and goes back to it when the glare ends.
    std::memcpy(frame_NormalPalette, pal_CurrentPalette, sizeof frame_NormalPalette);
  }
  pal_BuildShadeTable();
  draw_InstallShadeTable();

  cam_CreateStandardCameras(Plane.instance ? &Plane.instance->frame : nullptr);
  snd_ClearWaveBuffers();
  level_ClientEndMark = mem_Alloc(0, 4, 0, "Client level_mem_end");
  int32_t detail =
      settings_Current.visibility < 0 ? 0 : (settings_Current.visibility > 255 ? 255 : settings_Current.visibility);
  tri_TextureDistance = static_cast<int32_t>(static_cast<uint32_t>(detail) << 23);
  reset_cameras();
  if (hw3d_Active) {
    if (hw3d_Descriptor.settings) hw3d_Descriptor.settings->palette = pal_CurrentPalette;
    hw3d_Descriptor.hw3d_SetTextureConversion(4);
    hw3d_Descriptor.hw3d_SetPalettizedUpload(2);
  }
  level_ApplyColourMode();
  pak_SetInfoTag(outer_tag);
}

void level_ReleaseLevel() {
  // The plug-in's blocks name texture records in the level's memory.
  hw3d_DropTextures();
  level_FreeSoundBank();
  cam_FreeStandardCameras();
  plane_ReleaseInstance();
  level_FreeCursorArt();
  level_FreeFonts();
  level_ClosePaletteRefs();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  orf_Free();
  pak_FlushCache();
  level_FreeServerPartInfo();
  level_FreeClientPartInfo();
  dcb_ClearWorlds();
  terrain_Reset();
  mem_TempReset();
}
