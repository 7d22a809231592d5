// The start-up message's text dump: the header field by field, then every section with its padding.
#include <cstring>

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "session/net/startup.h"
#include "shell/bytes.h"
#include "shell/efile.h"
#include "shell/print.h"

namespace {

// The dump's file while it is written.
_EFILE* g_file = nullptr;

// Formats one row into a 256-byte stack buffer and writes it to g_file, so it may only run between
// the open and the close in startup_DumpToFile.
template <typename... Args>
void line(const char* format, const Args&... arguments) {
  char text[256];
  print_Format(format, text, sizeof text, arguments...);
  efile_WriteLine(g_file, text);
}

// The bytes a text takes in the message, its NUL included: "d1.raw" gives 7 and an empty name
// still gives 1.
int32_t len1(const char* text) { return static_cast<int32_t>(std::strlen(text)) + 1; }

// The padding that follows a section ending at the offset.
int32_t pad_to(uint32_t at, uint32_t step) { return static_cast<int32_t>((step - at % step) % step); }

// The number that leads most rows is the field's width in bytes. These widths add up to 72, not to
// the 76 of STARTUP_HEADER_SIZE, so they don't give the offset of the first file name.
void dump_header(const _STARTUP_VIEW* v) {
  const _STARTUP_HEADER& h = v->header;
  line("Startupdata -");
  line("");
  line("buffer_size = %ld", v->size);
  line("");
  // The view carries no type, so the row prints a literal; a message reaches this point only after
  // startup_Read has accepted it.
  line("2   msg.msg_type = %d", 4);
  line("2   msg.msg_size = %d bytes", v->size);
  line("4   version = %ld", h.version);
  line("2   player_id = %d", h.player_id);
  line("2   num_models = %d", h.num_models);
  line("4   start_pos.x = %ld", h.start_pos[0]);
  line("4   start_pos.y = %ld", h.start_pos[1]);
  line("4   start_pos.z = %ld", h.start_pos[2]);
  line("4   start_angle.yaw = %ld", h.start_angle[0]);
  line("4   start_angle.pitch = %ld", h.start_angle[1]);
  line("4   start_angle.roll = %ld", h.start_angle[2]);
  line("2   model_num = %d", h.model_num);
  line("2   num_waypoints = %d", h.num_waypoints);
  line("2   num_names = %d", h.num_names);
  line("4   round = %ld", h.round);
  line("4   startup_id = %ld", h.startup_id);
  line("1   send_rate = %d", h.send_rate);
  line("1   send_shift_size = %d", h.send_shift_size);
  line("1   region = %d", h.region);
  line("1   timeofday = %d", h.timeofday);
  line("1   player_tar_mask = %d", h.player_tar_mask);
  line("1   player_own_type = %d", h.player_own_type);
  line("1   sidewinders = %d", h.sidewinders);
  line("1   amraams = %d", h.amraams);
  line("1   jdams = %d", h.jdams);
  line("1   harms = %d", h.harms);
  line("1   instructions = %d", h.instructions);
  line("1   squadron = %d", h.squadron);
  line("1   gamecode = %d", h.gamecode);
  line("1   has_names = %d", h.has_names);
  line("1   blackouts = %d", h.blackouts);
  line("1   game_flags = %d", h.game_flags);
  line("2   max_players = %d", h.max_players);
  line("");
  line("4   num_dynamic_models = %ld", h.num_dynamic_models);
  line("");
}

void dump_files(const _STARTUP_VIEW* v) {
  // Indexed by the file-name enum, so both must keep the same order. The spacing, with its two
  // blanks in the first entry, is part of the text that the golden-file test compares.
  static const char* const kFormats[STARTUP_FILES] = {"%ld  text_resource_filename = \"%s\"",
                                                      "%ld depth_filename = \"%s\"",
                                                      "%ld water_filename = \"%s\"",
                                                      "%ld shadow_filename = \"%s\"",
                                                      "%ld tile_strip_art_filename = \"%s\"",
                                                      "%ld ref_filename = \"%s\"",
                                                      "%ld sky_filename = \"%s\""};
  line("FILENAMES:");
  for (int32_t i = 0; i < STARTUP_FILES; ++i) line(kFormats[i], len1(v->files[i]), v->files[i]);
  line("");
}

void dump_models(const _STARTUP_VIEW* v) {
  line("MODEL NAMES:");
  // The packed names have no offset table, so each one is found by stepping over the one before.
  // The scan relies on startup_Read having checked that every name ends within its field.
  const char* name = reinterpret_cast<const char*>(v->message + v->models_at);
  for (int32_t i = 0; i < v->header.num_models; ++i) {
    line("%3.0ld  #%ld = \"%s\"", len1(name), i, name);
    name += std::strlen(name) + 1;
  }
  // models_size leaves the padding out: in the golden message 133 + 20 = 153, which takes 3 bytes
  // to reach the way points at 156.
  line("pad %ld bytes", pad_to(v->models_at + v->models_size, 4));
  line("");
}

void dump_waypoints(const _STARTUP_VIEW* v) {
  line("WAY POINTS:");
  for (int32_t i = 0; i < v->header.num_waypoints; ++i) {
    // The record is read at fixed byte offsets. Bytes 19, 22 and 23 are not printed.
    const uint8_t* w = v->message + v->waypoints_at + i * STARTUP_WAYPOINT_SIZE;
    line("24  #%ld = (%ld,%ld,%ld) cmd=%ld, param=%ld, p=%d, ar=%d, cvc=%d, cvn=%d", i, bytes_S32(w), bytes_S32(w + 4),
         bytes_S32(w + 8), bytes_U16(w + 12), bytes_U16(w + 14), w[16], w[17], w[18], bytes_U16(w + 20));
  }
  line("pad %ld bytes", pad_to(v->waypoints_at + v->header.num_waypoints * STARTUP_WAYPOINT_SIZE, 4));
  line("");
}

void dump_names(const _STARTUP_VIEW* v) {
  line("PLAYER NAMES:");
  // The view gives only the section's start, so the loop recomputes each entry's packed size to
  // print it and to find where the section ends.
  uint32_t at = v->names_at;
  for (int32_t i = 0; i < v->header.num_names; ++i) {
    _STARTUP_PLAYER p;
    startup_PlayerAt(v, i, &p);
    uint32_t start = at;
    at += len1(p.name) + len1(p.aircraft);
    // The two 16-bit numbers after the texts start at an even offset. "Ace" and "Zephr" take 10
    // bytes from 180 to 190, so nothing is added; one more letter would end at 191 and add a byte.
    at += at % 2;
    at += 4;
    line("%ld #%ld : player=\"%s\", plane=\"%s\", squadron=%d, player_type=%d", at - start, i, p.name, p.aircraft,
         p.squadron, p.player_type);
  }
  // For the golden entry the numbers end at 194, so 2 bytes follow and the dynamic models start at
  // 196.
  line("pad %ld bytes", pad_to(at, 4));
  line("");
}

void dump_dynamic(const _STARTUP_VIEW* v) {
  line("DYNAMIC MODELS:");
  uint32_t at = v->dynamic_at;
  for (uint32_t i = 0; i < v->header.num_dynamic_models; ++i) {
    _STARTUP_DYNAMIC d;
    startup_DynamicAt(v, static_cast<int32_t>(i), &d);
    line("%ld  #%ld : object_number = %ld, pak_filename = \"%s\"", 1 + len1(d.file_name), i, d.slot, d.file_name);
    // An entry is one slot byte and the name with its NUL, without alignment between entries:
    // "vrx.pak" takes 9 bytes, from 196 to 205, and the section then needs 3 bytes of padding.
    at += 1 + len1(d.file_name);
  }
  line("pad %ld bytes", pad_to(at, 4));
  line("");
}

void dump_description(_WIRE_READER* r, int32_t number) {
  // Unpacking moves the reader on, so the packed size is the distance from this saved offset.
  uint32_t start = r->at;
  _PLAYER_DESCRIPTION d{};
  // The result can be ignored because startup_Read has already found both descriptions readable.
  startup_UnpackPlayerDescription(r, &d);
  line(number == 1 ? "Packed Player Description 1 = %ld bytes" : "Packed Player Description 2 = %ld bytes",
       r->at - start);
  line("player_description.plane_class_name[16] = \"%s\"", d.plane_class_name);
  line("player_description.plane_pak_filename[16] = \"%s\"", d.plane_pak_filename);
  line("player_description.plane_alt_pak_filename[16] = \"%s\"", d.plane_alt_pak_filename);
  line("player_description.num_ordnance_panels = %ld", d.num_ordnance_panels);
  line("player_description.num_ordnance_mounts = %ld", d.num_ordnance_mounts);
  // Panels and mounts get a row with their index only; their contents are not dumped.
  for (int32_t i = 0; i < d.num_ordnance_panels; ++i) line("player_description.ordnance_panel_description[%ld]", i);
  for (int32_t i = 0; i < d.num_ordnance_mounts; ++i) line("player_description.ordnance_mount_description[%ld]", i);
}

}  // namespace

