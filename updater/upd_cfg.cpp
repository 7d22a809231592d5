// The updater's sectioned files: one text loaded at a time, read by the shared sectioned reader with 127-character
// lines.
#include "updater/upd_cfg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/cfgtext.h"
#include "platform/plat_file.h"
#include "platform/plat_keystore.h"

// Loads a sectioned text file into one global block, points one global reader at it, and turns its
// keys and repeated entries into records. The upd_Read functions follow one path: load, copy the
// wanted values into caller memory, close. Since block and reader are shared, loading a second
// file ends the reading of the first, and nothing here locks them, so they belong to one thread at
// a time. Writing the state file and building a drive folder do not touch them.
const char* const upd_ItemAllocText = "ERROR: Could not allocate memory for ADDLINK.";

namespace {

// The open text: from upd_LoadText to upd_CloseText.
std::unique_ptr<char[]> g_block;
_CFG_READER g_reader = {nullptr, 0, nullptr, 0, 0, UPD_FIELD_SIZE};

// Copies at most size - 1 characters and a terminator.
void copy_field(char* out, int32_t size, const char* text, size_t length) {
  // size must be at least 1: with 0, size - 1 would turn into a huge size_t and the bound would be
  // gone.
  size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

void read_text(const char* section, const char* key, char* out) {
  if (!upd_GetValue(section, key, out, UPD_FIELD_SIZE, nullptr)) out[0] = 0;
}

// Copies the field first because it ends at a comma, not at a zero byte. The 23 characters kept
// are more than the 20 digits of the largest 64-bit number. Text without leading digits gives 0,
// and "5000000000" is held at 4294967295 instead of wrapping.
uint32_t field_number(const char* text, size_t length) {
  char digits[24];
  copy_field(digits, sizeof(digits), text, length);
  unsigned long long v = std::strtoull(digits, nullptr, 10);
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// Every value of the key from the section's start, as items; false when one could not be kept.
bool read_items(const char* section, const char* key, std::vector<UPD_ITEM>* items) {
  // A missing section counts as an empty list, not as a failure.
  if (!upd_FindSection(section)) return true;
  char value[UPD_FIELD_SIZE];
  while (upd_GetNextValue(key, value, sizeof(value), nullptr)) {
    UPD_ITEM item;
    upd_ParseItem(value, &item);
    try {
      items->push_back(item);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

// Looks only in [PRECHECK]. A missing key still clears the item, so a record used twice keeps
// nothing from its earlier file.
bool read_item(const char* key, UPD_ITEM* item) {
  char value[UPD_FIELD_SIZE];
  if (!upd_GetValue("PRECHECK", key, value, sizeof(value), nullptr)) {
    upd_ParseItem("", item);
    return false;
  }
  upd_ParseItem(value, item);
  return true;
}

}  // namespace

int32_t upd_LoadText(const char* path) {
  upd_CloseText();
  int32_t file = path ? plat_FileOpen(path, PLAT_FILE_READ) : -1;
  if (file < 0) return 0;
  int32_t size = plat_FileSeek(file, 0, 2);
  std::unique_ptr<char[]> block;
  // The extra byte, zeroed by the trailing (), ends the text. The position must go back to 0 here,
  // as finding the size moved it to the end.
  if (size >= 0 && plat_FileSeek(file, 0, 0) == 0)
    block.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]());
  bool whole = block && plat_FileRead(file, block.get(), size) == size;
  plat_FileClose(file);
  if (!whole) return 0;
  int32_t lines = cfgtext_Prepare(block.get(), size, CFGTEXT_LAST_LINE);
  // The global block is replaced only once the whole text has been read and prepared; a failed
  // load leaves nothing open, as the old text was closed at the start.
  g_block = std::move(block);
  cfgtext_Attach(&g_reader, g_block.get(), size, lines, UPD_FIELD_SIZE);
  return 1;
}

int32_t upd_CloseText() {
  g_block.reset();
  // The reader must let go of the block as well, or its next call would walk through freed memory.
  cfgtext_Attach(&g_reader, nullptr, 0, 0, UPD_FIELD_SIZE);
  return 1;
}

char* upd_NextLine(char* out, int32_t size) { return cfgtext_NextLine(&g_reader, out, size); }

const char* upd_FindSection(const char* name) { return cfgtext_FindSection(&g_reader, name); }

int32_t upd_GetValue(const char* section, const char* key, char* text, int32_t size, int32_t* integer) {
  return cfgtext_GetValue(&g_reader, section, key, text, size, integer);
}

int32_t upd_GetNextValue(const char* key, char* text, int32_t size, int32_t* integer) {
  return cfgtext_GetNextValue(&g_reader, key, text, size, integer);
}

void upd_ParseItem(const char* value, UPD_ITEM* item) {
  // Zeroing first gives missing fields their 0 or empty text. value must not point into *item,
  // since it would be wiped before it is read.
  std::memset(item, 0, sizeof(*item));
  const char* fields[4] = {};
  size_t lengths[4] = {};
  const char* p = value ? value : "";
  // Fields are located by pointer and length, leaving value unchanged. "zph.exe,,77" gives lengths
  // 7, 0 and 2 and no fourth field, so the date is 0 and the size 77. A fifth field is ignored, as
  // the fourth ends at the next comma.
  for (int32_t i = 0; i < 4 && p; ++i) {
    const char* comma = std::strchr(p, ',');
    fields[i] = p;
    lengths[i] = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    p = comma ? comma + 1 : nullptr;
  }
  // A value read from a line keeps nothing past its line end.
  for (int32_t i = 0; i < 4; ++i)
    if (fields[i])
      lengths[i] = std::strcspn(fields[i], "\r\n") < lengths[i] ? std::strcspn(fields[i], "\r\n") : lengths[i];
  copy_field(item->name, sizeof(item->name), fields[0], lengths[0]);
  if (fields[1]) item->date = field_number(fields[1], lengths[1]);
  if (fields[2]) item->size = field_number(fields[2], lengths[2]);
  if (fields[3]) {
    // Only the digest loses its trailing blanks; a name keeps them.
    size_t n = lengths[3];
    while (n > 0 && fields[3][n - 1] == ' ') --n;
    copy_field(item->digest, sizeof(item->digest), fields[3], n);
  }
}

int32_t upd_ReadWizard(const char* path, UPD_WIZARD* wizard) {
  std::memset(wizard, 0, sizeof(*wizard));
  // Set before the load, so a missing file also leaves the default period.
  wizard->period_days = UPD_DEFAULT_PERIOD_DAYS;
  if (!upd_LoadText(path)) return 0;
  read_text("HEADER", "CMD", wizard->cmd);
  read_text("HEADER", "URL", wizard->url);
  read_text("HEADER", "DLG", wizard->dlg);
  int32_t days = 0;
  // No text is wanted here, only the number, hence the null buffer of size 0.
  if (upd_GetValue("HEADER", "PRD", nullptr, 0, &days) && days != 0) wizard->period_days = days;
  read_text("HEADER", "DRIVE", wizard->drive);
  read_text("HEADER", "DIR", wizard->dir);
  read_text("HEADER", "LOCAL", wizard->local);
  read_text("HEADER", "PUBKEY", wizard->pubkey);
  upd_CloseText();
  return 1;
}

bool upd_StateFileName(const char* wizard_name, char* out, int32_t size) {
  if (!out || size <= 0) return false;
  // snprintf returns the length the full name needs, so a result below size means that name and
  // terminator both fit. "zephr.inf" has 9 characters and needs a size of 10. On false, out holds
  // the cut name.
  if (!wizard_name || !*wizard_name) return std::snprintf(out, static_cast<size_t>(size), "update.inf") < size;
  const char* dot = std::strchr(wizard_name, '.');
  int n = static_cast<int>(dot ? dot - wizard_name : static_cast<ptrdiff_t>(std::strlen(wizard_name)));
  return std::snprintf(out, static_cast<size_t>(size), "%.*s.inf", n, wizard_name) < size;
}

int32_t upd_ReadState(const char* path, uint32_t* due) {
  if (!upd_LoadText(path)) return 0;
  char value[UPD_FIELD_SIZE];
  // DAT is taken as text because the reader's integer is an int32_t, which cannot hold due times
  // above 2147483647. *due stays untouched when 0 is returned.
  int32_t found = upd_GetValue("UPDATE", "DAT", value, sizeof(value), nullptr);
  upd_CloseText();
  if (!found) return 0;
  *due = field_number(value, std::strlen(value));
  return 1;
}

bool upd_WriteState(const char* path, uint32_t due) {
  char text[64];
  // The longest text, with a ten-digit time, is 26 characters, so n is never a cut length.
  int n = std::snprintf(text, sizeof(text), "[UPDATE]%c%cDAT=%lu%c%c", '\r', '\n', static_cast<unsigned long>(due),
                        '\r', '\n');
  int32_t file = plat_FileOpen(path, PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (file < 0) return false;
  bool written = plat_FileWrite(file, text, n) == n;
  // The close comes first in the test so that it also runs after a failed write; a failing close
  // makes the result false too.
  return plat_FileClose(file) == 0 && written;
}

int32_t upd_ReadServerConfig(const char* path, UPD_SERVER_CONFIG* config) {
  // Emptied before the load, so a missing file leaves no lists, texts or flags of an earlier one.
  // The three [PRECHECK] items keep their old contents in that case; their flags tell whether they
  // count.
  config->execute.clear();
  config->copy.clear();
  config->remove.clear();
  config->exe[0] = config->dst[0] = config->product[0] = 0;
  config->has_upd = config->has_resexe = config->has_src = false;
  if (!upd_LoadText(path)) return 0;
  read_text("HEADER", "EXE", config->exe);
  read_text("HEADER", "DST", config->dst);
  read_text("HEADER", "PRODUCT", config->product);
  config->has_upd = read_item("UPD", &config->upd);
  config->has_resexe = read_item("RESEXE", &config->resexe);
  config->has_src = read_item("SRC", &config->src);
  // The first list that runs out of memory stops the ones after it. The record then holds what was
  // read so far, and the text is still closed below.
  bool kept = read_items("EXECUTE", "EXE", &config->execute) && read_items("COPY", "COPY", &config->copy) &&
              read_items("REMOVE", "REMOVE", &config->remove);
  upd_CloseText();
  return kept ? 1 : -1;
}

int32_t upd_ReadResourceList(const char* path, std::vector<UPD_ITEM>* items) {
  items->clear();
  if (!upd_LoadText(path)) return 0;
  bool kept = read_items("ADD", "FILE", items);
  upd_CloseText();
  return kept ? 1 : -1;
}

bool upd_DriveFolder(const char* drive, const char* dir, char* out, int32_t size) {
  if (!drive || !*drive || !out || size <= 0) return false;
  // Only the first character counts, so "d:" asks for the same "D" value as "D".
  char letter[2] = {drive[0], 0};
  if (letter[0] >= 'a' && letter[0] <= 'z') letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
  char folder[PLAT_PATH_MAX];
  if (plat_KeyQueryString("Drives", letter, folder, sizeof(folder)) != 0 || !folder[0]) return false;
  std::string joined = folder;
  std::string part;
  // Adds the collected part to the path. Empty parts are dropped, which removes leading, trailing
  // and doubled separators; a ".." part is refused even where it would stay below the root.
  auto add_part = [&]() {
    if (part == "..") return false;
    if (!part.empty()) joined += "\\" + part;
    part.clear();
    return true;
  };
  for (const char* p = dir ? dir : ""; *p; ++p) {
    if (*p == '/' || *p == '\\') {
      if (!add_part()) return false;
    } else {
      part += *p;
    }
  }
  // The last part has no separator after it and is added here. A length equal to size is refused
  // too, since the terminator needs its own byte; out is written only on success.
  if (!add_part() || joined.size() >= static_cast<size_t>(size)) return false;
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return true;
}
