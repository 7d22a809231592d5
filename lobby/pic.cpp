// Images: the PCX name a page's source stands for, the file found on the disk or the server, decoded into two surfaces.
#include "lobby/pic.h"

#include <cstring>
#include <vector>

#include "common/pcx_rle.h"
#include "lobby/nav.h"

namespace {

constexpr int32_t PCX_HEADER = 128;
constexpr int32_t PCX_PALETTE = 768;
// A scan line longer than this is not taken from the header's bytes-per-line.
constexpr int32_t PCX_MAX_LINE = 2 * PIC_MAX_SIDE;

// The cache: entries are only ever added, for the rest of the run.
PIC_ENTRY cache[PIC_CACHE_SIZE];
int32_t count = 0;

int32_t read16(const uint8_t* p) { return p[0] | p[1] << 8; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int32_t find(const char* name) {
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(cache[i].name, name) == 0) return i;
  return -1;
}

// The PCX file's name: the first of ".GIF", ".JPG", ".PNG" (any case) gets "pcx" for its letters.
void candidate_of(const char* name, char* out) {
  size_t n = std::strlen(name);
  std::memcpy(out, name, n + 1);
  std::vector<char> upper_name(name, name + n + 1);
  for (char& c : upper_name) c = upper(c);
  for (const char* kind : {".GIF", ".JPG", ".PNG"}) {
    if (const char* at = std::strstr(upper_name.data(), kind)) {
      std::memcpy(out + (at - upper_name.data()) + 1, "pcx", 3);
      return;
    }
  }
}

// The header's sides, when the picture is within its bounds: width and height, else false.
bool pcx_sides(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
  if (length < PCX_HEADER + PCX_PALETTE) return false;  // no room for the header and the palette
  if (data[0] != 10 || data[1] != 5 || data[3] != 8) return false;
  if (data[65] != 1) return false;  // a picture of colour planes has no palette indices
  int32_t x0 = read16(data + 4), y0 = read16(data + 6), x1 = read16(data + 8), y1 = read16(data + 10);
  if (x1 < x0 || y1 < y0) return false;
  *width = x1 - x0 + 1;
  *height = y1 - y0 + 1;
  return *width <= PIC_MAX_SIDE && *height <= PIC_MAX_SIDE;
}

}  // namespace

DESK_SURFACE* pic_ConvertPcx(const uint8_t* data, int32_t length, DESK_SURFACE** mask) {
  *mask = nullptr;
  int32_t width = 0, height = 0;
  if (!data || !pcx_sides(data, length, &width, &height)) return nullptr;
  // Rows are as long as the header says when that is a little longer than the width (writers pad
  // to an even length); otherwise exactly the width.
  int32_t line = read16(data + 66);
  if (line < width || line > PCX_MAX_LINE) line = width;
  std::vector<uint8_t> indices(static_cast<size_t>(line) * static_cast<size_t>(height));
  // The run-length data lies between the header and the palette.
  if (img_DecodePcxRle(data + PCX_HEADER, length - PCX_HEADER - PCX_PALETTE, indices.data(),
                       static_cast<int32_t>(indices.size())) < 0)
    return nullptr;
  DESK_SURFACE* m = desk_SurfaceCreate(width, height, 24);
  DESK_SURFACE* picture = desk_SurfaceCreate(width, height, 24);
  if (!m || !picture) {
    desk_SurfaceFree(m);
    desk_SurfaceFree(picture);
    return nullptr;
  }
  const uint8_t* palette = data + length - PCX_PALETTE;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(line);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* rgb = palette + 3 * row[x];
      uint32_t colour = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
      desk_SetPixel(m, x, y, row[x] ? 0 : 0xFFFFFF);
      desk_SetPixel(picture, x, y, row[x] ? colour : 0);
    }
  }
  *mask = m;
  return picture;
}

int32_t pic_CacheAdd(DESK_SURFACE* picture, const char* name, DESK_SURFACE* mask) {
  if (count >= PIC_CACHE_SIZE || !name || std::strlen(name) > PIC_NAME_MAX) return -1;
  PIC_ENTRY& e = cache[count];
  e.picture = picture;
  e.mask = mask;
  std::strcpy(e.name, name);
  return count++;
}

int32_t pic_Fetch(const char* name) {
  if (!name || std::strlen(name) > PIC_NAME_MAX) return -1;
  int32_t index = find(name);
  if (index >= 0) return index;
  char candidate[PIC_NAME_MAX + 1];
  candidate_of(name, candidate);
  // The local file is the name's last part (the whole name when "/" comes only first).
  const char* slash = std::strrchr(candidate + 1, '/');
  const char* local = slash ? slash + 1 : candidate;
  // A fetch that fails leaves no picture behind for the caller to take.
  nav_Page()[0] = 0;
  if (!nav_TryLoadFile(local)) nav_Navigate(candidate, 0);
  return -1;
}

int32_t pic_Load(const char* name) {
  if (!name || !*name || std::strlen(name) > PIC_NAME_MAX) return -1;
  int32_t index = find(name);
  if (index >= 0 || count >= PIC_CACHE_SIZE) return index;
  pic_Fetch(name);
  DESK_SURFACE* mask = nullptr;
  DESK_SURFACE* picture = pic_ConvertPcx(reinterpret_cast<const uint8_t*>(nav_Page()), nav_PageLength(), &mask);
  if (!picture) return -1;
  return pic_CacheAdd(picture, name, mask);
}

const PIC_ENTRY* pic_Entry(int32_t index) { return index >= 0 && index < count ? &cache[index] : nullptr; }
int32_t pic_Count() { return count; }

void pic_Draw(DESK_SURFACE* target, int32_t index, int32_t x, int32_t y) {
  const PIC_ENTRY* e = pic_Entry(index);
  if (!e) return;
  desk_Blit(target, x, y, e->mask, DESK_AND);
  desk_Blit(target, x, y, e->picture, DESK_OR);
}

void pic_Reset() {
  for (int32_t i = 0; i < count; ++i) {
    desk_SurfaceFree(cache[i].picture);
    desk_SurfaceFree(cache[i].mask);
    cache[i] = PIC_ENTRY{};
  }
  count = 0;
}
