// The material table shared by every model and the cockpit art: colour materials, pictures from disk and embedded
// pictures.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/bytes.h"
#include "shell/efile.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "world/pak.h"

// Mesh materials keep pointers to these records, so a record must not move while models are in
// use.
_PAK_MATERIAL pak_Materials[PAK_MATERIALS];
// Records below this index are taken. New ones are filled in at this index first and counted
// afterwards.
int32_t pak_MaterialCount = 0;
// Shared by all missing and forgotten pictures, so it must not be freed or converted on behalf of
// one record.
uint8_t pak_CheckPicture[16 * 16];
// Size of the picture last found by pak_FindMaterial; a failed search leaves the old values.
int32_t pak_FoundWidth = 0, pak_FoundHeight = 0;
void (*pak_ProgressCallback)() = nullptr;

namespace {

constexpr uint32_t PICTURE_HEAD = 28;
constexpr uint32_t PICTURE_PALETTE = 768;
// Keeps width times height at 16,777,216 or less, well within int32_t.
constexpr uint32_t MAX_PICTURE_SIDE = 4096;

// The model being loaded: its picture-name prefix and palette (set for each model).
struct LoadContext {
  char prefix[64];
  PALREF* palette;
  bool aspect_check = true;
};
LoadContext g_load;

void make_check_picture() {
  // Draws squares of 8 by 8 pixels in the indices 1 and 255: pixel (0, 0) is 1, (8, 0) is 255 and
  // (8, 8) is 1 again.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) pak_CheckPicture[y * 16 + x] = ((x / 8) ^ (y / 8)) & 1 ? 255 : 1;
}
// Runs during static initialisation, so the picture is ready before the first model is loaded.
const bool g_check_made = (make_check_picture(), true);

bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

_PAK_MATERIAL* find_record(const char* name) {
  // Colour records and forgotten pictures have an empty name, so a search for a real name passes
  // over them.
  for (int32_t i = 0; i < pak_MaterialCount; ++i)
    if (same_name(pak_Materials[i].name, name)) return &pak_Materials[i];
  return nullptr;
}

// "prefix:name", cut to the record's 24 characters.
void joined_name(const char* prefix, const char* name, char* out) {
  // One byte is kept for the terminator. Storing and searching both build the key here, so a name
  // that is cut is cut alike on both sides and still matches.
  size_t at = 0, room = sizeof(_PAK_MATERIAL::name) - 1;
  for (const char* part : {prefix, ":", name})
    for (; *part && at < room; ++part) out[at++] = *part;
  out[at] = 0;
}

// Rounds down: 256 gives 8, 100 gives 6, and both 0 and 1 give 0.
uint8_t log2_of(uint32_t n) {
  uint8_t log = 0;
  while (n > 1) n >>= 1, ++log;
  return log;
}

// Needs both flags on the material. The table flag is only ever set here, so one such material
// marks a shared record for all its users.
void apply_special_rule(const _PAK_MESH_MATERIAL* material, _PAK_MATERIAL* record) {
  if ((material->flags & PAK_MAT_HIGHLIGHT) && (material->flags & PAK_MAT_SPECIAL)) record->flags |= PAK_TABLE_SPECIAL;
}

// Takes the next record; the last record of the table ends the program.
void count_record() {
  // Ending the program as the last slot fills means that the index pak_MaterialCount is still a
  // valid record whenever a caller fills the next one.
  if (++pak_MaterialCount >= PAK_MATERIALS) pak_FatalBox("Material Limited exceeded!", "PAK Loader");
}

// A picture name that stays inside the installation's folders.
bool safe_picture_name(const char* name) {
  return name[0] && !std::strchr(name, '\\') && !std::strchr(name, '/') && !std::strstr(name, "..") &&
         !std::strchr(name, ':');
}

void log_missing_picture(const char* name) {
  if (_EFILE* log = efile_OpenAppend("err.txt")) {
    efile_Print(log, "copy %s p:\n", name);
    efile_Close(log);
  }
}

// Keeps every second pixel of every second row; answers the new width and height.
void halve_picture(uint8_t* pixels, uint32_t* width, uint32_t* height) {
  // Works in place because the write position never overtakes the read position. A 5 by 5 picture
  // becomes 2 by 2, from rows and columns 0 and 2. With a side of 1 nothing is copied, and that
  // side is answered as 1.
  uint32_t w = *width / 2, h = *height / 2;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) pixels[y * w + x] = pixels[(2 * y) * *width + 2 * x];
  *width = w ? w : 1;
  *height = h ? h : 1;
}

