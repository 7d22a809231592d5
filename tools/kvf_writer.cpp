// The KVF archive writer.
#include "tools/kvf_writer.h"

#include <cstdio>

namespace {
// Header words the reader does not look at: a mark and a format number.
constexpr uint32_t kMark = 0x2046564B;  // "KVF "
// Stored right after the mark, as the second of the header's five words.
constexpr uint32_t kFormat = 1;
}  // namespace

// Shifts the bytes out lowest first, so the file is little-endian whatever the host's own byte
// order.
void kvfw_PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes already in the vector. It doesn't grow it, so offset + 4 must not pass its
// size.
void kvfw_SetU32(std::vector<uint8_t>* out, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> kvfw_Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Names are checked before out is cleared, so a bad name leaves the caller's bytes alone. The size
// check comes later and can leave a partial directory in out, so use it only after true.
bool kvfw_Build(const std::vector<KVFW_ENTRY>& entries, std::vector<uint8_t>* out, std::string* error) {
  for (const KVFW_ENTRY& e : entries) {
    // Fifteen characters leave at least one zero in the 16-byte name field.
    if (e.name.empty() || e.name.size() > 15 || e.name.find_first_of("\\/:") != std::string::npos ||
        e.name.find('\0') != std::string::npos) {
      if (error) *error = "bad archive entry name '" + e.name + "'";
      return false;
    }
  }
  out->clear();
  const uint32_t count = static_cast<uint32_t>(entries.size());
  const uint32_t directory = 20;
  kvfw_PutU32(out, kMark);
  kvfw_PutU32(out, kFormat);
  kvfw_PutU32(out, count);
  kvfw_PutU32(out, 0);
  kvfw_PutU32(out, directory);
  // Data starts right after the directory: two entries give 20 + 64 = 84. The sum is 64-bit so
  // that it can't wrap before the limit check.
  uint64_t offset = directory + 32ull * count;
  for (uint32_t i = 0; i < count; ++i) {
    const KVFW_ENTRY& e = entries[i];
    if (offset + e.data.size() > INT32_MAX) {
      if (error) *error = "archive too large";
      return false;
    }
    kvfw_PutU32(out, i);
    kvfw_PutU32(out, static_cast<uint32_t>(offset));
    kvfw_PutU32(out, static_cast<uint32_t>(e.data.size()));
    kvfw_PutU32(out, 0);
    // Pads the name with zeros, completing the entry's 32 bytes.
    for (size_t c = 0; c < 16; ++c) out->push_back(c < e.name.size() ? static_cast<uint8_t>(e.name[c]) : 0);
    offset += e.data.size();
  }
  // Must keep the directory's order, since each offset is the sum of the sizes before it.
  for (const KVFW_ENTRY& e : entries) out->insert(out->end(), e.data.begin(), e.data.end());
  return true;
}

bool kvfw_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first so that
  // it also runs after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

bool kvfw_Write(const std::string& path, const std::vector<KVFW_ENTRY>& entries, std::string* error) {
  std::vector<uint8_t> bytes;
  return kvfw_Build(entries, &bytes, error) && kvfw_WriteFile(path, bytes, error);
}
