// The updater's sectioned files: the wizard file, the state file, the server configuration and the resource list.
#pragma once
#include <cstdint>
#include <vector>

// Every text field of these files holds at most 127 characters.
constexpr int32_t UPD_FIELD_SIZE = 128;
// The days between two checks when the wizard file names none (or 0).
constexpr int32_t UPD_DEFAULT_PERIOD_DAYS = 7;
// The failure text of an item that could not be kept.
extern const char* const upd_ItemAllocText;

// The loader: the whole file into one block, CR LF turned into LF and a zero byte, letter case
// kept, a last line without CR LF read as a line. 1 when the whole file was read; 0 when it is
// missing or unreadable (nothing is then open). A text still open is closed first.
int32_t upd_LoadText(const char* path);
// Frees the open text; 1.
int32_t upd_CloseText();
// The sectioned reader over the open text, with lines of at most 127 characters. Section names
// and keys are upper-cased and compared exactly, so the file must write them in upper case.
char* upd_NextLine(char* out, int32_t size);
const char* upd_FindSection(const char* name);
int32_t upd_GetValue(const char* section, const char* key, char* text, int32_t size, int32_t* integer);
int32_t upd_GetNextValue(const char* key, char* text, int32_t size, int32_t* integer);

// An item entry "name,date,size[,digest]": the name, its date in seconds since 1970, its size
// in bytes and the SHA-256 of its bytes in hex (empty when the entry has none).
struct UPD_ITEM {
  char name[UPD_FIELD_SIZE];
  uint32_t date;
  uint32_t size;
  char digest[65];
};
// Cuts the value at its commas; a missing or empty date or size is 0, each field is cut to its size.
void upd_ParseItem(const char* value, UPD_ITEM* item);

// The wizard file's [HEADER] (empty texts for missing keys).
struct UPD_WIZARD {
  char cmd[UPD_FIELD_SIZE];     // the server configuration's name
  char url[UPD_FIELD_SIZE];     // the update server's host name or dotted address
  char dlg[UPD_FIELD_SIZE];     // the product name of the contacting text
  int32_t period_days;          // PRD, 7 when missing or 0
  char drive[UPD_FIELD_SIZE];   // a drive letter: files come from that drive instead of the server
  char dir[UPD_FIELD_SIZE];     // the folder on the server (or below the drive's root)
  char local[UPD_FIELD_SIZE];   // a second folder whose listed items are fetched from there
  char pubkey[UPD_FIELD_SIZE];  // the server configuration's signing key, 64 hex digits
};
// 1 with the record filled; 0 when the file is missing (the record is then cleared).
int32_t upd_ReadWizard(const char* path, UPD_WIZARD* wizard);

// The state file's name for a wizard file: "update.inf" for none, else the wizard file's name
// up to its first "." followed by ".inf". false when it does not fit.
bool upd_StateFileName(const char* wizard_name, char* out, int32_t size);
// [UPDATE] DAT: 1 with the due time, 0 when the file is missing (a first run) or has no DAT.
int32_t upd_ReadState(const char* path, uint32_t* due);
// Writes the file anew as "[UPDATE]\r\nDAT=%lu\r\n"; false when it cannot be written.
bool upd_WriteState(const char* path, uint32_t due);

// The server configuration (the CMD file).
struct UPD_SERVER_CONFIG {
  char exe[UPD_FIELD_SIZE];      // [HEADER] EXE: started at the end of a successful run
  char dst[UPD_FIELD_SIZE];      // [HEADER] DST: the resource archive the packing tool updates
  char product[UPD_FIELD_SIZE];  // [HEADER] PRODUCT: the name in messages
  UPD_ITEM upd, resexe, src;     // [PRECHECK], read in that order
  bool has_upd, has_resexe, has_src;
  std::vector<UPD_ITEM> execute;  // [EXECUTE] EXE
  std::vector<UPD_ITEM> copy;     // [COPY] COPY
  std::vector<UPD_ITEM> remove;   // [REMOVE] REMOVE
};
// 1 with the record filled; 0 when the file is missing, or -1 when an item could not be kept
// (upd_ItemAllocText is its failure).
int32_t upd_ReadServerConfig(const char* path, UPD_SERVER_CONFIG* config);

// "update.lst" [ADD] FILE, repeatable: 1 with the items, 0 when the file is missing, -1 when an
// item could not be kept.
int32_t upd_ReadResourceList(const char* path, std::vector<UPD_ITEM>* items);

// The folder of a drive letter (the key store's "Drives" value of that letter) joined with a
// folder below its root, "/" written as "\": "D" with "patches/new" is "<D's folder>\patches\new".
// false when the letter maps to no folder, the folder climbs with "..", or the result does not fit.
bool upd_DriveFolder(const char* drive, const char* dir, char* out, int32_t size);
