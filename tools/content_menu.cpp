// The demo's menu files: the menu file, its text table, the menu pictures and font sheets.
#include "tools/content_menu.h"

#include "tools/bin_writer.h"
#include "tools/bmp_writer.h"
#include "tools/content_art.h"
#include "tools/content_text.h"
#include "tools/font_writer.h"
#include "tools/menu_art.h"
#include "tools/terrain_art.h"

namespace {

// The main menu's button rows.
constexpr int32_t kMainX = 24, kMainSingleY = 24, kMainOverviewY = 68, kMainExitY = 112, kMainOptionsY = 156;

// The fields are positional and all text, numbers included; what each place means depends on the
// key, as the notes above the record groups list.
MNUW_RECORD rec(const char* key, std::vector<std::string> fields) { return {key, std::move(fields), false}; }

// Finds the section by name or appends an empty one. This lets each group of screens add to a
// section that another has begun, where a plain push_back would give the file two sections of the
// same name.
MNUW_SECTION* section(MNUW_FILE* f, const char* name) {
  for (MNUW_SECTION& s : f->sections)
    if (s.name == name) return &s;
  f->sections.push_back({name, {}});
  return &f->sections.back();
}

}  // namespace

// Adds the main menu and the loading screen. Their records refer by name to images, fonts and the
// CLICK sound event which content_DemoMenu defines, so a name changed there must change here too.
void content_MenuStartScreens(MNUW_FILE* f) {
  // Windows: name, layer, x, y, background, font.
  MNUW_SECTION* windows = section(f, "WINDOWS");
  windows->records.push_back(rec("WND", {"WndMain", "0", "0", "0", "BgMainMenu", "MenuText"}));
  windows->records.push_back(rec("WND", {"WndLoading", "0", "0", "0", "BgLoading", "MenuText"}));
  // Buttons: window, image, name, group, x, y, label, label font, flags (label on the button,
  // centred), press, hover enter, hover leave, sound event.
  MNUW_SECTION* buttons = section(f, "BUTTONS");
  // The main menu's buttons differ only in name, row, label and routine; window, image, column,
  // flags, hover routines and sound are fixed here. The rows, 24, 68, 112 and 156, are 44 apart.
  auto main_button = [&](const char* name, int32_t y, const char* label, const char* routine) {
    buttons->records.push_back(rec("BUTTON", {"WndMain", "Button", name, "0", std::to_string(kMainX), std::to_string(y),
                                              label, "MenuText", "640", routine, "cbInHover", "cbOutHover", "CLICK"}));
  };
  main_button("BtnMainSingle", kMainSingleY, "MAIN_SINGLE", "cbSingle");
  main_button("BtnMainOverview", kMainOverviewY, "MAIN_OVERVIEW", "cbOverview");
  main_button("BtnMainExit", kMainExitY, "MAIN_EXIT", "cbExit");
  main_button("BtnMainOptions", kMainOptionsY, "MAIN_OPTIONS", "cbOptions");
  // Text areas: window, name, string, font, left, top, right, bottom, flags.
  MNUW_SECTION* texts = section(f, "TEXT_AREAS");
  // The rectangle runs over the full 640 pixels of the screen's width, in a band 40 high near the
  // bottom.
  texts->records.push_back(
      rec("TEXT", {"WndLoading", "TxtLoading", "LOADING", "MenuTitle", "0", "400", "640", "440", "512"}));
}

