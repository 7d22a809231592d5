// The start-up message: the server's build, the checked read of a received one and the packed player descriptions.
#include "session/net/startup.h"

#include <cstring>
#include <initializer_list>

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "session/net/msgtypes.h"
#include "shell/bytes.h"

namespace {

// The length of a text within a field of size bytes, kept to size - 1 characters.
uint32_t field_length(const char* text, uint32_t size) {
  if (!text) return 0;
  // The bound is tested before the character, so at most size - 1 bytes of the field are read even
  // without a terminator. With size 16, a 20-character text yields 15.
  uint32_t n = 0;
  while (n + 1 < size && text[n]) ++n;
  return n;
}

// A string of at most size - 1 characters and its terminator.
void put_string(_WIRE_WRITER* w, const char* text, uint32_t size) {
  wire_PutBytes(w, text, field_length(text, size));
  wire_PutU8(w, 0);
}

// Zeros up to the next multiple of the step from the record's start.
void put_align(_WIRE_WRITER* w, uint32_t step) {
  // The outer remainder turns a full step into no padding: at offset 13 with step 4 the pad is 3,
  // at 16 it is (4 - 0) % 4 = 0.
  uint32_t pad = (step - w->at % step) % step;
  wire_PutZeros(w, pad);
}

// Mirrors put_align, counting from the start of the message, so reader and writer must align at
// the same points with the same steps. The values of the skipped bytes are not looked at.
void skip_align(_WIRE_READER* r, uint32_t step) {
  uint32_t pad = (step - r->at % step) % step;
  if (pad > wire_Left(r)) {
    r->short_read = 1;
    return;
  }
  wire_Skip(r, pad);
}

// A string that must end within the block and fit a field of size bytes; null otherwise.
const char* read_string(_WIRE_READER* r, uint32_t size) {
  uint32_t left = wire_Left(r);
  const auto* start = r->data + r->at;
  // The search is limited to the bytes left, so a text without a terminator fails here rather than
  // running on past the message.
  const void* end = std::memchr(start, 0, left);
  if (!end) {
    r->short_read = 1;
    return nullptr;
  }
  uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start);
  // The terminator counts towards the field: with size 16, 15 characters pass and 16 fail.
  if (n + 1 > size) {
    r->short_read = 1;
    return nullptr;
  }
  wire_Skip(r, n + 1);
  // The result points into the message itself, so it lasts only as long as that buffer;
  // read_name_field copies the text for this reason.
  return reinterpret_cast<const char*>(start);
}

// Reads a name that must also pass startup_IsPlainName. A refused name sets short_read too, so
// later checks of the reader fail as they do for a truncated message.
const char* read_plain(_WIRE_READER* r) {
  const char* name = read_string(r, STARTUP_NAME);
  if (name && !startup_IsPlainName(name)) {
    r->short_read = 1;
    return nullptr;
  }
  return name;
}

// The order of these writes is the wire layout. read_header takes the fields in the same order, so
// a field added or moved here must change there as well.
void put_header(_WIRE_WRITER* w, const _STARTUP_HEADER& h) {
  wire_PutU16(w, MSG_STARTUPDATA);
  wire_PutU16(w, 0);  // msg_size, patched at the end
  wire_PutU32(w, h.version);
  wire_PutU16(w, h.player_id);
  wire_PutU16(w, h.num_models);
  for (int32_t v : h.start_pos) wire_PutI32(w, v);
  for (int32_t v : h.start_angle) wire_PutI32(w, v);
  wire_PutU16(w, h.model_num);
  wire_PutU16(w, h.num_waypoints);
  wire_PutU16(w, h.num_names);
  wire_PutU32(w, h.round);
  wire_PutU32(w, h.startup_id);
  for (uint8_t v :
       {h.send_rate, h.send_shift_size, h.region, h.timeofday, h.player_tar_mask, h.player_own_type, h.sidewinders,
        h.amraams, h.jdams, h.harms, h.instructions, h.squadron, h.gamecode, h.has_names, h.blackouts, h.game_flags})
    wire_PutU8(w, v);
  wire_PutU16(w, h.max_players);
  wire_PutU32(w, h.num_dynamic_models);
  wire_PutZeros(w, 4);
}

