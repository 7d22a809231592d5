// The BIN text-table writer and source compiler.
#include "tools/bin_writer.h"

#include <cstdint>
#include <cstdlib>

#include "tools/kvf_writer.h"

namespace {

// Turns readable source into a table with binw_Compile, and a table into file bytes with
// binw_Build; the BINW_TABLE is all that passes between them. Both report failure by answering
// false and filling error when one is given. The builder gathers texts and names in side buffers
// while it writes the records that point at them, then appends the buffers, so offsets are known
// before the strings are in place.
void put_text(std::vector<uint8_t>* out, const std::string& s) {
  out->insert(out->end(), s.begin(), s.end());
  out->push_back(0);
}

// Carriage returns are dropped at the right end only, which lets sources with CR LF line ends
// compile.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Quotes come off only as a pair, and before the escapes are read; a lone quote stays as text.
// Escapes work with or without quotes.
bool unescape(const std::string& raw, std::string* out) {
  std::string s = raw;
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out->push_back(s[i]);
      continue;
    }
    // A backslash that ends the text has no character to go with it, so the text is refused.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

bool binw_Build(const BINW_TABLE& table, std::vector<uint8_t>* out, std::string* error) {
  if (!table.groups.empty() && !table.entries.empty()) {
    if (error) *error = "a table has either groups or plain entries";
    return false;
  }
  // Flattening the groups in order gives each item its entry number: with groups of 2 and 3 items,
  // the second group's first item is entry 2. The pointers stay valid because the table is not
  // changed here.
  std::vector<const BINW_ITEM*> items;
  if (table.groups.empty()) {
    for (const BINW_ITEM& i : table.entries) items.push_back(&i);
  } else {
    for (const BINW_GROUP& g : table.groups)
      for (const BINW_ITEM& i : g.items) items.push_back(&i);
  }
  const uint32_t count = static_cast<uint32_t>(items.size());
  out->clear();
  for (char c : {'R', 'T', 'X', 'T'}) out->push_back(static_cast<uint8_t>(c));
  kvfw_PutU32(out, 0);  // the name-table offset, set below
  kvfw_PutU32(out, 0);
  kvfw_PutU32(out, count);
  std::vector<uint8_t> texts;
  for (const BINW_ITEM* i : items) {
    // Taken before the text is appended, and counted from the first text byte rather than the
    // file's start: texts "AB" and "C" get offsets 0 and 3.
    kvfw_PutU32(out, static_cast<uint32_t>(texts.size()));
    for (uint32_t w : i->words) kvfw_PutU32(out, w);
    put_text(&texts, i->text);
  }
  out->insert(out->end(), texts.begin(), texts.end());
  while (out->size() % 4) out->push_back(0);
  // The padding puts the name table on a 4-byte boundary. Two entries with 5 bytes of text end at
  // 16 + 32 + 5 = 53, so it starts at 56.
  const size_t names = out->size();
  kvfw_SetU32(out, 4, static_cast<uint32_t>(names));

  const uint32_t groups = static_cast<uint32_t>(table.groups.size());
  // For a plain table this zero is the whole name table, as the loops below add nothing.
  kvfw_PutU32(out, groups);
  std::vector<uint8_t> group_names, item_names;
  for (const BINW_GROUP& g : table.groups) put_text(&group_names, g.name);
  // Item names follow the group names; offsets count from the first group record.
  const size_t item_base = 8ull * groups + group_names.size();
  for (const BINW_GROUP& g : table.groups) {
    kvfw_PutU32(out, static_cast<uint32_t>(item_base + item_names.size()));
    kvfw_PutU32(out, static_cast<uint32_t>(g.items.size()));
    for (const BINW_ITEM& i : g.items) put_text(&item_names, i.name);
  }
  out->insert(out->end(), group_names.begin(), group_names.end());
  out->insert(out->end(), item_names.begin(), item_names.end());
  return true;
}

// The table is reset first and filled line by line, so after a failure it holds whatever came
// before the bad line.
bool binw_Compile(const std::string& source, BINW_TABLE* table, std::string* error) {
  *table = BINW_TABLE{};
  bool plain_seen = false;
  size_t start = 0;
  // The "<=" also visits the piece after a final newline, which is empty and skipped; start then
  // becomes size + 1 and ends the loop.
  for (int line_no = 1; start <= source.size(); ++line_no) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = trim(source.substr(start, end - start));
    start = end + 1;
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    };
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("a group line ends with ']'");
      // Together with the branch below that takes every entry after a group as an item, this keeps
      // groups and plain entries from mixing, which binw_Build would refuse.
      if (plain_seen) return fail("a group after numbered entries");
      table->groups.push_back({trim(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    // The first '=' splits the line, so a text may contain '=' but a name may not.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected 'name = text'");
    std::string key = trim(line.substr(0, eq));
    BINW_ITEM item;
    // "KEY [a b c] = text": up to three further words after the key.
    size_t open = key.find('[');
    if (open != std::string::npos) {
      if (key.back() != ']') return fail("the entry's words end with ']'");
      std::string list = key.substr(open + 1, key.size() - open - 2);
      key = trim(key.substr(0, open));
      const char* p = list.c_str();
      int32_t n = 0;
      for (;;) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        if (!*p) break;
        char* after = nullptr;
        long long w = std::strtoll(p, &after, 0);
        // No progress means the word is not a number, and n == 3 means a fourth word. Base 0
        // accepts 0x10 as 16, and the lower limit admits negatives: -1 is stored as 0xFFFFFFFF.
        if (after == p || n == 3 || w < INT32_MIN || w > UINT32_MAX) return fail("at most three words of 32 bits");
        item.words[n++] = static_cast<uint32_t>(w);
        p = after;
      }
    }
    if (!unescape(trim(line.substr(eq + 1)), &item.text)) return fail("bad escape in the text");
    if (!table->groups.empty()) {
      if (key.empty()) return fail("an item without a name");
      // Names need to be unique only within their own group.
      for (const BINW_ITEM& i : table->groups.back().items)
        if (i.name == key) return fail("item '" + key + "' given twice");
      item.name = key;
      table->groups.back().items.push_back(item);
      continue;
    }
    char* stop = nullptr;
    long index = std::strtol(key.c_str(), &stop, 10);
    // An empty key needs its own test, since strtol answers 0 for it and stops at the terminator
    // like a good number.
    if (key.empty() || *stop || index < 0 || index > 65535) return fail("an entry number of 0 to 65535");
    plain_seen = true;
    // Numbers may come in any order; the gaps become default items. Entry 5 given first makes six
    // entries, 0 to 5 of them.
    if (table->entries.size() <= static_cast<size_t>(index)) table->entries.resize(static_cast<size_t>(index) + 1);
    if (!table->entries[static_cast<size_t>(index)].text.empty()) return fail("entry " + key + " given twice");
    table->entries[static_cast<size_t>(index)] = item;
  }
  return true;
}