// Adds the quick-mission and briefing screens. IMAGES already exists by then and is extended; the
// screens also use Button, ArrowUp, ArrowDown and Thumb from it.
void content_MenuMissionScreens(MNUW_FILE* f) {
  MNUW_SECTION* images = section(f, "IMAGES");
  images->records.push_back(rec("IMAGE", {"ButtonRow", "MNUROW.PCX", "0", "4", "0", "0", "0"}));
  // The same picture file as the image Thumb under a second name, so a new MNUTHUMB.PCX changes
  // both.
  images->records.push_back(rec("IMAGE", {"ImageVSlider", "MNUTHUMB.PCX", "0", "1", "0", "0", "0"}));
  for (int32_t r = 1; r <= 9; ++r) {
    std::string n = std::to_string(r);
    // Counts from 1, so the names run from MNUSMAP1.BMP to MNUSMAP9.BMP.
    // content_MenuMissionPictures counts regions from 0 and adds 1 to produce the same names; the
    // two loops must cover the same range.
    images->records.push_back(rec("IMAGE", {"ImageSMap" + n, "MNUSMAP" + n + ".BMP", "0", "1", "0", "0", "0"}));
  }
  MNUW_SECTION* windows = section(f, "WINDOWS");
  windows->records.push_back(rec("WND", {"WndQuickMis", "0", "0", "0", "BgMain", "MenuText"}));
  windows->records.push_back(rec("WND", {"WndMisBrief", "0", "0", "0", "BgMain", "MenuText"}));
  MNUW_SECTION* buttons = section(f, "BUTTONS");
  // A button with an empty label gets the font "NULL" in place of MenuText, as the rows and arrows
  // do. The strings are copied into the record, so temporaries may be passed.
  auto button = [&](const char* window, const char* image, const char* name, const char* group, int32_t x, int32_t y,
                    const char* label, const char* flags, const char* routine) {
    buttons->records.push_back(
        rec("BUTTON", {window, image, name, group, std::to_string(x), std::to_string(y), label,
                       label[0] ? "MenuText" : "NULL", flags, routine, "cbInHover", "cbOutHover", "CLICK"}));
  };
  MNUW_SECTION* texts = section(f, "TEXT_AREAS");
  // The quick-mission screen: six rows in group 2, the arrows and the slider's track beside them, the
  // description, and accept, back and the user mission.
  for (int32_t r = 0; r < 6; ++r) {
    std::string n = std::to_string(r);
    // Row tops run from 30 to 350. Each text area is 60 high, which leaves 4 pixels to the next
    // row, and the last one ends at 410.
    int32_t y = 30 + r * 64;
    button("WndQuickMis", "ButtonRow", ("BtnQMSel" + n).c_str(), "2", 30, y, "", "0", ("cbQMSel" + n).c_str());
    // Lies over the button of the same number, 4 pixels in from its left edge. It has no fixed
    // string: "NULL" stands where other areas name one.
    texts->records.push_back(rec("TEXT", {"WndQuickMis", "TxtQMSel" + n, "NULL", "MenuText", "34", std::to_string(y),
                                          "292", std::to_string(y + 60), "1024"}));
  }
  // The arrows share the column at x = 318, just right of the rows, whose text ends at 292.
  button("WndQuickMis", "ArrowUp", "BtnQMUp", "0", 318, 40, "", "0", "cbQMUp");
  button("WndQuickMis", "ArrowDown", "BtnQMDown", "0", 318, 382, "", "0", "cbQMDown");
  texts->records.push_back(
      rec("TEXT", {"WndQuickMis", "TxtQMTitle", "QM_TITLE", "MenuTitle", "360", "28", "620", "60", "0"}));
  texts->records.push_back(
      rec("TEXT", {"WndQuickMis", "TxtQMBriefing", "NULL", "MenuText", "360", "70", "620", "320", "1024"}));
  // The three buttons stand at the same places as skip, accept and back on the briefing, so accept
  // and back do not move when the player goes from one screen to the other.
  button("WndQuickMis", "Button", "BtnQMUser", "0", 424, 340, "QM_USER", "640", "cbQMUser");
  button("WndQuickMis", "Button", "BtnQMAccept", "0", 424, 384, "ACCEPT", "640", "cbQMAccept");
  button("WndQuickMis", "Button", "BtnQMBack", "0", 424, 428, "BACK", "640", "cbQMBack");
  // The briefing: its header, the scroll area with its arrows, the map thumbnail (placed at run time),
  // skip, accept and back.
  texts->records.push_back(
      rec("TEXT", {"WndMisBrief", "TxtMBBriefHeader", "NULL", "MenuText", "24", "24", "380", "90", "1024"}));
  // The scroll area below refers to these two buttons by name, and its track, from 118 to 402 at x
  // = 364 to 376, lies between them.
  button("WndMisBrief", "ArrowUp", "BtnMBUp", "0", 362, 100, "", "0", "cbMisUp");
  button("WndMisBrief", "ArrowDown", "BtnMBDown", "0", 362, 404, "", "0", "cbMisDown");
  // Scroll areas: window, name, up, down, font, thumb, text rectangle, track rectangle, jump.
  section(f, "SCROLL_AREAS")
      ->records.push_back(rec("SCROLL", {"WndMisBrief", "ScrollMB", "BtnMBUp", "BtnMBDown", "MenuText", "Thumb", "24",
                                         "100", "356", "420", "364", "118", "376", "402", "1"}));
  button("WndMisBrief", "Button", "BtnMisSkip", "0", 424, 340, "MB_SKIP", "640", "cbMBSkip");
  button("WndMisBrief", "Button", "BtnMisAccept", "0", 424, 384, "ACCEPT", "640", "cbMisAccept");
  button("WndMisBrief", "Button", "BtnMisBack", "0", 424, 428, "BACK", "640", "cbMisBack");
}

