// The KVF archive writer: a 20-byte header, a directory of 32-byte entries and the entries' data stored plainly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KVFW_ENTRY {
  std::string name;  // at most 15 characters, without directory
  std::vector<uint8_t> data;
};

// The archive's bytes: the header (entry count at 8, directory offset at 16), the
// directory right after it, then each entry's data. Answers false (with the reason) for a
// name that is empty, too long, or holds a separator.
bool kvfw_Build(const std::vector<KVFW_ENTRY>& entries, std::vector<uint8_t>* out, std::string* error);
// Builds and writes the archive to path.
bool kvfw_Write(const std::string& path, const std::vector<KVFW_ENTRY>& entries, std::string* error);

// Helpers shared by the writers.
void kvfw_PutU32(std::vector<uint8_t>* out, uint32_t value);
void kvfw_SetU32(std::vector<uint8_t>* out, size_t offset, uint32_t value);
bool kvfw_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
std::vector<uint8_t> kvfw_Bytes(const std::string& text);