// Starts at the version, because startup_Read has already checked type and size and skipped them.
// It tests nothing itself: the caller makes sure beforehand that the message holds a whole header.
void read_header(_WIRE_READER* r, _STARTUP_HEADER* h) {
  h->version = wire_ReadU32(r);
  h->player_id = wire_ReadU16(r);
  h->num_models = wire_ReadU16(r);
  for (int32_t& v : h->start_pos) v = wire_ReadI32(r);
  for (int32_t& v : h->start_angle) v = wire_ReadI32(r);
  h->model_num = wire_ReadU16(r);
  h->num_waypoints = wire_ReadU16(r);
  h->num_names = wire_ReadU16(r);
  h->round = wire_ReadU32(r);
  h->startup_id = wire_ReadU32(r);
  for (uint8_t* v : {&h->send_rate, &h->send_shift_size, &h->region, &h->timeofday, &h->player_tar_mask,
                     &h->player_own_type, &h->sidewinders, &h->amraams, &h->jdams, &h->harms, &h->instructions,
                     &h->squadron, &h->gamecode, &h->has_names, &h->blackouts, &h->game_flags})
    *v = wire_ReadU8(r);
  h->max_players = wire_ReadU16(r);
  h->num_dynamic_models = wire_ReadU32(r);
  wire_Skip(r, 4);
}

// Copying the bytes keeps the exact bit pattern and avoids reading a float through an integer
// pointer; bits_float is the inverse.
uint32_t float_bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float bits_float(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Keeps a count usable as a loop bound over a fixed array: with most 4, -1 gives 0 and 9 gives 4.
int32_t clamp_count(int32_t count, int32_t most) { return count < 0 ? 0 : (count > most ? most : count); }

// A description name into its 16-byte field.
bool read_name_field(_WIRE_READER* r, char* field) {
  const char* name = read_string(r, STARTUP_NAME);
  if (!name) return false;
  // Clearing the whole field first removes the rest of a longer earlier name and leaves the
  // terminator in place, since read_string admits at most STARTUP_NAME - 1 characters.
  std::memset(field, 0, STARTUP_NAME);
  std::memcpy(field, name, std::strlen(name));
  return true;
}

}  // namespace

// Accepts a bare file name that cannot lead to another folder: no separators, no colon, no "..",
// even inside a name such as "a..b". The empty name passes, which matters because put_string
// writes a null name as an empty one.
bool startup_IsPlainName(const char* name) {
  if (!name) return false;
  size_t n = std::strlen(name);
  if (n > 15) return false;
  if (std::strpbrk(name, "/\\:")) return false;
  return std::strstr(name, "..") == nullptr;
}

void startup_PackPlayerDescription(_WIRE_WRITER* w, const _PLAYER_DESCRIPTION* d) {
  _PLAYER_DESCRIPTION none{};
  if (!d) d = &none;
  // The clamped counts are both sent and used as loop bounds, so the number announced equals the
  // number of entries that follow; the reader refuses counts above these limits.
  int32_t panels = clamp_count(d->num_ordnance_panels, PLANE_DESC_PANELS);
  int32_t mounts = clamp_count(d->num_ordnance_mounts, PLANE_DESC_MOUNTS);
  wire_PutU8(w, static_cast<uint8_t>(d->reserved));
  wire_PutU8(w, static_cast<uint8_t>(panels));
  wire_PutU8(w, static_cast<uint8_t>(mounts));
  put_string(w, d->plane_class_name, STARTUP_NAME);
  put_string(w, d->plane_pak_filename, STARTUP_NAME);
  put_string(w, d->plane_alt_pak_filename, STARTUP_NAME);
  for (int32_t i = 0; i < panels; ++i) {
    const _LOADOUT_PANEL_DESC& p = d->ordnance_panel_description[i];
    // Only the low byte of each value travels, so a count of 300 would arrive as 44; values from 0
    // to 255 arrive unchanged.
    for (int32_t v : {p.weapon_type, p.count, p.initial_count, p.refire_interval})
      wire_PutU8(w, static_cast<uint8_t>(v));
  }
  for (int32_t i = 0; i < mounts; ++i) {
    const _LOADOUT_MOUNT_DESC& m = d->ordnance_mount_description[i];
    wire_PutU8(w, static_cast<uint8_t>(m.part_index));
    wire_PutU8(w, static_cast<uint8_t>(m.weapon_type));
    wire_PutU8(w, static_cast<uint8_t>(m.flag));
    put_string(w, m.pak_name, STARTUP_NAME);
    // The name before it varies in length, so each mount pads separately. The offset counts from
    // the start of the message, so the same description can take a different length at another
    // position.
    put_align(w, 4);
    wire_PutU16(w, static_cast<uint16_t>(m.count));
    wire_PutU16(w, static_cast<uint16_t>(m.count2));
    wire_PutU32(w, float_bits(m.fuel));
    wire_PutU32(w, float_bits(m.fuel2));
    wire_PutU32(w, float_bits(m.mass));
  }
}

