// One input through the lobby browser's tokenizer and its PCX conversion: the fuzzing target of the sanitizer build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lobby/html.h"
#include "lobby/pic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  const int32_t length = static_cast<int32_t>(size);
  // A block of exactly the input's size, so that a read past the page is seen.
  std::vector<char> page(data, data + size);
  int32_t position = 0;
  for (int32_t n = 0; n <= length && html_NextToken(page.data(), length, &position); ++n) {
  }
  DESK_SURFACE* mask = nullptr;
  DESK_SURFACE* picture = pic_ConvertPcx(data, length, &mask);
  desk_SurfaceFree(picture);
  desk_SurfaceFree(mask);
  return 0;
}
