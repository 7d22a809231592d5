// Little-endian words of the file formats, read from and written to unaligned bytes.
#pragma once
#include <cstdint>

// Builds 16- and 32-bit words from single bytes, lowest byte first, so neither the alignment of
// the pointer nor the byte order of the machine matters. The signed readers take the same bits
// from the unsigned ones: FF FF reads as 65535 or as -1.
inline uint16_t bytes_U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t bytes_U32(const uint8_t* p) {
  // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80
  // or more would overflow the sign.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline int16_t bytes_S16(const uint8_t* p) { return static_cast<int16_t>(bytes_U16(p)); }
inline int32_t bytes_S32(const uint8_t* p) { return static_cast<int32_t>(bytes_U32(p)); }

inline void bytes_PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void bytes_PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
