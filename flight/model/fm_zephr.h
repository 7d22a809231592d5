// The flight-parameter block of the ZEPHR class.
#pragma once
#include "flight/model/fm_params.h"

extern const _FM_PARAMS fm_ZephrParams;
// The 16.16 word of the older fixed-point model that the AI's flight code reads (0.58).
constexpr int32_t fm_AiFlightTableWord = 0x94b0;
