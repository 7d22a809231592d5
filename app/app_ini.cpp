// APP.INI beside the program: the skip keys of the two start-up checks, read and rewritten.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "shell/efile.h"
#include "shell/estr.h"
#include "shell/print.h"

_APP_INI app_Ini = {0, 0};

namespace {

constexpr char kIniName[] = "APP.INI";
constexpr size_t kLineLimit = 1023;

// The standard text-to-integer reading: blanks, a sign, digits up to the first non-digit.
int32_t read_integer(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The file's lines: LF ends a line, CR is dropped, a longer line is cut at 1023 characters.
std::vector<std::string> split_lines(const std::vector<char>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != 0 && line.size() < kLineLimit) {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Calls visit(key, value) for each key line: not empty, not a "//" comment, two words or more.
template <typename Visit>
void for_each_key(const std::vector<std::string>& lines, Visit visit) {
  for (const std::string& line : lines) {
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    char buffer[APP_WORD_TEXT];
    char* words[APP_MAX_WORDS];
    if (app_SplitWords(line.c_str(), buffer, words) < 2) continue;
    visit(words[0], read_integer(words[1]));
  }
}

}  // namespace

void app_ClearIniValues() { app_Ini = {0, 0}; }

void app_ReadIniFile() {
  app_ClearIniValues();
  if (!efile_ExistsSingle(kIniName)) {
    app_WriteIniFile();
    return;
  }
  _EFILE* file = efile_Open(kIniName, EFILE_READ | EFILE_SHARED);
  if (!file) return;
  std::vector<char> bytes;
  int32_t size = efile_Size(file);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    int32_t got = efile_Read(file, bytes.data(), size);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  efile_Close(file);
  std::vector<std::string> lines = split_lines(bytes);
  int32_t version = 0;
  for_each_key(lines, [&](const char* key, int32_t value) {
    if (estr_EqualNoCase(key, "VERSION")) version = value;
  });
  if (version < 1) return;
  for_each_key(lines, [&](const char* key, int32_t value) {
    if (estr_EqualNoCase(key, "SKIP_16BIT_CHECK"))
      app_Ini.skip_16bit_check = value;
    else if (estr_EqualNoCase(key, "SKIP_BAD3DFXDLLS_CHECK"))
      app_Ini.skip_bad3dfxdlls_check = value;
  });
}

void app_WriteIniFile() {
  // The lines are gathered first and saved whole, so the old file stays until the new one is complete.
  std::string text;
  auto put = [&text](const char* line) {
    text += line;
    text += "\r\n";
  };
  char line[64];
  put("//############################################");
  put("// Quillmark Application Init File");
  put("//############################################");
  put("");
  print_Format("VERSION %ld", line, sizeof(line), 1);
  put(line);
  put("");
  print_Format("SKIP_16BIT_CHECK %ld", line, sizeof(line), app_Ini.skip_16bit_check);
  put(line);
  print_Format("SKIP_BAD3DFXDLLS_CHECK %ld", line, sizeof(line), app_Ini.skip_bad3dfxdlls_check);
  put(line);
  efile_SaveWhole(kIniName, text.data(), static_cast<int32_t>(text.size()));
}
