// Stand-in: the frame services; frame composition (W2-05) and the session's mission events replace it.
// Frame services shared by the flight screens.
#pragma once

// Raises an external mission event (posted to the window thread by app_PostExternalEvent).
void frame_PostExternalEvent();
// Hands the end-of-sound notice to the frame services (installed at start-up).
void frame_InstallSoundEventHook();
