// The demo menu's options screen: its frame, the four option pages, the remapping page, the question
// box and the 3-D card dialog.
#include <string>

#include "tools/content_menu.h"

namespace {

// The fields are written by position, so a caller must give them in the order the record's kind
// expects.
MNUW_RECORD rec(const char* key, std::vector<std::string> fields) { return {key, std::move(fields), false}; }

// Returns the first section of that name, or appends an empty one. The pointer leads into f
// itself, so records pushed through it join those already there.
MNUW_SECTION* section(MNUW_FILE* f, const char* name) {
  for (MNUW_SECTION& s : f->sections)
    if (s.name == name) return &s;
  f->sections.push_back({name, {}});
  return &f->sections.back();
}

// The page and option arrows step once a click, however long it is held.
constexpr const char* kNoRepeat = "4096";

std::string n(int32_t v) { return std::to_string(v); }

// An option row: its page, panel number, label, text area, arrows and the arrows' routines.
struct OptionRow {
  // The page picks the window "WndOptionPage<n>". The panel number goes into the names of the
  // label and the panel and, through row_y, sets the height.
  int32_t page, panel;
  const char* label;
  // The name of the text area that shows the value, not the text itself; the area is written with
  // "NULL" as its string.
  const char* text;
  const char* left;
  const char* right;
  // Many rows give both arrows the same routine; those with separate ones end them in L and R.
  const char* left_routine;
  const char* right_routine;
};
// Panel numbers have gaps: page 2 has just 3 and 5, and page 3 has no 7. The order here doesn't
// place the rows, row_y does, so a new row on page 2 or 3 needs a look at its special cases.
constexpr OptionRow kRows[] = {
    {1, 1, "OPT_L_SCREEN_SIZE", "TxtOptScreenSize", "BtnOptLeft", "BtnOptRight", "cbOptScreenTog", "cbOptScreenTog"},
    {1, 2, "OPT_L_RESOLUTION", "TxtOptScreenRes", "BtnOpt2Left", "BtnOpt2Right", "cbOptGameResTogL",
     "cbOptGameResTogR"},
    {1, 3, "OPT_L_3D", "TxtOptScreen3D", "BtnOpt3Left", "BtnOpt3Right", "cbOpt3DTog", "cbOpt3DTog"},
    {1, 4, "OPT_L_MENUS_WINDOWED", "TxtOptMenusWindowed", "BtnOpt4Left", "BtnOpt4Right", "cbOptForceTog",
     "cbOptForceTog"},
    {2, 3, "OPT_L_MUSIC", "TxtOptMusic", "BtnOpt21Left", "BtnOpt21Right", "cbOptMusicTog", "cbOptMusicTog"},
    {2, 5, "OPT_L_DIALOGUE", "TxtOptDlg", "BtnOpt25Left", "BtnOpt25Right", "cbOptDlgTog", "cbOptDlgTog"},
    {3, 1, "OPT_L_JOYSTICK", "TxtOptJoy", "BtnOpt31Left", "BtnOpt31Right", "cbOptJoyTog", "cbOptJoyTog"},
    {3, 2, "OPT_L_JOY_TYPE", "TxtOptJoyType", "BtnOpt32Left", "BtnOpt32Right", "cbOptJoyTypeTogL", "cbOptJoyTypeTogR"},
    {3, 3, "OPT_L_TRIGGER", "TxtOptTrig", "BtnOpt33Left", "BtnOpt33Right", "cbOptTrigTog", "cbOptTrigTog"},
    {3, 4, "OPT_L_THROTTLE", "TxtOptThrottle", "BtnOpt34Left", "BtnOpt34Right", "cbOptThrotTogL", "cbOptThrotTogR"},
    {3, 5, "OPT_L_RUDDER", "TxtOptRudder", "BtnOpt35Left", "BtnOpt35Right", "cbOptRudderTog", "cbOptRudderTog"},
    {3, 6, "OPT_L_STEERING", "TxtOptSteer", "BtnOpt36Left", "BtnOpt36Right", "cbOptSteerTog", "cbOptSteerTog"},
    {3, 8, "OPT_L_MEMORY", "TxtOptMem", "BtnOpt38Left", "BtnOpt38Right", "cbOptMemoryTogL", "cbOptMemoryTogR"},
    {4, 1, "OPT_L_BLACKOUTS", "TxtOptBO", "BtnOpt41Left", "BtnOpt41Right", "cbOptBOTog", "cbOptBOTog"},
    {4, 2, "OPT_L_SHOOTING", "TxtOptShoot", "BtnOpt42Left", "BtnOpt42Right", "cbOptShootTog", "cbOptShootTog"},
    {4, 3, "OPT_L_GEAR", "TxtOptGear", "BtnOpt43Left", "BtnOpt43Right", "cbOptGearTog", "cbOptGearTog"},
    {4, 4, "OPT_L_BALANCE", "TxtOptBalance", "BtnOpt44Left", "BtnOpt44Right", "cbOptUbalTog", "cbOptUbalTog"},
    {4, 5, "OPT_L_FLAMEOUTS", "TxtOptFlame", "BtnOpt45Left", "BtnOpt45Right", "cbOptFlameTog", "cbOptFlameTog"},
    {4, 6, "OPT_L_FLAT", "TxtOptFlat", "BtnOpt46Left", "BtnOpt46Right", "cbOptFlatTog", "cbOptFlatTog"},
    {4, 7, "OPT_L_COCKPIT", "TxtOptCock", "BtnOpt47Left", "BtnOpt47Right", "cbOptCockTog", "cbOptCockTog"},
    {4, 8, "OPT_L_EASY", "TxtOptEasy", "BtnOpt48Left", "BtnOpt48Right", "cbOptEasyTog", "cbOptEasyTog"},
};

// The rows' y: page 2 sets its toggles below the sliders, page 3 keeps the texture slider below its rows.
int32_t row_y(int32_t page, int32_t panel) {
  // A panel other than 3 lands at 334, which here means panel 5. The lowest slider of the page
  // starts at 251 and its label ends at 273, clear of the toggle at 300.
  if (page == 2) return panel == 3 ? 300 : 334;
  // Panel 8 takes the place the absent 7 would have: 92 + 26 * 6 = 248. Its text ends at 270,
  // above the texture slider at 284.
  if (page == 3) return 92 + 26 * (panel == 8 ? 6 : panel - 1);
  // Pages 1 and 4 step 34 a row, from 96 for panel 1 to 334 for panel 8.
  return 96 + 34 * (panel - 1);
}

// The sliders: image area, page, top, label, minus and plus routines.
struct SliderRow {
  // The thumb's area, from which the slider's other names are cut by position. It must keep the
  // form "WndOptPage2Slider1": ten letters, a one-digit page, and a one-digit number at the end.
  const char* area;
  int32_t page, top;
  const char* label;
  const char* minus;
  const char* plus;
};
// The tops set the order on the screen, not the rows or the slider numbers: page 2 runs music 115,
// effects 149, cues 183, weapons 217, dialogue 251.
constexpr SliderRow kSliders[] = {
    {"WndOptPage2Slider1", 2, 149, "OPT_L_SFX", "cbOptSFXMinus", "cbOptSFXAdd"},
    {"WndOptPage2Slider2", 2, 115, "OPT_L_MUSIC_VOLUME", "cbOptMusMinus", "cbOptMusAdd"},
    {"WndOptPage3Slider1", 3, 284, "OPT_L_TEXTURE", "cbOptTxtrMinus", "cbOptTxtrAdd"},
    {"WndOptPage2Slider3", 2, 251, "OPT_L_DIALOGUE_VOLUME", "cbOptDlgMinus", "cbOptDlgAdd"},
    {"WndOptPage2Slider5", 2, 217, "OPT_L_WEAPON_VOLUME", "cbOptWeapVolMinus", "cbOptWeapVolAdd"},
    {"WndOptPage2Slider6", 2, 183, "OPT_L_CUE_VOLUME", "cbOptCuesVolMinus", "cbOptCuesVolAdd"},
};

}  // namespace

