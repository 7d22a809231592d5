// The mission file writer and its companion text table.
#include "tools/orf_writer.h"

#include <cstring>

#include "tools/bin_writer.h"
#include "tools/kvf_writer.h"

namespace {

// Overwrites a byte already in the vector without growing it or checking the offset, so the caller
// must size the header or record first.
void put_u8(std::vector<uint8_t>* out, size_t at, uint8_t v) { (*out)[at] = v; }
void put_u16(std::vector<uint8_t>* out, size_t at, uint16_t v) {
  (*out)[at] = static_cast<uint8_t>(v);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies the characters without a terminator, so the 16 bytes at this offset must already be zero.
// The limit of 15 leaves at least one of those zeros as the NUL.
bool put_name(std::vector<uint8_t>* out, size_t at, const std::string& name, std::string* error) {
  if (name.size() > 15) {
    if (error) *error = "name too long for its 16-byte field: " + name;
    return false;
  }
  std::memcpy(out->data() + at, name.data(), name.size());
  return true;
}

template <size_t N>
void put_records(std::vector<uint8_t>* out, const std::vector<std::array<uint8_t, N>>& records) {
  kvfw_PutU32(out, static_cast<uint32_t>(records.size()));
  for (const auto& r : records) out->insert(out->end(), r.begin(), r.end());
}

// A section of 8-byte share records {count, 0} followed by all their items.
template <size_t N>
void put_shares(std::vector<uint8_t>* out, const std::vector<std::vector<std::array<uint8_t, N>>>& shares) {
  kvfw_PutU32(out, static_cast<uint32_t>(shares.size()));
  // All heads come before the first item, and no head says where its items start; that follows
  // from the counts before it. Shares of 2 and 3 items of 12 bytes take 4 + 16 + 60 = 80 bytes.
  for (const auto& s : shares) {
    kvfw_PutU32(out, static_cast<uint32_t>(s.size()));
    kvfw_PutU32(out, 0);
  }
  for (const auto& s : shares)
    for (const auto& r : s) out->insert(out->end(), r.begin(), r.end());
}

}  // namespace

// Fills the fixed header in place, then appends the counted sections. No offsets are stored, so a
// section is found only by walking the counts before it, and their order must not change. A name
// that doesn't fit ends the build at once, with the bytes written so far left in out.
bool orfw_Build(const ORFW_MISSION& m, std::vector<uint8_t>* out, std::string* error) {
  // The zero fill supplies the name terminators and the header fields not set below.
  out->assign(196, 0);
  std::memcpy(out->data(), "MISS", 4);
  kvfw_SetU32(out, 4, 2);
  kvfw_SetU32(out, 12, static_cast<uint32_t>(m.mission_number));
  put_u8(out, 16, m.region);
  put_u8(out, 17, m.time_of_day);
  const std::string* names[] = {&m.text_file, &m.height_map, &m.water_map, &m.shadow_map,
                                &m.tile_set,  &m.tile_map,   &m.sky};
  // Array order is field order: seven 16-byte fields from 20 to 131, the last at 116, ending where
  // flags begins.
  for (size_t i = 0; i < 7; ++i)
    if (!put_name(out, 20 + 16 * i, *names[i], error)) return false;
  kvfw_SetU32(out, 132, m.flags);

  put_records(out, m.lists_a);
  put_records(out, m.lists_b);
  kvfw_PutU32(out, static_cast<uint32_t>(m.model_names.size()));
  for (const auto& name : m.model_names) {
    // An offset rather than a pointer, because the resize may move the bytes.
    size_t at = out->size();
    out->resize(at + 16, 0);
    if (!put_name(out, at, name, error)) return false;
  }
  kvfw_PutU32(out, static_cast<uint32_t>(m.objects.size()));
  for (const auto& o : m.objects) {
    size_t at = out->size();
    out->resize(at + 76, 0);
    kvfw_SetU32(out, at + 0, static_cast<uint32_t>(o.x));
    kvfw_SetU32(out, at + 4, static_cast<uint32_t>(o.altitude));
    kvfw_SetU32(out, at + 8, static_cast<uint32_t>(o.z));
    // The shift drops bit 7 and leaves bit 0 clear: 0x41 is stored as 0x82.
    put_u8(out, at + 12, static_cast<uint8_t>(o.render_flags << 1));
    put_u8(out, at + 13, o.side_flags);
    put_u8(out, at + 14, o.create_kind);
    put_u8(out, at + 15, o.heading);
    put_u8(out, at + 16, o.category);
    put_u8(out, at + 17, o.strength);
    put_u8(out, at + 18, o.group);
    put_u8(out, at + 21, o.waypoint_set);
    put_u8(out, at + 40, o.condition);
    put_u8(out, at + 41, o.condition_sense);
    put_u16(out, at + 42, o.condition_variable);
    put_u8(out, at + 44, o.also_neutral);
    put_u8(out, at + 64, o.start_slot);
    put_u16(out, at + 68, o.model_index);
    put_u8(out, at + 70, o.list_bits);
    put_u8(out, at + 71, o.list_bits2);
    kvfw_SetU32(out, at + 72, o.static_index);
  }
  put_shares(out, m.groups);
  put_shares(out, m.waypoint_lists);
  put_records(out, m.triggers);
  kvfw_PutU32(out, static_cast<uint32_t>(m.variables.size()));
  for (uint32_t v : m.variables) kvfw_PutU32(out, v);
  put_records(out, m.messages);
  return true;
}

// Missions count from 0 here but from 1 in the keys, so mission 0 gets "MISS 1 GOALS" and "MISS 1
// TEXT".
bool orfw_BuildText(int32_t mission_number, const std::string& goals, const std::string& text,
                    std::vector<uint8_t>* out, std::string* error) {
  BINW_TABLE table;
  BINW_GROUP group;
  std::string key = "MISS " + std::to_string(mission_number + 1);
  group.items.push_back({key + " GOALS", goals, {0, 0, 0}});
  group.items.push_back({key + " TEXT", text, {0, 0, 0}});
  table.groups.push_back(group);
  return binw_Build(table, out, error);
}

// Groups and items keep the caller's order, and repeated names go to binw_Build unmerged.
bool orfw_BuildGroupedText(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& groups,
    std::vector<uint8_t>* out, std::string* error) {
  BINW_TABLE table;
  for (const auto& g : groups) {
    BINW_GROUP group;
    group.name = g.first;
    for (const auto& item : g.second) group.items.push_back({item.first, item.second, {0, 0, 0}});
    table.groups.push_back(group);
  }
  return binw_Build(table, out, error);
}
