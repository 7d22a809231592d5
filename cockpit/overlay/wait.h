// The wait texts shown while a level is being loaded, and the wait screen of a level change.
#pragma once

struct _FONT;

// The wait texts in the font, white on black: game text 422 centred 80 pixels above the screen's bottom and, while
// the hardware renderer draws, 428 (429 on a scan-line-interleaved board) 40 pixels above it. Nothing without a
// drawable display or the game texts. The caller holds the display's lock.
void ovl_WaitTextDraw(const _FONT* font);
// Locks the display, draws the wait texts in the large font, unlocks and presents the frame.
void ovl_WaitScreenShow();