void remap_kind2(uint8_t* pixels, int32_t count) {
  // Remap 1 is the normal state between calls, so it is selected again after the conversion.
  pal_SelectPalrefRemap(g_load.palette, 2);
  pal_RemapImage(pixels, count);
  pal_SelectPalrefRemap(g_load.palette, 1);
}

}  // namespace

void pak_SetPicturePrefix(const char* prefix) {
  std::snprintf(g_load.prefix, sizeof g_load.prefix, "%s", prefix ? prefix : "");
}
void pak_SetModelPalette(PALREF* palette) { g_load.palette = palette; }
void pak_SetAspectCheck(bool on) { g_load.aspect_check = on; }

// Brings 0 to 255 down to 0 to 31, so 200 becomes 25. These values are shades and skip the palette
// remap.
void pak_ShiftBytes(uint8_t* pixels, int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0) return;
  for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) pixels[i] >>= 3;
}

// For use when the memory between the two addresses goes away. The records keep their place, so
// material pointers to them stay valid, but they lose their name and show the check picture.
void pak_ForgetMaterialsIn(const void* begin, const void* end) {
  if (!begin || !end) return;
  for (int32_t i = 0; i < pak_MaterialCount; ++i) {
    _PAK_MATERIAL& m = pak_Materials[i];
    // The check picture is passed over, since records that show it own no pixels in the range.
    if (!m.pixels || m.pixels == pak_CheckPicture || !mem_InRange(m.pixels, begin, end)) continue;
    m.name[0] = 0;
    m.pixels = m.current_pixels = pak_CheckPicture;
    m.width = m.height = 16;
    m.texture.texels = nullptr;
  }
}

// Models loaded earlier still point into the table and find zeroed records afterwards, until new
// pictures take those places.
void pak_ClearMaterials() {
  std::memset(pak_Materials, 0, sizeof pak_Materials);
  pak_MaterialCount = 0;
  make_check_picture();
}

uint8_t* pak_FindMaterial(const char* name) {
  _PAK_MATERIAL* record = name ? find_record(name) : nullptr;
  if (!record) return nullptr;
  pak_FoundWidth = record->width;
  pak_FoundHeight = record->height;
  return record->pixels;
}

// Gives the address of the record's pixel pointer, so a caller can exchange the picture in the
// table itself. current_pixels is a separate field and does not follow.
uint8_t** pak_FindMaterialSlot(const char* name) {
  _PAK_MATERIAL* record = name ? find_record(name) : nullptr;
  return record ? &record->pixels : nullptr;
}

_PAK_MATERIAL* pak_FindMaterialRecord(const char* name) { return name ? find_record(name) : nullptr; }

