// Stand-in: the ends of a capture-the-flag and a deathmatch round; no round ends.
#include "session/rules/rules_rounds.h"

int32_t ctf_TeamB = 1;
void rules_CaptureFlagTeamWon(int32_t) {}
void rules_DeathmatchRoundOver(int32_t) {}
