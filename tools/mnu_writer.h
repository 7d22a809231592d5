// The menu resource writer: sections of KEY = value records in the loader's order and by its grammar.
#pragma once
#include <string>
#include <vector>

// One record: a key and its fields. A raw record's single field is written as it stands (fixtures
// of the grammar's traps); every other field is checked.
struct MNUW_RECORD {
  std::string key;
  std::vector<std::string> fields;
  bool raw = false;
};

struct MNUW_SECTION {
  std::string name;
  std::vector<MNUW_RECORD> records;
};

struct MNUW_FILE {
  std::vector<MNUW_SECTION> sections;
  // Keeps sections and records in the order given instead of the loader's (fixtures only).
  bool keep_order = false;
};

// The file's text: CR LF lines, upper-case section names and keys, fields joined by ", " (a
// STRING's id and text by ","), an empty field as "NULL", the sections in the loader's order
// with RESOURCE and PWF first in theirs. Answers false (with the reason) for an unknown section,
// a field holding a blank, a comma or a semicolon (a STRING's text may hold blanks), or a name
// longer than its field (63 characters, 15 for file names).
bool mnuw_Build(const MNUW_FILE& file, std::string* out, std::string* error);