// Looks first for a picture embedded in the model under "prefix:name", then tries the disk. Either
// way the material ends up with a record and with the size of the real picture in place of the
// file's values.
void pak_AddPicture(_PAK_MESH_MATERIAL* material) {
  if (hw3d_Active) material->flags &= static_cast<uint16_t>(~PAK_MAT_SOFTWARE_ONLY);
  char key[sizeof(_PAK_MATERIAL::name)];
  joined_name(g_load.prefix, material->name, key);
  if (_PAK_MATERIAL* embedded = find_record(key)) {
    material->texture = embedded;
    material->log_width = log2_of(embedded->width);
    material->log_height = log2_of(embedded->height);
    embedded->references++;
    embedded->current_pixels = embedded->pixels;
    embedded->log_width = material->log_width;
    embedded->log_height = material->log_height;
    apply_special_rule(material, embedded);
    return;
  }
  // Disk pictures are not searched for by their plain name: each material that gets here takes a
  // new record. The slot counts as taken only at count_record below.
  _PAK_MATERIAL* record = &pak_Materials[pak_MaterialCount];
  std::memset(record, 0, sizeof *record);
  // A packed picture is converted and drawn as no picture: the check picture stands for it.
  uint8_t* pixels =
      safe_picture_name(material->name) ? static_cast<uint8_t*>(img_LoadUnpacked(material->name, 8)) : nullptr;
  // The size of the check picture, used when nothing could be loaded.
  uint32_t width = 16, height = 16;
  if (pixels) {
    width = static_cast<uint32_t>(img_Info.width);
    height = static_cast<uint32_t>(img_Info.height);
  } else {
    log_missing_picture(material->name);
  }
  std::snprintf(record->name, sizeof record->name, "%s", material->name);
  record->references = 1;
  record->pixels = pixels ? pixels : pak_CheckPicture;
  record->current_pixels = record->pixels;
  record->width = static_cast<uint16_t>(width);
  record->height = static_cast<uint16_t>(height);
  record->log_width = material->log_width = log2_of(width);
  record->log_height = material->log_height = log2_of(height);
  // More than 8 to 1 brings up a message, but the picture is still used: 256 by 32 passes, 256 by
  // 16 is reported.
  if (g_load.aspect_check && (width > 8 * height || height > 8 * width)) {
    char text[256];
    print_Format(app_StringGet(47), text, sizeof text, material->name);
    plat_MessageBox(nullptr, text, app_Title(), MB_OK | MB_ICONERROR);
  }
  // The shared check picture is never converted: every missing picture shows it as it is.
  if (pixels) {
    int32_t count = static_cast<int32_t>(width * height);
    if (material->flags & PAK_MAT_GREY)
      pak_ShiftBytes(pixels, static_cast<int32_t>(width), static_cast<int32_t>(height));
    else if (material->flags & PAK_MAT_REMAP2)
      remap_kind2(pixels, count);
    else
      pal_RemapImage(pixels, count);
  }
  apply_special_rule(material, record);
  material->texture = record;
  count_record();
}

// Must run once per material, because the converted colour overwrites the original. Textured
// materials go to pak_AddPicture instead.
void pak_ResolveMaterial(_PAK_MESH_MATERIAL* material) {
  if (material->flags & PAK_MAT_TEXTURED) {
    pak_AddPicture(material);
    return;
  }
  uint32_t red = material->colour & 0xFF, green = material->colour >> 8 & 0xFF, blue = material->colour >> 16 & 0xFF;
  if (material->flags & PAK_MAT_GREY) {
    // The original colour moves up 8 bits and the low byte becomes the shade, red divided by 8. A
    // colour of 0xC8 turns into 0xC819. No table record is used.
    material->colour = material->colour << 8 | red >> 3;
    return;
  }
  int32_t index;
  if (material->flags & PAK_MAT_REMAP2) {
    pal_SelectPalrefRemap(g_load.palette, 2);
    index = pal_NearestColour(static_cast<int32_t>(red), static_cast<int32_t>(green), static_cast<int32_t>(blue));
    pal_SelectPalrefRemap(g_load.palette, 1);
  } else {
    index = pal_NearestColour(static_cast<int32_t>(red), static_cast<int32_t>(green), static_cast<int32_t>(blue));
  }
  // The low byte now holds the palette index and the original three channels sit above it:
  // 0x102030 with index 5 gives 0x10203005.
  material->colour = material->colour << 8 | static_cast<uint32_t>(index & 0xFF);
  _PAK_MATERIAL* record = &pak_Materials[pak_MaterialCount];
  std::memset(record, 0, sizeof *record);
  record->colour = material->colour;
  count_record();
}

