// Stand-in: the frame composition's entry as the client's draw calls it; the frame composition work replaces it.
#pragma once

// Composes and presents one frame of the flight.
void frame_Render();
