// Stand-in: the ends of a capture-the-flag and a deathmatch round; the round rules replace it.
// The ends of a capture-the-flag and a deathmatch round.
#pragma once
#include <cstdint>

// The second capture-the-flag team's id.
extern int32_t ctf_TeamB;
// Ends the capture-the-flag round with the team as the winner.
void rules_CaptureFlagTeamWon(int32_t team);
// Ends the deathmatch round; the player is the one the round-over event names.
void rules_DeathmatchRoundOver(int32_t player);
