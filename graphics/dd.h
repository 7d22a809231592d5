// The video back end: surfaces, palette and present.
#pragma once

// True when the mode last applied is windowed.
bool dd_IsWindowed();
