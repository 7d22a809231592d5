// Game packets on the wire: one bounded reader and writer (little-endian, unaligned) and the record walk.
#pragma once
#include <cstdint>

// Reads numbers field by field from a block of known length. A read past the end answers 0
// and marks the reader short; it never touches a byte outside the block.
struct _WIRE_READER {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;
  int32_t short_read;  // 1 once a read ran past the end
};

void wire_ReaderInit(_WIRE_READER* reader, const void* data, uint32_t size);
uint8_t wire_ReadU8(_WIRE_READER* reader);
uint16_t wire_ReadU16(_WIRE_READER* reader);
uint32_t wire_ReadU32(_WIRE_READER* reader);
int16_t wire_ReadI16(_WIRE_READER* reader);
int32_t wire_ReadI32(_WIRE_READER* reader);
// Copies count bytes (zeros past the end).
void wire_ReadBytes(_WIRE_READER* reader, void* destination, uint32_t count);
// Moves the position by count bytes (to the end at most).
void wire_Skip(_WIRE_READER* reader, uint32_t count);
// Bytes left after the position.
uint32_t wire_Left(const _WIRE_READER* reader);

// Writes numbers field by field into a buffer of known capacity. A write that does not fit
// writes nothing and marks the writer full; the position stays where it was.
struct _WIRE_WRITER {
  uint8_t* data;
  uint32_t capacity;
  uint32_t at;
  int32_t full;  // 1 once a write did not fit
};

void wire_WriterInit(_WIRE_WRITER* writer, void* data, uint32_t capacity);
void wire_PutU8(_WIRE_WRITER* writer, uint8_t value);
void wire_PutU16(_WIRE_WRITER* writer, uint16_t value);
void wire_PutU32(_WIRE_WRITER* writer, uint32_t value);
void wire_PutI16(_WIRE_WRITER* writer, int16_t value);
void wire_PutI32(_WIRE_WRITER* writer, int32_t value);
void wire_PutBytes(_WIRE_WRITER* writer, const void* source, uint32_t count);
// Count zero bytes; wire_PutGap moves on without writing (reserved bytes the layout leaves unwritten).
void wire_PutZeros(_WIRE_WRITER* writer, uint32_t count);
void wire_PutGap(_WIRE_WRITER* writer, uint32_t count);
// Bytes still free.
uint32_t wire_Room(const _WIRE_WRITER* writer);
// Writes a 16-bit value at an earlier offset (a size word filled in at the end); nothing past the position.
void wire_PatchU16(_WIRE_WRITER* writer, uint32_t offset, uint16_t value);

// One record of a packet: its header and a reader over exactly its msg_size bytes.
struct _MSG_RECORD {
  uint16_t type;
  uint16_t size;
  uint32_t offset;  // from the start of the packet
  _WIRE_READER body;
};

// Walks a received packet record by record.
struct _MSG_WALK {
  const uint8_t* packet;
  uint32_t length;
  uint32_t at;
  int32_t ended;  // 1 after the end mark or a record that ended the walk
  int32_t bad;    // 1 when the walk ended at a bad record rather than at the end mark
};

void wire_WalkInit(_MSG_WALK* walk, const void* packet, uint32_t length);
// The next record, or false when the walk ends: at the end mark (type 0xffff), at a header
// that does not fit, at a size below 4, at a record that runs past the packet or one shorter
// than its type's layout (netmsg_LayoutSize). What the caller applied before stays applied.
bool wire_NextRecord(_MSG_WALK* walk, _MSG_RECORD* record);
