// The screen services around a flight's 3-D picture: screen shake, frame rate, screenshots,
// the windowed toggle, blackout and redout, the glare palette, fills, time compression, the
// end of a frame, the rasteriser family and the sound-end events.
#pragma once
#include <cstdint>

// The frame's shared words that frame composition and the view slots write and these
// services read: frames composed since the flight started, and the current entry's view
// flags (0x100: the cockpit layer is drawn).
extern uint32_t frame_Counter;
extern uint32_t view_Flags;

// The screen shake of one frame: x and y in 1/128 pixel, then x and y in pixels.
struct _FRAME_SHAKE {
  int32_t x_sub, y_sub;
  int32_t x, y;
};
extern _FRAME_SHAKE frame_ShakeOffset;
// The shake amplitude the flight model sets for each shaken frame (0 = none).
extern float frame_ShakeAmplitude;
void frame_ApplyScreenShake();
void frame_RemoveScreenShake();

// The last measured frame rate in frames per second, 16.16.
extern int32_t frame_Rate;
int32_t frame_MeasureFrameRate();
// Back to the program's start: counting not started.
void frame_ResetFrameRate();

// Deferred frame command 3: saves the screen and shows "Saved '<name>'".
void frame_SaveScreenshot();
// The screenshots saved in this run.
int32_t frame_ScreenshotCount();
void frame_ToggleWindowed();
void frame_UseMmxRasteriser();
void frame_UsePlainRasteriser();

// Blackout mode (0 none, 1 blackout, other redout) and intensity (0 to 0xFFF).
extern int32_t frame_BlackoutMode;
extern int32_t frame_BlackoutIntensity;
void frame_DrawBlackoutSw();
void frame_DrawBlackoutHw();

// The glare: the sky module tints the working palette and sets the request.
extern int32_t frame_GlareRequest;
extern uint8_t frame_WorkingPalette[768];
extern uint8_t frame_NormalPalette[768];
void frame_ResetWorkingPalette();
void frame_UpdateGlarePalette();

// Fills height x pitch bytes of the display's render target with value, 32 bits at a time.
void frame_FillScreen(uint32_t value);
// Zeroes the rows above the clip window's top (and that row) and the two bottom rows.
void frame_ClearScreenEdges();

// Time compression (frame_TimeCompression in shell/app.h): only in a single-player mission
// run in this process, with the game's message.
void frame_SetTimeCompression(int32_t factor);
void frame_SetTimeCompressionC(int32_t factor);
void frame_CancelTimeCompression();

// The last step of every frame: the cockpit cursor, then the flip.
void frame_EndFrame();

// Sound-end events: the sink is the end routine of the game's sound banks (mixer thread).
void frame_InstallSoundEventHook();
void frame_SoundEventSink(uint32_t value, const void* sample);
// The code that the window thread's callback leaves for frame_PostExternalEvent.
extern int32_t frame_ExternalEventCode;
// On the window thread: the mission event {5, the external event code, 0, 0}.
void frame_PostExternalEvent();
