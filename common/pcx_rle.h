// The PCX run-length code that the game's pictures and the lobby browser's images both decode.
#pragma once
#include <cstdint>

// Decodes run-length data until count output bytes are written; a run that would pass
// count is cut there. Answers the source bytes used, or -1 when the source (source_size
// bytes) ends first.
int32_t img_DecodePcxRle(const uint8_t* source, int32_t source_size, uint8_t* destination, int32_t count);
