// The demo installation's contents, grown as the game learns to read more formats.
#include "tools/content.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "graphics/img.h"
#include "tools/bin_writer.h"
#include "tools/bmp_writer.h"
#include "tools/content_art.h"
#include "tools/content_audio.h"
#include "tools/content_flight.h"
#include "tools/content_lobby.h"
#include "tools/content_menu.h"
#include "tools/content_mission.h"
#include "tools/content_models.h"
#include "tools/content_movies.h"
#include "tools/content_music.h"
#include "tools/content_sky.h"
#include "tools/content_sounds.h"
#include "tools/content_text.h"
#include "tools/cr_writer.h"
#include "tools/font_writer.h"
#include "tools/kvf_writer.h"
#include "tools/terrain_art.h"

namespace {

bool fail(const std::string& why) {
  std::fprintf(stderr, "content: %s\n", why.c_str());
  return false;
}

// A text table compiled from its source in tools/text.
bool text_table(const char* source_name, std::vector<uint8_t>* bytes) {
  const char* source = content_TextSource(source_name);
  if (!source) return fail(std::string("no text source ") + source_name);
  BINW_TABLE table;
  std::string error;
  if (!binw_Compile(source, &table, &error) || !binw_Build(table, bytes, &error))
    return fail(std::string(source_name) + ": " + error);
  return true;
}

bool write_text_table(const std::string& folder, const char* source_name, const char* file_name) {
  std::vector<uint8_t> bytes;
  std::string error;
  return text_table(source_name, &bytes) && (kvfw_WriteFile(folder + "/" + file_name, bytes, &error) || fail(error));
}

// The update archive: empty until an update adds to it.
std::vector<KVFW_ENTRY> updated_archive() { return {}; }

// The product archive: the files of this product.
std::vector<KVFW_ENTRY> product_archive() {
  std::vector<KVFW_ENTRY> entries = content_ProductModels();
  for (KVFW_ENTRY& e : content_FlightModels()) entries.push_back(e);
  std::string error;
  if (!content_AddDemoMission(&entries, &error)) fail(error);
  // The front end's movies.
  entries.push_back({"ZPHINTRO.KDV", content_IntroMovie().movie.bytes});
  entries.push_back({"ZPHOVER.KDV", content_OverviewMovie().movie.bytes});
  if (!content_AddMenuFiles(&entries, &error)) fail(error);
  if (!content_AddQuickMissions(&entries, &error)) fail(error);
  content_AddSoundBanks(&entries);
  std::vector<uint8_t> game_text;
  if (text_table("akgame.txt", &game_text)) entries.push_back({"AKGAME.BIN", game_text});
  // The input map's readable names.
  std::vector<uint8_t> input_names;
  if (text_table("inputmap.txt", &input_names)) entries.push_back({"INPUTMAP.BIN", input_names});
  return entries;
}

// The font sheets the game loads by name, rendered from outline fonts.
bool add_font_sheets(std::vector<KVFW_ENTRY>* entries) {
  for (const FONTW_SPEC& spec : fontw_GameSheets()) {
    FONTW_SHEET sheet;
    std::string error;
    if (!fontw_Render(spec, &sheet, &error)) return fail(spec.sheet_name + ": " + error);
    entries->push_back({spec.sheet_name, fontw_PcxBytes(sheet)});
  }
  return true;
}

// The common archive: the files shared with the sibling products, and the mark that the
// archives are complete, which start-up looks for.
std::vector<KVFW_ENTRY> common_archive() {
  std::vector<KVFW_ENTRY> entries = content_CommonModels();
  entries.push_back({"sky10.pcx", skyw_CloudPcx()});
  entries.push_back({"star.pcx", skyw_StarPcx()});
  entries.push_back({"finalkvf.txt", kvfw_Bytes("The archives of this installation are complete.\r\n")});
  return entries;
}

bool write_archive(const std::string& folder, const char* name, const std::vector<KVFW_ENTRY>& entries) {
  std::string error;
  return kvfw_Write(folder + "/" + name, entries, &error) || fail(error);
}

// The player's own mission, loose in the program directory.
bool write_user_mission(const std::string& folder) {
  std::vector<KVFW_ENTRY> files;
  std::string error;
  if (!content_AddUserMission(&files, &error)) return fail(error);
  for (const KVFW_ENTRY& e : files)
    if (!kvfw_WriteFile(folder + "/" + e.name, e.data, &error)) return fail(error);
  return true;
}

// The pictures start-up shows, loose in the program directory: the splash, the logos and
// the default palette's picture with its colour maps.
bool write_pictures(const std::string& folder) {
  std::string error;
  if (!bmpw_Write(folder + "/INIT.BMP", art_Splash(), &error) ||
      !bmpw_Write(folder + "/logo.bmp", art_MakerLogo(), &error) ||
      !bmpw_Write(folder + "/logozep.bmp", art_ProductLogo(), &error) ||
      !bmpw_Write(folder + "/ZEPHR_SB.BMP", art_LoadingPicture(), &error))
    return fail(error);
  art_DefaultPalette(pal_ImagePalette);
  std::vector<uint8_t> colour_map = crw_BuildColourMap(pal_ImagePalette);
  for (const char* name : {"/genpak.CR1", "/genpak.CR2"})
    if (!kvfw_WriteFile(folder + name, colour_map, &error)) return fail(error);
  std::vector<uint8_t> pixels = art_DefaultPalettePicture(&img_Info.width, &img_Info.height);
  return img_SavePcx((folder + "/genpak.pcx").c_str(), pixels.data()) == 0 ||
         fail(folder + "/genpak.pcx: cannot write");
}

// The product configuration beside the program: its keys at their defaults (the saved baud rate
// and the system's language stand).
bool write_product_configuration(const std::string& folder) {
  std::string error;
  return kvfw_WriteFile(folder + "/ZEPHR.CFG",
                        kvfw_Bytes("[DISPLAY]\r\nPAGE_FLIPPING=0\r\n[AUDIO]\r\nDIRECTSOUND=1\r\n"), &error) ||
         fail(error);
}

// The game's wizard file for the updater: the demo update site on this machine, checked weekly.
bool write_wizard_file(const std::string& folder) {
  std::string error;
  return kvfw_WriteFile(folder + "/zephr.wiz",
                        kvfw_Bytes("[HEADER]\r\nCMD=zephrupd.cfg\r\nURL=127.0.0.1\r\nDIR=/zephr\r\nPRD=7\r\n"
                                   "DLG=Zephr Corvex\r\n"),
                        &error) ||
         fail(error);
}

}  // namespace

int content_WriteDemoInstallation(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return -1;
  }
  std::vector<KVFW_ENTRY> product = product_archive();
  std::string error;
  if (!content_WriteMusic(folder, &product, &error)) return fail(error), -1;
  if (!content_WriteAudio(folder, &error)) return fail(error), -1;
  bool ok = write_text_table(folder, "appstr.txt", "APPSTR.BIN") &&
            write_archive(folder, "UPDATED.KVF", updated_archive()) && add_font_sheets(&product) &&
            write_archive(folder, "ZEPHR.KVF", product) && write_archive(folder, "COMMON.KVF", common_archive()) &&
            write_pictures(folder) && tartw_WriteTerrainArt(folder) && write_product_configuration(folder) &&
            content_WriteLobbyPages(folder) && write_wizard_file(folder) && write_user_mission(folder);
  return ok ? 0 : -1;
}
