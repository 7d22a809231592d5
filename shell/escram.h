// The text scrambler: a letter shift driven by a generator seeded from a key phrase.
#pragma once
#include <cstdint>

// Room for a stored text handed to escram_MatchTransformed, its terminator included.
constexpr int32_t ESCRAM_WORK_SIZE = 512;

// The generator seed for a phrase (a fixed seed for none).
uint32_t escram_SeedFromPhrase(const char* phrase);
// One step over one character: a letter advances the generator and is shifted down in its
// alphabet, keeping its case; every other byte passes and leaves the generator alone.
void escram_TransformLetter(char* character);
// Transforms count bytes in place (nothing for a null buffer or a count below 1).
void escram_TransformBuffer(char* buffer, int32_t count, const char* phrase);
// Transforms a NUL-terminated text in place (nothing for null).
void escram_TransformString(char* text, const char* phrase);
// The inverse of escram_TransformString: prepares the stored form of a plain text.
void escram_ScrambleString(char* text, const char* phrase);
// 1 when typed equals the transformed stored text, ignoring letter case; else 0, also for a
// stored text that does not fit the work buffer.
int32_t escram_MatchTransformed(const char* typed, const char* stored, const char* phrase);