// Fills the description as it reads, so after a false return it may be partly written and must not
// be used.
bool startup_UnpackPlayerDescription(_WIRE_READER* r, _PLAYER_DESCRIPTION* d) {
  uint8_t reserved = wire_ReadU8(r);
  uint8_t panels = wire_ReadU8(r);
  uint8_t mounts = wire_ReadU8(r);
  // The counts are checked before they are stored or index the panel and mount arrays.
  if (r->short_read || panels > PLANE_DESC_PANELS || mounts > PLANE_DESC_MOUNTS) return false;
  d->reserved = reserved;
  d->num_ordnance_panels = panels;
  d->num_ordnance_mounts = mounts;
  if (!read_name_field(r, d->plane_class_name) || !read_name_field(r, d->plane_pak_filename) ||
      !read_name_field(r, d->plane_alt_pak_filename))
    return false;
  for (int32_t i = 0; i < panels; ++i) {
    _LOADOUT_PANEL_DESC& p = d->ordnance_panel_description[i];
    p.weapon_type = wire_ReadU8(r);
    p.count = wire_ReadU8(r);
    p.initial_count = wire_ReadU8(r);
    p.refire_interval = wire_ReadU8(r);
    if (p.weapon_type >= PLANE_WEAPON_TYPES) return false;
  }
  for (int32_t i = 0; i < mounts; ++i) {
    _LOADOUT_MOUNT_DESC& m = d->ordnance_mount_description[i];
    m.part_index = wire_ReadU8(r);
    uint8_t type = wire_ReadU8(r);
    // The empty rack's -1 travels as its low byte.
    m.weapon_type = type == 0xff ? -1 : type;
    if (m.weapon_type >= PLANE_WEAPON_TYPES) return false;
    m.flag = wire_ReadU8(r);
    if (!read_name_field(r, m.pak_name)) return false;
    skip_align(r, 4);
    m.count = wire_ReadU16(r);
    m.count2 = wire_ReadU16(r);
    m.fuel = bits_float(wire_ReadU32(r));
    m.fuel2 = bits_float(wire_ReadU32(r));
    m.mass = bits_float(wire_ReadU32(r));
  }
  // The numeric reads above are not tested one by one; a record that ends among them is caught
  // here.
  return !r->short_read;
}