// Walks the picture block without changing anything, so pak_LoadFile can refuse a file before it
// builds the model. An empty block is valid and means no pictures.
bool pak_CheckPcxImages(const uint8_t* block, uint32_t block_size) {
  if (block_size == 0) return true;
  if (block_size < 4) return false;
  uint32_t count = bytes_U32(block);
  // 64 bits wide, so adding a large data size cannot wrap past the end test. A count that is too
  // high fails as soon as the block runs out.
  uint64_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + PICTURE_HEAD > block_size) return false;
    const uint8_t* p = block + at;
    uint32_t width = bytes_U32(p + 16), height = bytes_U32(p + 20), data = bytes_U32(p + 24);
    if (!std::memchr(p, 0, 12) || width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
      return false;
    // The palette of 768 bytes follows the packed data only if one of the bytes 12 and 13 is set.
    at += PICTURE_HEAD + uint64_t(data) + ((p[12] | p[13]) ? PICTURE_PALETTE : 0);
    if (at > block_size) return false;
  }
  return true;
}

bool pak_AddPcxImages(const uint8_t* block, uint32_t block_size, const char* prefix) {
  if (!pak_CheckPcxImages(block, block_size)) return false;
  if (block_size == 0) return true;
  uint32_t count = bytes_U32(block);
  // 32 bits are enough here, because the check has shown that the last picture ends within the
  // block.
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = block + at;
    uint32_t width = bytes_U32(p + 16), height = bytes_U32(p + 20), data = bytes_U32(p + 24);
    bool has_palette = (p[12] | p[13]) != 0;
    uint8_t grey = p[14], keep = p[15];
    // Moves on before anything can skip the rest of the pass, so a picture already in the table
    // does not stall the walk.
    at += PICTURE_HEAD + data + (has_palette ? PICTURE_PALETTE : 0);
    if (pak_ProgressCallback) pak_ProgressCallback();
    char key[sizeof(_PAK_MATERIAL::name)];
    joined_name(prefix ? prefix : "", reinterpret_cast<const char*>(p), key);
    // The first picture under a key stays; loading another model with the same prefix and name
    // adds nothing.
    if (find_record(key)) continue;
    _PAK_MATERIAL* record = &pak_Materials[pak_MaterialCount];
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->name, key, sizeof key);
    uint8_t* pixels = static_cast<uint8_t*>(mem_Alloc(width * height, 4, 0, record->name));
    if (!pixels) {
      mem_DumpStatsToFile("MEMSTATS.TXT");
      pak_FatalBox(app_StringGet(44), "pak_AddPcxImages");
    }
    // Data that ends early leaves the rest of the picture at index 0.
    std::memset(pixels, 0, width * height);
    img_DecodePcxRle(p + PICTURE_HEAD, static_cast<int32_t>(data), pixels, static_cast<int32_t>(width * height));
    // Bit 0x04 keeps a picture at full size even when model art is reduced.
    if (app_ShouldReduceModelArt() && !(keep & 0x04)) {
      halve_picture(pixels, &width, &height);
      // If shrinking the block fails, the old and larger one is kept; it already holds the halved
      // picture.
      if (void* smaller = mem_Realloc(pixels, width * height, 4)) pixels = static_cast<uint8_t*>(smaller);
    }
    // Shades take priority: a grey picture ignores both its palette and the choice of remap.
    if (grey & 0x80) {
      pak_ShiftBytes(pixels, static_cast<int32_t>(width), static_cast<int32_t>(height));
    } else {
      if (has_palette) std::memcpy(pal_ImagePalette, p + PICTURE_HEAD + data, PICTURE_PALETTE);
      if (keep & 0x80)
        remap_kind2(pixels, static_cast<int32_t>(width * height));
      else
        pal_RemapImage(pixels, static_cast<int32_t>(width * height));
    }
    // Stored only now, because halving may have moved the pixels and changed the size.
    record->pixels = record->current_pixels = pixels;
    record->width = static_cast<uint16_t>(width);
    record->height = static_cast<uint16_t>(height);
    record->log_width = log2_of(width);
    record->log_height = log2_of(height);
    count_record();
  }
  return true;
}
