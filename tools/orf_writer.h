// The mission file writer: the 196-byte header, the nine counted sections and the companion text table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One level object record (76 bytes); the fields the game reads, the rest written as 0.
struct ORFW_OBJECT {
  int32_t x = 0;
  int32_t altitude = -1;  // negative: on the ground
  int32_t z = 0;
  uint8_t render_flags = 0;  // written shifted left by one
  uint8_t side_flags = 0;
  uint8_t create_kind = 0;  // 0 = a static scenery object
  uint8_t heading = 0;
  uint8_t category = 2;
  uint8_t strength = 0;      // byte 17: a category-2 static's strength class, a unit's kind
  uint8_t group = 0;         // byte 18: group number, also the label index
  uint8_t waypoint_set = 0;  // byte 21: a start slot's way-point set
  uint8_t condition = 0;
  uint8_t condition_sense = 0;
  uint16_t condition_variable = 0;
  uint8_t also_neutral = 0;
  uint8_t start_slot = 0;
  uint16_t model_index = 0;
  uint8_t list_bits = 0;   // byte 70: the kind lists the object enters (0x08 the object table)
  uint8_t list_bits2 = 0;  // byte 71
  uint32_t static_index = 0;
};

struct ORFW_MISSION {
  int32_t mission_number = 0;
  uint8_t region = 0;       // 0-based
  uint8_t time_of_day = 1;  // 1-based
  std::string text_file, height_map, water_map, shadow_map, tile_set, tile_map, sky;
  uint32_t flags = 0;
  std::vector<std::array<uint8_t, 8>> lists_a, lists_b;
  std::vector<std::string> model_names;
  std::vector<ORFW_OBJECT> objects;
  std::vector<std::vector<std::array<uint8_t, 12>>> groups;          // members of each group
  std::vector<std::vector<std::array<uint8_t, 24>>> waypoint_lists;  // waypoints of each list
  std::vector<std::array<uint8_t, 76>> triggers;
  std::vector<uint32_t> variables;
  std::vector<std::array<uint8_t, 48>> messages;
};

// The file's bytes (magic "MISS", version 2). Answers false for a name longer than its
// 16-byte field (15 characters and the NUL).
bool orfw_Build(const ORFW_MISSION& mission, std::vector<uint8_t>* out, std::string* error);

// A text table of named groups, each of named items ("MISS 1 HEADERS" with TITLE and DESCRIPTION, ...).
bool orfw_BuildGroupedText(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& groups,
    std::vector<uint8_t>* out, std::string* error);

// The companion text table ("RTXT"): entries "MISS n GOALS" and "MISS n TEXT" for mission
// number + 1 = n, in one unnamed group.
bool orfw_BuildText(int32_t mission_number, const std::string& goals, const std::string& text,
                    std::vector<uint8_t>* out, std::string* error);
