// Test support of the session: hand-written little-endian records and the client's message state.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "session/client.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"

// Bytes of a record as the tables give them, field by field.
struct TestBytes {
  std::vector<uint8_t> b;
  TestBytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  TestBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  TestBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  TestBytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  TestBytes& v3(int32_t x, int32_t y, int32_t z) { return i32(x).i32(y).i32(z); }
  TestBytes& text(const char* s, uint32_t field) {
    size_t n = std::strlen(s);
    for (uint32_t i = 0; i < field; ++i) u8(i < n ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  TestBytes& zeros(uint32_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

inline std::string test_Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}
inline std::string test_Hex(const std::vector<uint8_t>& v) { return test_Hex(v.data(), v.size()); }

// The client's buffers and pool made after a mark, released with it.
class ClientMessages {
 public:
  ClientMessages() {
    testkit_InitPools();
    mark_ = mem_Alloc(0, 4, 0, "test client mark");
    Client = {};
    ok_ = client_InitMessages();
  }
  ~ClientMessages() {
    client_ClearMessages();
    Client = {};
    mem_ReleaseFrom(mark_);
  }
  bool ok() const { return ok_; }

 private:
  void* mark_ = nullptr;
  bool ok_ = false;
};

// The record of the reliable list's node n (0 = the head), as bytes.
inline std::vector<uint8_t> test_ListRecord(int n) {
  _DLL_NODE* node = Client.msg_list;
  while (node && n-- > 0) node = node->next;
  if (!node) return {};
  auto* msg = reinterpret_cast<_CLIENT_MSG*>(node);
  uint16_t size = static_cast<uint16_t>(msg->record[2] | (msg->record[3] << 8));
  return std::vector<uint8_t>(msg->record, msg->record + size);
}
