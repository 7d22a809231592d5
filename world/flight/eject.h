// Stand-in: the pilot's ejection; the ejection work replaces it (no seat leaves, the aircraft flies on).
#pragma once

struct DCB;

// Starts the ejection from the player's aircraft object.
void eject_Start(DCB* aircraft);
