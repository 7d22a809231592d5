// Stand-in: the automatic decoy release against a missile closing on the player's aircraft; the weapons work
// replaces it.
#pragma once

struct DCB;

// The aircraft's think reports the nearest missile after it within the decoy range, every tick while there is one;
// the release of flares or chaff against it (by the missile's seeker) is the weapons' own. Nothing is released yet.
void weap_AutoDecoys(DCB* threat);
