// The part-information writer: part names and, per level of detail, the links from names to part indices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PIBW_LINK {
  uint32_t part_index;
  std::string name;  // the part name (one node per distinct name)
};

struct PIBW_DETAIL {
  uint32_t lod;
  std::vector<PIBW_LINK> links;
};

// Where the builder put things, for tests that damage a file on purpose.
struct PIBW_LAYOUT {
  std::vector<uint32_t> names;    // name nodes
  std::vector<uint32_t> details;  // detail entries
  std::vector<uint32_t> links;    // part links, all entries in order
};

std::vector<uint8_t> pibw_Build(const std::vector<PIBW_DETAIL>& details, PIBW_LAYOUT* layout = nullptr);
