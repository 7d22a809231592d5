// Mission files: loading and checking a ".ORF" file and its companion text table, and the edit of its object records.
#include "world/orf.h"

#include <cstdio>
#include <cstring>

#include "platform/plat_msgbox.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "world/level.h"

namespace {

// Application strings of the failures: a bad mission file, a foreign version, a text file
// without its mark.
constexpr int32_t kBadMissionString = 49;
constexpr int32_t kBadVersionString = 50;
constexpr int32_t kBadTextString = 51;

[[noreturn]] void fatal_box(int32_t string_id, const char* file_name) {
  char text[256];
  print_Format(app_StringGet(string_id), text, sizeof text, file_name);
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

// A quiet failure frees what was loaded; a fatal one shows its box.
int32_t fail(int32_t flags, int32_t string_id) {
  if (flags & ORF_FATAL) fatal_box(string_id, Level.mission.file_name);
  orf_Free();
  return -1;
}

int32_t fail_missing(int32_t flags, const char* name) {
  if (flags & ORF_FATAL) app_CantLoadBox("orf_Load", name);
  orf_Free();
  return -1;
}

// A NUL within the field.
bool terminated(const uint8_t* field, int32_t width) {
  return std::memchr(field, 0, static_cast<size_t>(width)) != nullptr;
}

// A companion file name from the file stays a plain name beside the others.
bool plain_name(const char* name) {
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
  return std::strcmp(name, "..") != 0 && std::strcmp(name, ".") != 0;
}

// Walks a counted section: its records at *at, the count of at most limit records; the
// cursor moves past them. False when the records do not fit the file.
bool take_section(const _LEVEL_MISSION& m, int64_t* at, int32_t record_size, uint8_t** records, int32_t* count) {
  if (*at + 4 > m.size) return false;
  int32_t n = bytes_S32(m.data + *at);
  *at += 4;
  if (n <= 0) return true;
  if (static_cast<int64_t>(n) * record_size > m.size - *at) return false;
  *records = m.data + *at;
  *count = n;
  *at += static_cast<int64_t>(n) * record_size;
  return true;
}

// The shared array behind section E or F: the counts of the records, summed, must fit.
bool take_shares(_LEVEL_MISSION& m, int64_t* at, const uint8_t* records, int32_t record_count, int32_t item_size,
                 _ORF_SHARE** shares, uint8_t** items, int32_t* item_count) {
  if (record_count == 0) return true;
  int64_t sum = 0;
  for (int32_t i = 0; i < record_count; ++i) {
    int32_t n = bytes_S32(records + i * 8);
    if (n < 0) return false;
    sum += n;
  }
  if (sum * item_size > m.size - *at) return false;
  auto* table = static_cast<_ORF_SHARE*>(
      mem_Alloc(static_cast<uint32_t>(sizeof(_ORF_SHARE)) * static_cast<uint32_t>(record_count), 8, 0, "_ORF_SHARE"));
  if (!table) return false;
  *shares = table;
  if (sum > 0) {
    *items = m.data + *at;
    *item_count = static_cast<int32_t>(sum);
  }
  uint8_t* next = *items;
  for (int32_t i = 0; i < record_count; ++i) {
    table[i].record = records + i * 8;
    table[i].count = bytes_S32(records + i * 8);
    table[i].first = table[i].count > 0 ? next : nullptr;
    next += static_cast<int64_t>(table[i].count) * item_size;
  }
  *at += sum * item_size;
  return true;
}

bool walk_sections(_LEVEL_MISSION& m) {
  int64_t at = ORF_HEADER_SIZE;
  uint8_t* groups = nullptr;
  int32_t group_count = 0;
  uint8_t* lists = nullptr;
  int32_t list_count = 0;
  if (!take_section(m, &at, ORF_LIST_SIZE, &m.lists_a, &m.lists_a_count)) return false;
  if (!take_section(m, &at, ORF_LIST_SIZE, &m.lists_b, &m.lists_b_count)) return false;
  if (!take_section(m, &at, ORF_MODEL_NAME_SIZE, &m.model_names, &m.model_name_count)) return false;
  if (!take_section(m, &at, ORF_OBJECT_SIZE, &m.objects, &m.object_count)) return false;
  if (!take_section(m, &at, ORF_GROUP_SIZE, &groups, &group_count)) return false;
  if (!take_shares(m, &at, groups, group_count, ORF_MEMBER_SIZE, &m.groups, &m.members, &m.member_count)) return false;
  m.group_count = group_count;
  if (!take_section(m, &at, ORF_WAYPOINTS_SIZE, &lists, &list_count)) return false;
  if (!take_shares(m, &at, lists, list_count, ORF_WAYPOINT_SIZE, &m.waypoint_lists, &m.waypoints, &m.waypoint_count))
    return false;
  m.waypoint_list_count = list_count;
  if (!take_section(m, &at, ORF_TRIGGER_SIZE, &m.triggers, &m.trigger_count)) return false;
  if (!take_section(m, &at, ORF_VARIABLE_SIZE, &m.variables, &m.variable_count)) return false;
  return take_section(m, &at, ORF_MESSAGE_SIZE, &m.messages, &m.message_count);
}

// Every name field of the header ends within it, and the region and time of day are in
// the level art's tables.
bool header_fits(const uint8_t* h) {
  for (int32_t field = ORF_HDR_TEXT_FILE; field <= ORF_HDR_SKY; field += ORF_NAME_FIELD)
    if (!terminated(h + field, ORF_NAME_FIELD)) return false;
  if (h[ORF_HDR_REGION] >= ORF_REGIONS) return false;
  return h[ORF_HDR_TIME_OF_DAY] >= 1 && h[ORF_HDR_TIME_OF_DAY] <= ORF_TIMES_OF_DAY;
}

}  // namespace

int32_t orf_Load(const char* file_name, int32_t flags) {
  if (!file_name) return -1;
  _LEVEL_MISSION& m = Level.mission;
  orf_ClearLoadedMission();
  // The record keeps as much of the name as its field holds; the file is loaded by its whole name.
  std::snprintf(m.file_name, sizeof m.file_name, "%s", file_name);

  m.data = static_cast<uint8_t*>(file_LoadFileEx(file_name));
  if (!m.data) return fail_missing(flags, file_name);
  m.size = file_State.last_loaded_size;
  if (m.size < 8 || std::memcmp(m.data, "MISS", 4) != 0) return fail(flags, kBadMissionString);
  if (bytes_S32(m.data + ORF_HDR_VERSION) != ORF_VERSION) return fail(flags, kBadVersionString);
  if (m.size < ORF_HEADER_SIZE || !header_fits(m.data)) return fail(flags, kBadMissionString);
  m.header = m.data;
  if (!walk_sections(m)) return fail(flags, kBadMissionString);

  const char* text_name = reinterpret_cast<const char*>(m.header + ORF_HDR_TEXT_FILE);
  if (text_name[0]) {
    if (!plain_name(text_name)) return fail(flags, kBadTextString);
    m.text_data = static_cast<uint8_t*>(file_LoadFileEx(text_name));
    if (!m.text_data) return fail_missing(flags, text_name);
    m.text_size = file_State.last_loaded_size;
    if (m.text_size < 4 || m.text_data[0] != 'R' || m.text_data[1] != 'T' || m.text_data[2] != 'X' ||
        m.text_data[3] != 'T')
      return fail(flags, kBadTextString);
    m.text = bin_Relocate(m.text_data, m.text_size);
    if (!m.text) return fail(flags, kBadTextString);
  }

  if (session_IsMission) {
    if (level_Region == -1) {
      level_SetRegion(m.header[ORF_HDR_REGION]);
      level_SetTimeOfDay(m.header[ORF_HDR_TIME_OF_DAY] - 1);
    }
    if (app_Descriptor.time_of_day != -1) level_SetTimeOfDay(app_Descriptor.time_of_day);
  }
  return 0;
}

void orf_Free() {
  _LEVEL_MISSION& m = Level.mission;
  if (m.text) bin_Free(m.text);
  if (m.text_data) mem_Free(m.text_data);
  if (m.waypoint_lists) mem_Free(m.waypoint_lists);
  if (m.groups) mem_Free(m.groups);
  if (m.data) mem_Free(m.data);
  orf_ClearLoadedMission();
}

void orf_ClearLoadedMission() { std::memset(&Level.mission, 0, sizeof Level.mission); }

void orf_NeutraliseStatics() {
  for (int32_t i = 0; i < Level.mission.object_count; ++i) {
    uint8_t* record = Level.mission.objects + i * ORF_OBJECT_SIZE;
    if (record[LOBJ_SIDE_FLAGS] == 0x01 && record[LOBJ_CREATE_KIND] == 0) record[LOBJ_SIDE_FLAGS] = 0x10;
  }
}

uint8_t* orf_ObjectRecord(int32_t index) {
  if (index < 0 || index >= Level.mission.object_count) return nullptr;
  return Level.mission.objects + index * ORF_OBJECT_SIZE;
}

const char* orf_ModelName(int32_t index) {
  if (index < 0 || index >= Level.mission.model_name_count) return nullptr;
  const uint8_t* field = Level.mission.model_names + index * ORF_MODEL_NAME_SIZE;
  return terminated(field, ORF_MODEL_NAME_SIZE) ? reinterpret_cast<const char*>(field) : nullptr;
}
