// Stand-in: the sky's shared words; the sky renderer (W2-02) replaces it.
// Sky state shared with the frame.
#pragma once
#include <cstdint>

// The cloud deck altitude in feet (start-up sets 2000).
extern int32_t sky_CloudDeck;