void startup_DumpToFile(const uint8_t* message, uint32_t length, const char* file_name) {
  if (!message || !file_name) return;
  _STARTUP_VIEW v;
  // The check comes before the open, so a refused message creates no file. A 16-bit num_models
  // can't exceed 0x10000, so the slot limit refuses nothing here.
  if (startup_Read(message, length, 0x10000, &v) != 0) return;
  g_file = efile_Open(file_name, EFILE_WRITE | EFILE_CREATE);
  if (!g_file) return;
  dump_header(&v);
  dump_files(&v);
  dump_models(&v);
  dump_waypoints(&v);
  dump_names(&v);
  dump_dynamic(&v);
  line("PLAYER DESCRIPTIONS:");
  _WIRE_READER r;
  // The reader starts at the message's start and skips forward, because alignment inside a
  // description counts from the reader's start. Starting it at descriptions_at would measure from
  // the wrong origin.
  wire_ReaderInit(&r, v.message, v.size);
  wire_Skip(&r, v.descriptions_at);
  dump_description(&r, 1);
  line("");
  // The view has no offset for the second description; it is read from where the first one left
  // the reader, so the two calls must keep this order.
  dump_description(&r, 2);
  line("pad %ld bytes", pad_to(r.at, 4));
  line("");
  line("Total Startup Packet Buffer Size = %ld bytes", v.size);
  efile_Close(g_file);
  g_file = nullptr;
}

void startup_DumpToFile(const uint8_t* message, const char* file_name) {
  if (!message) return;
  // The length is taken from the message's own 16-bit field at offset 2, so the buffer must really
  // hold that many bytes.
  startup_DumpToFile(message, bytes_U16(message + 2), file_name);
}
