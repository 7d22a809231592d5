// The sky's pictures: the cloud deck texture and the hardware star sprite.
#pragma once
#include <cstdint>
#include <vector>

// 256 x 256 cloud intensities 0 to 15 that tile without seams, with clear gaps (fixed seed).
std::vector<uint8_t> skyw_CloudTexels();
// "sky10.pcx" and "star.pcx" as 8-bit PCX files.
std::vector<uint8_t> skyw_CloudPcx();
std::vector<uint8_t> skyw_StarPcx();