// Shrinks or enlarges each overview to the thumbnail's size by taking the nearest earlier source
// pixel, without blending.
std::vector<KVFW_ENTRY> content_MenuMissionPictures() {
  // The regions' overviews, 231 pixels square: the briefing's thumbnails.
  std::vector<KVFW_ENTRY> out;
  for (int32_t r = 0; r < 9; ++r) {
    int32_t size = 0;
    // The side of the square overview comes back in size, and the sampling below works from it, so
    // the overviews may change size without a change here.
    std::vector<uint8_t> rgb = tartw_PreviewRgb(r, &size);
    BMPW_PICTURE p;
    p.width = p.height = 231;
    p.rgb.resize(size_t(231) * 231 * 3);
    // Multiplying before dividing keeps the scale exact: with a side of 512, column 230 reads
    // source column 230 * 512 / 231 = 509. The result stays below the side, so the last row and
    // column remain inside the source.
    for (int32_t y = 0; y < 231; ++y)
      for (int32_t x = 0; x < 231; ++x)
        for (int32_t k = 0; k < 3; ++k)
          p.rgb[(size_t(y) * 231 + x) * 3 + k] = rgb[(size_t(y * size / 231) * size + x * size / 231) * 3 + k];
    out.push_back({"MNUSMAP" + std::to_string(r + 1) + ".BMP", bmpw_Build(p)});
  }
  return out;
}

// The file names must match those of the images BgMainMenu and BgLoading in content_DemoMenu.
std::vector<KVFW_ENTRY> content_MenuStartPictures() {
  BMPW_PICTURE main = art_Splash();
  BMPW_PICTURE loading = art_DuskSky();
  // Painted onto the sky in place, so it has to come before the picture is built into a file.
  art_DrawJet(&loading, 420, 170, 0.9, -10, 8);
  return {{"MNUMAIN.BMP", bmpw_Build(main)}, {"MNULOAD.BMP", bmpw_Build(loading)}};
}