uint32_t startup_Build(uint8_t* buffer, uint32_t capacity, _STARTUP_SOURCE* s) {
  if (!buffer || !s) return 0;
  _STARTUP_HEADER h = s->header;
  // The reader expects exactly this many entries, while the loop below follows the links, so the
  // list's count must agree with its chain.
  h.num_dynamic_models = s->dynamic_models ? static_cast<uint32_t>(s->dynamic_models->count) : 0;
  _WIRE_WRITER w;
  wire_WriterInit(&w, buffer, capacity);
  put_header(&w, h);
  for (const char* file : s->files) put_string(&w, file, STARTUP_NAME);
  for (int32_t i = 0; i < h.num_models; ++i) put_string(&w, s->model_names ? s->model_names[i] : nullptr, STARTUP_NAME);
  put_align(&w, 4);
  if (s->waypoints)
    wire_PutBytes(&w, s->waypoints, h.num_waypoints * STARTUP_WAYPOINT_SIZE);
  else
    wire_PutZeros(&w, h.num_waypoints * STARTUP_WAYPOINT_SIZE);
  put_align(&w, 4);
  for (int32_t i = 0; i < h.num_names; ++i) {
    const uint8_t* entry = s->player_names ? s->player_names + i * STARTUP_PLAYER_ENTRY : nullptr;
    uint8_t zero[STARTUP_PLAYER_ENTRY] = {};
    if (!entry) entry = zero;
    put_string(&w, reinterpret_cast<const char*>(entry), STARTUP_PLAYER_NAME);
    put_string(&w, reinterpret_cast<const char*>(entry + STARTUP_PLAYER_NAME), STARTUP_NAME);
    put_align(&w, 2);
    // The texts are packed to their real length, but these two values come from fixed offsets of
    // the entry; startup_PlayerAt returns them as squadron and player_type. If the texts end at
    // offset 109, one pad byte precedes them and the entry ends at 114.
    wire_PutU16(&w, bytes_U16(entry + 38));
    wire_PutU16(&w, bytes_U16(entry + 40));
  }
  put_align(&w, 4);
  if (s->dynamic_models)
    for (const _DYMOD* m = s->dynamic_models->first; m; m = m->next) {
      wire_PutU8(&w, static_cast<uint8_t>(m->slot));
      put_string(&w, m->file_name, STARTUP_NAME);
    }
  put_align(&w, 4);
  startup_PackPlayerDescription(&w, s->alternatives[0]);
  startup_PackPlayerDescription(&w, s->alternatives[1]);
  put_align(&w, 4);
  // Overflow is tested once after all writes. The total must also fit the 16-bit size field, so
  // 65535 bytes is the limit; on failure the current description is left untouched.
  if (w.full || w.at > 0xffff) return 0;
  wire_PatchU16(&w, 2, static_cast<uint16_t>(w.at));
  if (s->current) {
    if (s->alternatives[0])
      *s->current = *s->alternatives[0];
    else
      *s->current = {};
    // Only the server's copy loses its loadout in this game code; the message packed above still
    // carries both descriptions with their ordnance.
    if (h.gamecode == 2) {
      s->current->num_ordnance_panels = 0;
      s->current->num_ordnance_mounts = 0;
    }
  }
  return w.at;
}