// Adds to whatever f already holds and doesn't look for duplicates, so a second call would repeat
// each record. Pictures such as "Button", "Thumb", "ArrowUp" and "BgMain" are used but not added
// here, so the finished file needs them from its other records.
void content_MenuOptionScreens(MNUW_FILE* f) {
  MNUW_SECTION* images = section(f, "IMAGES");
  // The first pair is spelled out to fix the element type of the list; the plain braces after it
  // are converted to that type.
  for (auto [name, file] : {std::pair{"ArrowLeft", "MNUARRL.PCX"},
                            {"ArrowRight", "MNUARRR.PCX"},
                            {"ButtonSmall", "MNUBTNS.PCX"},
                            {"ButtonRemap", "MNUREMAP.PCX"}})
    images->records.push_back(rec("IMAGE", {name, file, "0", "4", "0", "0", "0"}));
  for (auto [name, file] : {std::pair{"OptPanel", "MNUOPTP.PCX"},
                            {"OptTrack", "MNUTRACK.PCX"},
                            {"OptVBar", "MNUVBAR.PCX"},
                            {"BgDialog3D", "MNUDLG3D.PCX"}})
    images->records.push_back(rec("IMAGE", {name, file, "0", "1", "0", "0", "0"}));

  // Windows: the frame, the pages over it, the question box and the 3-D card dialog above them.
  MNUW_SECTION* windows = section(f, "WINDOWS");
  // The number after the name is the window's layer: 0 for the frame, 1 for the pages, 2 for the
  // two dialogs.
  windows->records.push_back(rec("WND", {"WndOption", "0", "0", "0", "BgMain", "MenuText"}));
  for (int32_t p = 1; p <= 4; ++p)
    windows->records.push_back(rec("WND", {"WndOptionPage" + n(p), "1", "0", "0", "NULL", "MenuText"}));
  windows->records.push_back(rec("WND", {"WndOptionRemap", "1", "0", "0", "NULL", "MenuText"}));
  // The controls of both dialogs are laid out from the dialog's own corner, not the screen's: here
  // they run from x 16 to 304 while the window stands at 160.
  windows->records.push_back(rec("WND", {"WndDlg", "2", "160", "160", "BgDialog", "MenuText"}));
  windows->records.push_back(rec("WND", {"Wnd3DDlg", "2", "80", "120", "BgDialog3D", "MenuText"}));

  MNUW_SECTION* buttons = section(f, "BUTTONS");
  auto button = [&](const std::string& window, const char* image, const std::string& name, int32_t x, int32_t y,
                    const char* label, const char* flags, const char* routine) {
    // An empty label, as the arrows have, gets "NULL" for its font, while "BACK" gets "MenuText".
    // The label's first character is read, so it must not be a null pointer.
    buttons->records.push_back(
        rec("BUTTON", {window, image, name, "0", n(x), n(y), label, label[0] ? "MenuText" : "NULL", flags, routine,
                       "cbInHover", "cbOutHover", "CLICK"}));
  };
  MNUW_SECTION* texts = section(f, "TEXT_AREAS");
  // The four numbers are edges, not a size: a label from 40 to 300 is 260 wide. A string of "NULL"
  // is the word itself, not a null pointer.
  auto text = [&](const std::string& window, const std::string& name, const char* string, int32_t l, int32_t t,
                  int32_t r, int32_t b, const char* flags) {
    texts->records.push_back(rec("TEXT", {window, name, string, "MenuText", n(l), n(t), n(r), n(b), flags}));
  };
  MNUW_SECTION* areas = section(f, "IMAGE_AREAS");
  auto area = [&](const std::string& window, const std::string& name, const char* image, int32_t x, int32_t y) {
    areas->records.push_back(rec("IMAGE_AREA", {window, name, image, n(x), n(y), "0", "0", "0"}));
  };

  // The frame: the page title between its arrows, the way back.
  text("WndOption", "TxtOptPage", "OPT_PAGE1_TITLE", 64, 32, 576, 64, "512");
  button("WndOption", "ArrowLeft", "BtnOptPageLeft", 36, 40, "", kNoRepeat, "cbOptPageTogL");
  button("WndOption", "ArrowRight", "BtnOptPageRight", 588, 40, "", kNoRepeat, "cbOptPageTogR");
  button("WndOption", "Button", "BtnOptBack", 424, 428, "BACK", "640", "cbOptAccept");

  // The option rows: a label, the left arrow, the panel with the value's text, the right arrow.
  for (const OptionRow& r : kRows) {
    const std::string window = "WndOptionPage" + n(r.page);
    const int32_t y = row_y(r.page, r.panel);
    // Page and panel digits run together, which stays unique as long as both have one digit: page
    // 3, panel 8 gives "38".
    const std::string id = n(r.page) + n(r.panel);
    text(window, "TxtOptLabel" + id, r.label, 40, y, 300, y + 22, "0");
    // The arrows stand on either side of the panel, which starts at 330, and 3 below the row's
    // top. For page 3, panel 8 the row is at 248 and its arrows at 251.
    button(window, "ArrowLeft", r.left, 310, y + 3, "", kNoRepeat, r.left_routine);
    area(window, "WndOptPage" + n(r.page) + "Panel" + n(r.panel), "OptPanel", 330, y);
    text(window, r.text, "NULL", 330, y, 560, y + 22, "512");
    button(window, "ArrowRight", r.right, 566, y + 3, "", kNoRepeat, r.right_routine);
  }
  // The sliders: a label, the minus arrow, the track and its thumb, the plus arrow.
  for (const SliderRow& s : kSliders) {
    const std::string window = "WndOptionPage" + n(s.page);
    const std::string name = s.area;
    // Drops the ten letters of "WndOptPage", so "WndOptPage2Slider1" leaves "2Slider1", and the
    // label becomes "TxtOptLabel2Slider1".
    text(window, "TxtOptLabel" + name.substr(10), s.label, 40, s.top, 300, s.top + 22, "0");
    // The flags are "0" and not kNoRepeat, so a slider's arrows aren't held to one step a click as
    // the option arrows are.
    button(window, "ArrowLeft", "BtnOpt" + name.substr(10) + "Minus", 318, s.top + 3, "", "0", s.minus);
    // The last character alone is the slider's number: "WndOptPage2Slider1" gives the track
    // "WndOptPage2Track1".
    area(window, "WndOptPage" + n(s.page) + "Track" + name.substr(name.size() - 1), "OptTrack", 338, s.top);
    // The thumb starts at the track's own corner, its left end.
    area(window, name, "Thumb", 338, s.top);
    button(window, "ArrowRight", "BtnOpt" + name.substr(10) + "Plus", 560, s.top + 3, "", "0", s.plus);
  }
  // Belongs to page 1 and not the frame, but shares the height 428 with the frame's Back button.
  button("WndOptionPage1", "Button", "BtnOptVidQuestion", 40, 428, "OPT_3D_QUESTION", "640", "cbOptVidQuestion");

  // The remapping page: twelve rows in the outline, the scroll bar at its left, the status line, the
  // buttons at its right.
  for (int32_t r = 1; r <= 12; ++r) {
    // Row 1 is at 96 and row 12 at 316, so the last text ends at 335, above the status line at
    // 352.
    const int32_t y = 96 + 20 * (r - 1);
    // Names and routines count from 1, "cbOptRemap1" to "cbOptRemap12". The joined string lives
    // until the call ends, by when button() has copied it into the record.
    button("WndOptionRemap", "ButtonRemap", "BtnOpt5Item" + n(r), 68, y, "", "0", ("cbOptRemap" + n(r)).c_str());
    // Two texts lie over the row's button, A from 76 to 290 and B from 292 to 472, so both columns
    // belong to one click target.
    text("WndOptionRemap", "TxtRemapItem" + n(r) + "A", "NULL", 76, y + 1, 290, y + 19, "0");
    text("WndOptionRemap", "TxtRemapItem" + n(r) + "B", "NULL", 292, y + 1, 472, y + 19, "0");
  }
  button("WndOptionRemap", "ArrowUp", "BtnOpt5Up", 37, 100, "", "0", "cbOptRemapPageUp");
  button("WndOptionRemap", "ArrowDown", "BtnOpt5Down", 37, 318, "", "0", "cbOptRemapPageDown");
  area("WndOptionRemap", "WndOptPage5Track", "OptVBar", 39, 125);
  // The thumb begins at the top of the track, between the arrows at 100 and 318.
  area("WndOptionRemap", "WndOptPage5Slider", "Thumb", 39, 125);
  text("WndOptionRemap", "TxtOptP5Status", "OPT_INPUT_OFF", 63, 352, 480, 376, "512");
  button("WndOptionRemap", "ButtonSmall", "BtnOpt5DefaultItem", 492, 96, "OPT_DEFAULT", "640", "cbOptDefault1");
  button("WndOptionRemap", "ButtonSmall", "BtnOpt5DeleteItem", 492, 132, "OPT_DELETE", "640", "cbOptDelete1");
  button("WndOptionRemap", "ButtonSmall", "BtnOpt5Revert", 492, 168, "OPT_REVERT", "640", "cbOptRevert");
  button("WndOptionRemap", "ButtonSmall", "BtnOpt5DefaultAll", 492, 204, "OPT_DEFAULT_ALL", "640", "cbOptDefaultAll");

  // The question box.
  text("WndDlg", "TxtDlgText", "NULL", 16, 40, 304, 112, "1024");
  button("WndDlg", "ButtonSmall", "BtnDlgOk", 16, 120, "OK", "640", "cbOptOk");
  button("WndDlg", "ButtonSmall", "BtnDlgCancel", 168, 120, "CANCEL", "640", "cbOptCancel");

  // The 3-D card dialog: the heading, five lines, OK.
  text("Wnd3DDlg", "Txt3DDlgTitle", "OPT_3D_TITLE", 16, 10, 464, 30, "512");
  text("Wnd3DDlg", "Txt3DDlgLine1", "NULL", 20, 44, 460, 64, "0");
  text("Wnd3DDlg", "Txt3DDlgLine2", "NULL", 20, 68, 460, 88, "0");
  text("Wnd3DDlg", "Txt3DDlgLine3a", "OPT_3D_AVAILRES", 20, 100, 460, 120, "0");
  text("Wnd3DDlg", "Txt3DDlgLine3", "NULL", 40, 124, 460, 144, "0");
  text("Wnd3DDlg", "Txt3DDlgLine4", "NULL", 40, 148, 460, 168, "0");
  text("Wnd3DDlg", "Txt3DDlgLine5", "NULL", 40, 172, 460, 192, "0");
  button("Wnd3DDlg", "ButtonSmall", "Btn3DDlgOk", 172, 202, "OK", "640", "cbOptVidOK");
}