// Builds the menu as records in memory: first the shared resources, then the screens that use
// them. The links are plain names: fonts name the RGBS colours, cursors name images, and buttons
// name a sound event.
MNUW_FILE content_DemoMenu() {
  MNUW_FILE f;
  // The RESOURCE record names the text table which content_AddMenuFiles compiles and adds under
  // the same name.
  f.sections.push_back({"STRINGS",
                        {rec("RESOURCE", {"VRXMENU.BIN"}), rec("STRING", {"TITLE", "Zephr Corvex"}),
                         rec("STRING", {"VERSION_LABEL", "Version"})}});
  // Images: name, file, flags, frames, x offset, y offset, load at once.
  f.sections.push_back({"IMAGES",
                        {rec("IMAGE", {"BgMain", "MNUBACK.PCX", "0", "1", "0", "0", "0"}),
                         rec("IMAGE", {"BgDialog", "MNUDLG.PCX", "0", "1", "0", "0", "0"}),
                         rec("IMAGE", {"Button", "MNUBTN.PCX", "0", "4", "0", "0", "0"}),
                         rec("IMAGE", {"ArrowUp", "MNUARRU.PCX", "0", "4", "0", "0", "0"}),
                         rec("IMAGE", {"ArrowDown", "MNUARRD.PCX", "0", "4", "0", "0", "0"}),
                         rec("IMAGE", {"Thumb", "MNUTHUMB.PCX", "0", "1", "0", "0", "0"}),
                         rec("IMAGE", {"Cursor1", "MNUCUR1.PCX", "0", "4", "0", "0", "1"}),
                         rec("IMAGE", {"Cursor2", "MNUCUR2.PCX", "0", "4", "0", "0", "1"}),
                         // The front end's start: the main menu's and the loading screen's pictures.
                         rec("IMAGE", {"BgMainMenu", "MNUMAIN.BMP", "0", "1", "0", "0", "0"}),
                         rec("IMAGE", {"BgLoading", "MNULOAD.BMP", "0", "1", "0", "0", "0"})}});
  // The menu bank and the sounds it preloads.
  f.sections.push_back({"SOUNDS",
                        {rec("PWF", {"ZPHMENU.PWF"}), rec("SOUND", {"MNU_CLICK"}), rec("SOUND", {"MNU_HOVER"}),
                         rec("SOUND", {"MNU_TRANS_IN"}), rec("SOUND", {"MNU_TRANS_OUT"})}});
  // Sound events: name, pitch, pan, volume, channel, flags, distance, (unused), class, event, variant, fourth.
  f.sections.push_back(
      {"SOUNDEVENTS",
       {rec("SOUNDEVENT", {"CLICK", "0", "0", "255", "-1", "0", "0", "0", "1", "1", "0", "0"}),
        rec("SOUNDEVENT", {"HOVER", "0", "0", "160", "-1", "0", "0", "0", "1", "2", "0", "0"}),
        rec("SOUNDEVENT", {"TRANSITION_IN", "0", "0", "255", "-1", "0", "0", "0", "1", "3", "0", "0"}),
        rec("SOUNDEVENT", {"TRANSITION_OUT", "0", "0", "255", "-1", "0", "0", "0", "1", "4", "0", "0"})}});
  // Red, green and blue from 0 to 255. Every colour has a darker partner for the edge, and the
  // fonts below take them in pairs: Ink for normal text, Hot for highlighted and Dim for disabled.
  f.sections.push_back({"RGBS",
                        {rec("RGB", {"Ink", "240", "244", "255"}), rec("RGB", {"InkEdge", "40", "48", "80"}),
                         rec("RGB", {"Hot", "255", "224", "128"}), rec("RGB", {"HotEdge", "80", "56", "16"}),
                         rec("RGB", {"Dim", "128", "128", "136"}), rec("RGB", {"DimEdge", "32", "32", "40"})}});
  // Fonts: name, sheet, then the normal, highlighted and disabled ramps.
  f.sections.push_back(
      {"FONTS",
       {rec("FONT", {"MenuText", "MNUF16.PCX", "Ink", "InkEdge", "Hot", "HotEdge", "Dim", "DimEdge"}),
        rec("FONT", {"MenuTitle", "MNUF22.PCX", "Ink", "InkEdge", "Hot", "HotEdge", "Dim", "DimEdge"})}});
  // Cursors: name, image, ticks per frame, hot spot.
  f.sections.push_back(
      {"CURSORS",
       {rec("CURSOR", {"Cursor1", "Cursor1", "3", "0", "0"}), rec("CURSOR", {"Cursor2", "Cursor2", "2", "0", "0"})}});
  // The start screens come first and create WINDOWS, BUTTONS and TEXT_AREAS, to which the mission
  // screens append. WndMain is therefore the first window in the file.
  content_MenuStartScreens(&f);
  content_MenuMissionScreens(&f);
  content_MenuOptionScreens(&f);
  return f;
}

// Appends the menu's files to the caller's list. On failure it returns false and does not take
// back entries already added, so the caller should drop the list.
bool content_AddMenuFiles(std::vector<KVFW_ENTRY>* entries, std::string* error) {
  std::string text;
  // Built before anything is added, so a menu that cannot be written leaves the list as it was.
  if (!mnuw_Build(content_DemoMenu(), &text, error)) return false;
  // The bytes are the text alone, with no zero at the end.
  entries->push_back({"zephr.mnu", std::vector<uint8_t>(text.begin(), text.end())});
  const char* source = content_TextSource("vrxmenu.txt");
  if (!source) {
    *error = "no text source vrxmenu.txt";
    return false;
  }
  BINW_TABLE table;
  std::vector<uint8_t> bytes;
  // Two steps, source to table and table to bytes; the second is skipped when the first fails,
  // which leaves the first error in place.
  if (!binw_Compile(source, &table, error) || !binw_Build(table, &bytes, error)) return false;
  entries->push_back({"VRXMENU.BIN", bytes});
  for (const MNUART_PICTURE& p : mnuart_Pictures()) entries->push_back({p.file, mnuart_Pcx(p)});
  // The returned list is a temporary that lives as long as the loop, so its entries can be moved
  // out and the picture bytes are not copied.
  for (KVFW_ENTRY& e : content_MenuStartPictures()) entries->push_back(std::move(e));
  for (KVFW_ENTRY& e : content_MenuMissionPictures()) entries->push_back(std::move(e));
  for (const FONTW_SPEC& spec : fontw_MenuSheets()) {
    FONTW_SHEET sheet;
    // A sheet that fails to render ends the work at once, with the menu, texts and pictures
    // already in the list. Each font starts from a fresh sheet, so nothing carries over from the
    // one before.
    if (!fontw_Render(spec, &sheet, error)) return false;
    entries->push_back({spec.sheet_name, fontw_PcxBytes(sheet)});
  }
  return true;
}
