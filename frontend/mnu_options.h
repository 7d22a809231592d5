// The options screen (WndOption): four pages of settings, the 3-D card dialog and the two input
// remapping pages.
#pragma once
#include <cstdint>

struct _SCREEN_DESC;
struct _INMAP_ACTION;

extern const _SCREEN_DESC mnu_OptionScreen;
void mnu_OptionEnter();
int32_t mnu_OptionUpdate();
void mnu_OptionDraw();
void mnu_OptionRedraw();
void mnu_OptionLeave();

// The current page, 1 to 6 (5 the keyboard, 6 the joystick).
int32_t mnu_OptionPage();
// The page step: -1, 0 or +1, at most once a frame (the redraw clears the guard).
void mnu_OptionPageStep(int32_t step);
bool mnu_OptionPageGuard();
void mnu_OptionPageGuardSet();
// An option change: below 255 a flip, from 255 a left step, from 65535 a right step of the index.
void mnu_OptionToggle(intptr_t argument);
// Every option text from its settings word.
void mnu_OptionTextsShow();
// 1 while the 3-D card dialog or the remapping question shows.
int32_t mnu_OptionDialogOpen();
void mnu_OptionDialogOpenSet(int32_t open);
// Set when the remapping pages changed a binding: the page step and the leave write the input map.
void mnu_OptionBindingsChanged();

// The sliders 1 to 6 over the track from x 338 to x 556.
constexpr int32_t MNU_OPT_TRACK_LEFT = 338;
constexpr int32_t MNU_OPT_TRACK_RIGHT = 556;
// A slider's value for a thumb's left edge, and the left edge for a value (thumb_width the thumb's).
int32_t mnu_OptionSliderValue(int32_t slider, int32_t thumb_x, int32_t thumb_width);
int32_t mnu_OptionSliderX(int32_t slider, int32_t value, int32_t thumb_width);
// The thumb's left edge on the screen, and a drag of the thumb to a pointer x.
int32_t mnu_OptionThumbX(int32_t slider);
void mnu_OptionSliderDragTo(int32_t slider, int32_t pointer_x);

// The 3-D card dialog's facts and its five lines of up to 159 characters.
struct _MNU_3D_FACTS {
  int32_t load_result;  // 0 working, -8 no driver, others an error
  int32_t sli;
  int32_t hardware_3d;
  int32_t fits[3];        // 640, 800, 1024 without a depth buffer: 1 when the mode fits
  int32_t fits_depth[3];  // the same with a depth buffer
};
constexpr int32_t MNU_3D_LINE = 160;
void mnu_Option3DLines(const _MNU_3D_FACTS& facts, char lines[5][MNU_3D_LINE]);
void mnu_Option3DDialogOpen();
void mnu_Option3DDialogClose();

// The remapping pages: the page's device (kind 1 keyboard, 3 joystick, and its type), the listed action
// count, the scroll index, the capture and its held modifiers.
void mnu_RemapPageBuild();
void mnu_RemapEnd();
void mnu_RemapScrollButtons();
void mnu_RemapRegionsAdd();
void mnu_RemapRegionsRemove();
void mnu_RemapRegionEnable(bool enabled);
void mnu_RemapKeyWatch(uint32_t vk, int32_t down);
void mnu_RemapJoyWatch(int32_t input, int32_t down);
int32_t mnu_RemapCount();
int32_t mnu_RemapScrollIndex();
bool mnu_RemapCapturing();
void mnu_RemapScroll(int32_t step);
// True when the action's first binding on the page's device clashes with another action's.
bool mnu_RemapBindingConflicts(const _INMAP_ACTION* action);
// The row texts A (the action) and B (its binding), rows 1 to 12.
const char* mnu_RemapRowText(int32_t row, bool binding);
