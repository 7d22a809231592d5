// The BIN text-table writer and the compiler of its readable source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BINW_ITEM {
  std::string name;               // the item name (tables with groups only)
  std::string text;               // the entry's text
  uint32_t words[3] = {0, 0, 0};  // the entry's three further words
};

struct BINW_GROUP {
  std::string name;  // may be empty (the menu tables' one group)
  std::vector<BINW_ITEM> items;
};

// A table either has groups (entries numbered group by group) or plain entries (G = 0).
struct BINW_TABLE {
  std::vector<BINW_GROUP> groups;
  std::vector<BINW_ITEM> entries;  // used when groups is empty
};

// The table's bytes: "RTXT", the name-table offset, a zero word, N, N entries of 16 bytes,
// the texts, then the name table (G, G group records, group names, item names).
// Answers false for a table that has both groups and plain entries.
bool binw_Build(const BINW_TABLE& table, std::vector<uint8_t>* out, std::string* error);

// Compiles the readable source:
//   # a comment line
//   [GROUP NAME]        starts a group ("[]" is a group with an empty name)
//   ITEM NAME = text    an item of the current group
//   12 = text           without groups: entry 12 (entries not given hold empty texts)
//   12 [130 0 7] = text an entry (or item) with its three further words, the missing ones 0
// Names and texts are trimmed; a text in double quotes keeps its blanks; the escapes \n,
// \r, \t, \" and \\ stand for their characters. Answers false with "line N: reason".
bool binw_Compile(const std::string& source, BINW_TABLE* table, std::string* error);
