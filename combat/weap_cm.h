// Stand-in: the countermeasure lists (chaff and flares in the air); the countermeasure work replaces it.
#pragma once

// Empties the lists of countermeasures in the air (flight set-up, mission start and round restart).
void weap_ResetCountermeasures();
