// The menu resource writer: sections of KEY = value records in the loader's order and by its grammar.
#include "tools/mnu_writer.h"

#include <algorithm>
#include <cctype>

namespace {

// The sections in the order the loader reads them, and the key each one's first record must have.
const char* const kOrder[] = {"STRINGS",      "IMAGES",     "SOUNDS",     "SOUNDEVENTS", "RGBS",
                              "FONTS",        "CURSORS",    "WINDOWS",    "BUTTONS",     "TEXT_ENTRY_AREAS",
                              "SCROLL_AREAS", "TEXT_AREAS", "IMAGE_AREAS"};

// The rank is the index in kOrder, or -1 for an unknown name. The comparison is exact, so
// mnuw_Build makes names upper-case first.
int section_rank(const std::string& name) {
  for (size_t i = 0; i < std::size(kOrder); ++i)
    if (name == kOrder[i]) return static_cast<int>(i);
  return -1;
}

// The cast to unsigned char matters: toupper is undefined for negative char values.
std::string upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Lower-case letters fail here, so record_line converts the key before asking.
bool name_chars(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Fields that name files: at most 15 characters.
bool is_file_field(const std::string& key, size_t index) {
  // The index counts from 0: the file name is the second field of IMAGE and FONT, but the first of
  // RESOURCE and PWF.
  return ((key == "IMAGE" || key == "FONT") && index == 1) || ((key == "RESOURCE" || key == "PWF") && index == 0);
}

// Needs a non-null error. An empty field passes; the callers decide what it means.
bool check_field(const std::string& key, size_t index, const std::string& field, bool blanks_allowed,
                 std::string* error) {
  size_t limit = is_file_field(key, index) ? 15 : 63;
  auto bad = [&](const std::string& why) {
    *error = key + " field " + std::to_string(index + 1) + " \"" + field + "\": " + why;
    return false;
  };
  // A comma separates fields in the written line, so one inside a field would read as two. This
  // holds for a STRING's text too.
  if (field.find(',') != std::string::npos) return bad("holds a comma");
  if (field.find(';') != std::string::npos) return bad("holds a semicolon");
  if (field.find_first_of("\r\n") != std::string::npos) return bad("holds a line end");
  if (!blanks_allowed && field.find_first_of(" \t") != std::string::npos) return bad("holds a blank");
  if (field.size() > limit) return bad("longer than " + std::to_string(limit) + " characters");
  return true;
}

// Appends the line only after every check has passed, so a refused record adds nothing to the
// text.
bool record_line(const MNUW_RECORD& r, std::string* out, std::string* error) {
  std::string key = upper(r.key);
  if (!name_chars(key)) {
    *error = "bad key \"" + r.key + "\"";
    return false;
  }
  std::string value;
  // Raw skips the field checks and the NULL for an empty field, but the key check and the 255
  // limit still apply.
  if (r.raw) {
    value = r.fields.empty() ? "" : r.fields[0];
  } else if (key == "STRING") {
    if (r.fields.size() != 2) {
      *error = "STRING takes an id and a text";
      return false;
    }
    if (!check_field(key, 0, r.fields[0], false, error) || !check_field(key, 1, r.fields[1], true, error)) return false;
    // check_field lets an empty id through, so it is refused here; an empty text is allowed.
    if (r.fields[0].empty()) {
      *error = "STRING without an id";
      return false;
    }
    value = r.fields[0] + "," + r.fields[1];
  } else {
    for (size_t i = 0; i < r.fields.size(); ++i) {
      if (!check_field(key, i, r.fields[i], false, error)) return false;
      // Fields A, empty and 7 give "A, NULL, 7"; a record without fields gives "KEY=".
      if (i) value += ", ";
      value += r.fields[i].empty() ? "NULL" : r.fields[i];
    }
  }
  // Separators and NULLs count as well: four fields of 63 characters pass singly but make 258
  // together and are refused.
  if (value.size() > 255) {
    *error = key + " value longer than 255 characters";
    return false;
  }
  *out += key + "=" + value + "\r\n";
  return true;
}

}  // namespace

// On failure the output is not restored: it may hold the sections and records written before the
// bad one.
bool mnuw_Build(const MNUW_FILE& file, std::string* out, std::string* error) {
  std::string scratch;
  // Lets the helpers write the reason without testing for null.
  if (!error) error = &scratch;
  out->clear();
  std::vector<MNUW_SECTION> sections = file.sections;
  // Runs before the sort, and with keep_order too, so the comparison never meets a rank of -1.
  for (MNUW_SECTION& s : sections) {
    s.name = upper(s.name);
    if (section_rank(s.name) < 0) {
      *error = "unknown section [" + s.name + "]";
      return false;
    }
  }
  if (!file.keep_order) {
    // Stable, so sections of the same name stay separate and in the order given.
    std::stable_sort(sections.begin(), sections.end(), [](const MNUW_SECTION& a, const MNUW_SECTION& b) {
      return section_rank(a.name) < section_rank(b.name);
    });
    // The single searches: RESOURCE and PWF stand before the lines read after them.
    for (MNUW_SECTION& s : sections) {
      // Both groups keep their own order: X, PWF, Y, RESOURCE becomes PWF, RESOURCE, X, Y. Keys
      // are still as given here, hence the conversion.
      std::stable_partition(s.records.begin(), s.records.end(), [](const MNUW_RECORD& r) {
        std::string key = upper(r.key);
        return key == "RESOURCE" || key == "PWF";
      });
    }
  }
  for (const MNUW_SECTION& s : sections) {
    *out += "[" + s.name + "]\r\n";
    for (const MNUW_RECORD& r : s.records)
      if (!record_line(r, out, error)) return false;
    *out += "\r\n";
  }
  return true;
}