// Walks the whole message once and records where each block starts, so the accessors below can
// read again without checks. The view may be used only after a 0 return, since a failure can leave
// it partly filled, and it needs the message buffer to stay alive.
int32_t startup_Read(const uint8_t* message, uint32_t length, int32_t model_slots, _STARTUP_VIEW* v) {
  if (!message || !v || length < STARTUP_HEADER_SIZE) return -1;
  uint16_t type = bytes_U16(message);
  uint32_t size = bytes_U16(message + 2);
  // The stated size may be smaller than the length received but not larger. With 600 bytes
  // received and a size of 500, reading stops at 500.
  if (type != MSG_STARTUPDATA || size < STARTUP_HEADER_SIZE || size > length) return -1;
  *v = {};
  v->message = message;
  v->size = size;
  _WIRE_READER r;
  wire_ReaderInit(&r, message, size);
  wire_Skip(&r, MSG_HEADER_SIZE);
  read_header(&r, &v->header);
  const _STARTUP_HEADER& h = v->header;
  // These limits hold before any loop runs on a count from the message; model_slots is the
  // caller's own limit for models.
  if (h.num_models > model_slots || h.num_names > STARTUP_NAMES_MAX || h.num_dynamic_models > STARTUP_DYNAMIC_MAX)
    return -1;
  for (const char*& file : v->files)
    if (!(file = read_plain(&r))) return -1;
  v->models_at = r.at;
  for (int32_t i = 0; i < h.num_models; ++i)
    if (!read_plain(&r)) return -1;
  // Taken before the alignment, so the size covers the packed names and their terminators but no
  // padding.
  v->models_size = r.at - v->models_at;
  skip_align(&r, 4);
  v->waypoints_at = r.at;
  uint32_t waypoint_bytes = h.num_waypoints * STARTUP_WAYPOINT_SIZE;
  // A failed skip_align does not move the reader, so short_read is tested before the remaining
  // length is relied on.
  if (r.short_read || waypoint_bytes > wire_Left(&r)) return -1;
  wire_Skip(&r, waypoint_bytes);
  skip_align(&r, 4);
  v->names_at = r.at;
  for (int32_t i = 0; i < h.num_names; ++i) {
    if (!read_string(&r, STARTUP_PLAYER_NAME) || !read_string(&r, STARTUP_NAME)) return -1;
    skip_align(&r, 2);
    wire_ReadU16(&r);
    wire_ReadU16(&r);
    if (r.short_read) return -1;
  }
  skip_align(&r, 4);
  v->dynamic_at = r.at;
  for (uint32_t i = 0; i < h.num_dynamic_models; ++i) {
    uint8_t slot = wire_ReadU8(&r);
    // A slot must lie from STARTUP_DYNAMIC_FIRST up to, but not including, that value plus
    // STARTUP_DYNAMIC_MAX.
    if (r.short_read || slot < STARTUP_DYNAMIC_FIRST || slot >= STARTUP_DYNAMIC_FIRST + STARTUP_DYNAMIC_MAX) return -1;
    if (!read_plain(&r)) return -1;
  }
  skip_align(&r, 4);
  v->descriptions_at = r.at;
  if (r.short_read) return -1;
  _PLAYER_DESCRIPTION scratch{};
  // A trial read whose results are dropped: it proves that both descriptions parse, which
  // startup_ReadDescriptions relies on when it ignores the return values.
  if (!startup_UnpackPlayerDescription(&r, &scratch) || !startup_UnpackPlayerDescription(&r, &scratch)) return -1;
  return 0;
}

// Entries vary in length, so the walk starts at the first one and overwrites the output until it
// reaches the index. The index must be from 0 to num_names - 1, because nothing else ends the
// loop. The returned texts point into the message.
void startup_PlayerAt(const _STARTUP_VIEW* v, int32_t index, _STARTUP_PLAYER* out) {
  _WIRE_READER r;
  wire_ReaderInit(&r, v->message, v->size);
  wire_Skip(&r, v->names_at);
  for (int32_t i = 0;; ++i) {
    out->name = read_string(&r, STARTUP_PLAYER_NAME);
    out->aircraft = read_string(&r, STARTUP_NAME);
    skip_align(&r, 2);
    out->squadron = wire_ReadU16(&r);
    out->player_type = wire_ReadU16(&r);
    if (i == index) return;
  }
}

// Works like startup_PlayerAt, with an index from 0 to num_dynamic_models - 1.
void startup_DynamicAt(const _STARTUP_VIEW* v, int32_t index, _STARTUP_DYNAMIC* out) {
  _WIRE_READER r;
  wire_ReaderInit(&r, v->message, v->size);
  wire_Skip(&r, v->dynamic_at);
  for (int32_t i = 0;; ++i) {
    out->slot = wire_ReadU8(&r);
    out->file_name = read_string(&r, STARTUP_NAME);
    if (i == index) return;
  }
}

void startup_ReadDescriptions(const _STARTUP_VIEW* v, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second) {
  _WIRE_READER r;
  wire_ReaderInit(&r, v->message, v->size);
  wire_Skip(&r, v->descriptions_at);
  _PLAYER_DESCRIPTION scratch{};
  // The view stores no offset for the second description, so the first is always unpacked, into
  // the scratch copy if unwanted, to bring the reader to it.
  startup_UnpackPlayerDescription(&r, first ? first : &scratch);
  startup_UnpackPlayerDescription(&r, second ? second : &scratch);
}
