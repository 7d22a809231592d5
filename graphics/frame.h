// Frame services shared by the flight screens.
#pragma once

// Raises an external mission event (posted to the window thread by app_PostExternalEvent).
void frame_PostExternalEvent();
