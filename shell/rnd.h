// The program's random generators: a 16-bit one and two rotate-add ones, reseeded only at a start.
#pragma once
#include <cstdint>

// Next value 0 to 65535 of the 16-bit generator (state 0 at program start).
int32_t rnd_Next();
// From min to max inclusive; min, without advancing, when max <= min.
int32_t rnd_Range(int32_t min, int32_t max);
// Next 32-bit value of the first rotate-add generator (state 0x2B0749C1 at program start).
uint32_t rnd_RotateNext();
// Next 32-bit value of the second, independent one (the star field's).
uint32_t rnd_RotateNextAlt();
// All three at their program-start states: a start in a process that ran the game before draws the
// sequences of a new one.
void rnd_ResetSeeds();
