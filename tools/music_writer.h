// The music writers of the content builder: the streamed music bank (".sbf": a table of entries,
// each a run of chunks with an 8-byte head over interleaved unsigned 8-bit stereo at 22050 Hz)
// and an assembler from a readable source to the "SCR0" music program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One piece of the bank: stereo frames (left, right) as signed values of full scale -1..1.
struct MUSW_ENTRY {
  std::vector<float> left, right;
  uint32_t chunk_size = 4000;  // bytes of a chunk, its head included
  uint8_t left_shift = 0, right_shift = 0;
};

// The bank file's bytes: 16 unread bytes, the table offset and entry count, the 32-byte entries,
// then each entry's chunks (the last chunk padded with silence to the chunk size).
std::vector<uint8_t> musw_BuildBank(const std::vector<MUSW_ENTRY>& entries);

// Assembles the program source. Lines (';' starts a comment):
//   module NAME               a new module; then, in any order before its code:
//   globals N / locals N      bytes of variables
//   argarea N                 byte offset of the argument area in the locals
//   start N                   the start state
//   const V                   a constant word (numbered in order)
//   state                     the next state begins here (numbered in order)
//   label NAME                a jump or call target
//   OPCODE [OPERANDS]         nop push pushw gload lload gaddr laddr caddr gstore lstore gcopy
//                             lcopy track clear add sub mul div mod and or band bor bxor neg
//                             not shl shr lnot eq ne ge le gt lt ginc gdec linc ldec jmp jz jnz
//                             native call args ret yield goto play restart, and "byte V" for a
//                             raw byte; natives by number or as value, random, volume, fade
// Answers the program's bytes, or an empty vector with the line's fault in error.
std::vector<uint8_t> musw_Assemble(const std::string& source, std::string* error);
