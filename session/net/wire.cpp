// Game packets on the wire: the bounded reader and writer and the record walk.
#include "session/net/wire.h"

#include <cstring>

#include "session/net/msgtypes.h"
#include "shell/bytes.h"

void wire_ReaderInit(_WIRE_READER* reader, const void* data, uint32_t size) {
  *reader = {static_cast<const uint8_t*>(data), data ? size : 0, 0, 0};
}

namespace {

// The bytes of a read of n at the position, or null (and the reader short) when they are not all there.
const uint8_t* take(_WIRE_READER* reader, uint32_t n) {
  if (reader->size - reader->at < n) {
    reader->at = reader->size;
    reader->short_read = 1;
    return nullptr;
  }
  const uint8_t* p = reader->data + reader->at;
  reader->at += n;
  return p;
}

// The place for a write of n at the position, or null (and the writer full) when it does not fit.
uint8_t* place(_WIRE_WRITER* writer, uint32_t n) {
  if (writer->capacity - writer->at < n) {
    writer->full = 1;
    return nullptr;
  }
  uint8_t* p = writer->data + writer->at;
  writer->at += n;
  return p;
}

}  // namespace

uint8_t wire_ReadU8(_WIRE_READER* reader) {
  const uint8_t* p = take(reader, 1);
  return p ? p[0] : 0;
}

uint16_t wire_ReadU16(_WIRE_READER* reader) {
  const uint8_t* p = take(reader, 2);
  return p ? bytes_U16(p) : 0;
}

uint32_t wire_ReadU32(_WIRE_READER* reader) {
  const uint8_t* p = take(reader, 4);
  return p ? bytes_U32(p) : 0;
}

int16_t wire_ReadI16(_WIRE_READER* reader) { return static_cast<int16_t>(wire_ReadU16(reader)); }
int32_t wire_ReadI32(_WIRE_READER* reader) { return static_cast<int32_t>(wire_ReadU32(reader)); }

void wire_ReadBytes(_WIRE_READER* reader, void* destination, uint32_t count) {
  const uint8_t* p = take(reader, count);
  if (p)
    std::memcpy(destination, p, count);
  else if (count)
    std::memset(destination, 0, count);
}

void wire_Skip(_WIRE_READER* reader, uint32_t count) { take(reader, count); }
uint32_t wire_Left(const _WIRE_READER* reader) { return reader->size - reader->at; }

void wire_WriterInit(_WIRE_WRITER* writer, void* data, uint32_t capacity) {
  *writer = {static_cast<uint8_t*>(data), data ? capacity : 0, 0, 0};
}

void wire_PutU8(_WIRE_WRITER* writer, uint8_t value) {
  if (uint8_t* p = place(writer, 1)) p[0] = value;
}

void wire_PutU16(_WIRE_WRITER* writer, uint16_t value) {
  if (uint8_t* p = place(writer, 2)) bytes_PutU16(p, value);
}

void wire_PutU32(_WIRE_WRITER* writer, uint32_t value) {
  if (uint8_t* p = place(writer, 4)) bytes_PutU32(p, value);
}

void wire_PutI16(_WIRE_WRITER* writer, int16_t value) { wire_PutU16(writer, static_cast<uint16_t>(value)); }
void wire_PutI32(_WIRE_WRITER* writer, int32_t value) { wire_PutU32(writer, static_cast<uint32_t>(value)); }

void wire_PutBytes(_WIRE_WRITER* writer, const void* source, uint32_t count) {
  if (uint8_t* p = place(writer, count))
    if (count) std::memcpy(p, source, count);
}

void wire_PutZeros(_WIRE_WRITER* writer, uint32_t count) {
  if (uint8_t* p = place(writer, count))
    if (count) std::memset(p, 0, count);
}

void wire_PutGap(_WIRE_WRITER* writer, uint32_t count) { place(writer, count); }
uint32_t wire_Room(const _WIRE_WRITER* writer) { return writer->capacity - writer->at; }

void wire_PatchU16(_WIRE_WRITER* writer, uint32_t offset, uint16_t value) {
  if (offset > writer->at || writer->at - offset < 2) return;
  bytes_PutU16(writer->data + offset, value);
}

void wire_WalkInit(_MSG_WALK* walk, const void* packet, uint32_t length) {
  *walk = {static_cast<const uint8_t*>(packet), packet ? length : 0, 0, 0, 0};
}

bool wire_NextRecord(_MSG_WALK* walk, _MSG_RECORD* record) {
  if (walk->ended) return false;
  walk->ended = 1;
  _WIRE_READER header;
  wire_ReaderInit(&header, walk->packet + walk->at, walk->length - walk->at);
  uint16_t type = wire_ReadU16(&header);
  if (header.short_read) {
    walk->bad = 1;  // the packet ends without its end mark
    return false;
  }
  if (type == MSG_ENDMARK) return false;
  uint16_t size = wire_ReadU16(&header);
  // A size below 4 would never move on; one past the packet would read what is not there.
  if (header.short_read || size < 4 || size > walk->length - walk->at || size < netmsg_LayoutSize(type)) {
    walk->bad = 1;
    return false;
  }
  record->type = type;
  record->size = size;
  record->offset = walk->at;
  wire_ReaderInit(&record->body, walk->packet + walk->at, size);
  wire_Skip(&record->body, 4);
  walk->at += size;
  walk->ended = 0;
  return true;
}
