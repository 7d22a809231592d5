// The renderer plug-in's state and routines, shared by its files: one board, one window.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "graphics/tri.h"
#include "platform/plat_glide.h"

struct PLAT_LIBRARY;

// The plug-in is built with hidden symbols: its five exports are marked.
#define HWG_EXPORT extern "C" __attribute__((visibility("default")))

// The vertex fields the plug-in reads lie where the descriptor's contract puts them.
static_assert(offsetof(_POLY_VERTEX, depth) == 20 && offsetof(_POLY_VERTEX, screen_x) == 24 &&
              offsetof(_POLY_VERTEX, screen_y) == 28 && offsetof(_POLY_VERTEX, u) == 32 &&
              offsetof(_POLY_VERTEX, v) == 36 && offsetof(_POLY_VERTEX, light) == 40 && sizeof(_POLY_VERTEX) == 44);
// Bytes 40 to 43 are the light word's bytes, lowest first.
static_assert(std::endian::native == std::endian::little);

// The runtime's entry points, in the order they are looked up.
// clang-format off
#define HWG_ENTRIES(X) \
  X(grSstQueryBoards) \
  X(grSstQueryHardware) \
  X(grGlideInit) \
  X(grGlideShutdown) \
  X(grGlideGetVersion) \
  X(grSstSelect) \
  X(grSstWinOpen) \
  X(grSstWinClose) \
  X(grTexMinAddress) \
  X(grTexMaxAddress) \
  X(grHints) \
  X(grBufferClear) \
  X(grBufferSwap) \
  X(grClipWindow) \
  X(grSstControl) \
  X(grDepthBufferMode) \
  X(grDepthBufferFunction) \
  X(grDepthMask) \
  X(grDepthBiasLevel) \
  X(grFogColorValue) \
  X(grFogMode) \
  X(grTexClampMode) \
  X(grTexMipMapMode) \
  X(grTexFilterMode) \
  X(grTexCombine) \
  X(grTexDetailControl) \
  X(grTexDownloadMipMap) \
  X(grTexDownloadTable) \
  X(grTexSource) \
  X(grColorMask) \
  X(grColorCombine) \
  X(grConstantColorValue) \
  X(grAlphaBlendFunction) \
  X(grAlphaTestFunction) \
  X(grAlphaTestReferenceValue) \
  X(grAlphaCombine) \
  X(guAlphaSource) \
  X(guDrawTriangleWithClip) \
  X(grDrawLine) \
  X(grDrawPoint) \
  X(grLfbConstantAlpha) \
  X(grLfbLock) \
  X(grLfbUnlock) \
  X(grLfbReadRegion)
// clang-format on

struct HwgEntries {
#define HWG_ENTRY_FIELD(name) decltype(&::name) name;
  HWG_ENTRIES(HWG_ENTRY_FIELD)
#undef HWG_ENTRY_FIELD
};
#define HWG_ENTRY_COUNT(name) +1
static_assert(0 HWG_ENTRIES(HWG_ENTRY_COUNT) == GR_ENTRY_COUNT);
#undef HWG_ENTRY_COUNT

// The render state's fields: what the slots want and what the runtime last received.
struct HwgRenderState {
  int32_t blend;           // 1 to 5
  int32_t alpha_combine;   // 16 to 80
  int32_t colour_combine;  // 256 to 1536
  int32_t fog;             // 1 on, 0 off
  int32_t depth_writes;
  int32_t depth_test;
  int32_t alpha_test;
  int32_t filter;  // 1 bilinear, 0 point sampled
};

// The 13 statistics counters of a frame, in their reporting order.
enum HwgCounter : int32_t {
  HWG_POLYGONS,
  HWG_PALETTES,
  HWG_LOCKS,
  HWG_CACHE_MISSES,
  HWG_UPLOAD_BYTES,
  HWG_ALLOC_FAILS,
  HWG_BUDGET_REFUSALS,
  HWG_ALLOC_REQUESTS,
  HWG_REACHED_STAGE2,
  HWG_REACHED_STAGE3,
  HWG_REACHED_STAGE4,
  HWG_ALLOC_FAILED_ALL,
  HWG_COLOUR_SWITCHES,
  HWG_COUNTERS
};

// Bound by hw3d_GetDescriptor and hw3d_InitOnce; cleared by hw3d_UninitOnce.
struct HwgBound {
  _HW3D_DESCRIPTOR* descriptor = nullptr;
  PLAT_LIBRARY* runtime = nullptr;
  HwgEntries gr{};
  bool ready = false;  // every entry found and the board usable: the slots may call the runtime
  GrHwConfiguration hw{};
  int32_t texture_units = 0;
  uint32_t frame_buffer_bytes = 0;
  int32_t scan_line_interleave = 0;
  int32_t two_unit = 0;  // the two-unit textured-polygon routine is in use
  int32_t active_unit = 0;
};

// Set by hw3d_Open and the mode sets; kept across frames.
struct HwgOpened {
  bool opened = false;
  bool window_open = false;
  int32_t width = 0, height = 0;
  bool depth_buffer = false;
  int32_t clip[4] = {};
  int32_t clear[4] = {};
  uint8_t colours[8][4] = {};  // blue, green, red, spare
  int32_t options[16] = {};
  uint8_t* conversion_buffer = nullptr;  // 128 KB of converted texels
  uint8_t grey_ramp[256 * 4] = {};
  uint32_t texture_range[2][2] = {};  // each unit's lowest and highest texture address
  uint32_t upload_budget = 0;
};

// Per frame: rolled by every swap.
struct HwgFrame {
  uint32_t counter = 0;  // swaps since hw3d_Open
  uint32_t upload_bytes = 0;
  int32_t current[HWG_COUNTERS] = {};
  int32_t last[HWG_COUNTERS] = {};
  char error[96] = {};
  int32_t error_countdown = 0;
};

// The render-state cache: wanted and sent, and the resend of everything at the next flush.
struct HwgCache {
  HwgRenderState wanted{0, 0, 0, 1, 1, 1, 0, 1};
  HwgRenderState sent{};
  bool full_resend = true;
};

// One block of a unit's texture memory: where it lies, the texture it holds and how it is drawn.
struct HwgBlock {
  int32_t unit;
  uint32_t start;
  uint32_t size;
  uint32_t stamp;  // the frame counter of the last frame that drew with it
  GrTexInfo info;
  _HW3D_TEXTURE* owner;
  bool empty;  // every index was 0: nothing is drawn with it
  int32_t s_shift, t_shift;
  HwgBlock* prev;
  HwgBlock* next;
};

struct HwgBlockList {
  HwgBlock* first;
  HwgBlock* last;
  int32_t count;
};

// A unit's texture memory: the used blocks in address order, the free nodes, and the range.
constexpr int32_t HWG_HEAP_NODES = 512;
struct HwgHeap {
  int32_t unit;
  HwgBlockList used;
  HwgBlockList free;
  uint32_t lowest, highest;
  HwgBlock nodes[HWG_HEAP_NODES];
};

// The plug-in's own textures: the sprite disc, the two noise textures and the heat haze's grab.
struct HwgOwnTextures {
  _HW3D_TEXTURE sprite{};
  _HW3D_TEXTURE still_noise{};
  _HW3D_TEXTURE animated_noise{};
  _HW3D_TEXTURE heat{};
  uint8_t still[32 * 32] = {};
  uint8_t animated[32 * 32] = {};
  uint8_t seeds[32 * 32] = {};
  uint16_t heat_texels[256 * 256] = {};
  uint32_t random = 1;  // the state of the noise and jitter generator
};

struct HwgState {
  HwgBound bound;
  HwgOpened opened;
  HwgFrame frame;
  HwgCache cache;
  _HW3D_SETTINGS settings{};
  HwgHeap heaps[2]{};
  const HwgBlock* source[2] = {};  // the block each unit was last given as its source
  void* locked_back = nullptr;
  void* locked_front = nullptr;
  int32_t locked_stride = 0;
  HwgOwnTextures own;
  char stats_text[14][80] = {};
};
extern HwgState hwg;

constexpr int32_t HWG_CONVERSION_BYTES = 0x20000;
constexpr uint32_t HWG_UPLOAD_BUDGET = 0x200000;

// A colour-table entry as the runtime's colour word (red in the low byte).
uint32_t hwg_ColourWord(int32_t index);
// Sets the error text that the statistics show for the next 40 reports.
void hwg_SetError(const char* text);
// Sends the wanted render state (every field after a swap or mode set).
void hwg_Flush();

// The slots, by the part of the plug-in that holds them.
int32_t hwg_Open();
int32_t hwg_SetResolution(int32_t width, int32_t height);
int32_t hwg_SetMode(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer);
int32_t hwg_ModeFits(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer);
int32_t hwg_Close();
int32_t hwg_Control(int32_t code);
void hwg_SetFogColour(int32_t red, int32_t green, int32_t blue);
void hwg_SetDepthBias(int32_t level);
void hwg_SetClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void hwg_SetClearRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void hwg_ClearDepth();
void hwg_ClearRect();
void hwg_SwapBuffers();
void hwg_SetColourEntry(int32_t index, int32_t red, int32_t green, int32_t blue);
int32_t hwg_SetOption(int32_t index, int32_t value);
int32_t hwg_SetPalettizedUpload(int32_t flag);
void hwg_SetTextureConversion(int32_t mode);
void hwg_SetSettingsPair(int32_t s_offset, int32_t t_offset);
void hwg_DrawColourPolygon(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                           uint32_t flags, int32_t shading);
void hwg_DrawLine(const _POLY_VERTEX* a, const _POLY_VERTEX* b, uint32_t colour, uint32_t flags);
void hwg_FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level);

// The texture memory manager over one heap: the reset over a range, a block for a size (or
// none), its release, the eviction of every block, and the bytes used and free. A block never
// holds start and start + size + 8 in two 2 MB pages.
bool hwg_CrossesPage(uint32_t start, uint32_t size);
void hwg_HeapReset(HwgHeap* heap, int32_t unit, uint32_t lowest, uint32_t highest);
HwgBlock* hwg_HeapAllocate(HwgHeap* heap, uint32_t size);
void hwg_HeapRelease(HwgHeap* heap, HwgBlock* block);
void hwg_HeapEvictAll(HwgHeap* heap);
void hwg_HeapUsage(const HwgHeap* heap, uint32_t* used, uint32_t* free);
// A block's texture is no longer resident: its owner forgets it (while it still names it).
void hwg_Evict(HwgBlock* block);
// The heaps of the units: reset over a unit's range (every texture dropped), every texture
// dropped, and the rebuild of both over the ranges read anew.
void hwg_ResetHeap(int32_t unit);
void hwg_EvictAll(int32_t unit);
void hwg_RebuildHeaps();

// The textures: the load slot, the budgeted load of the drawing slots, the unload, the colour
// table download, and a texture's block when it is resident.
int32_t hwg_LoadTexture(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t unit, int32_t expand);
int32_t hwg_LoadOwn(_HW3D_TEXTURE* texture, int32_t unit);
int32_t hwg_LoadBudgeted(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t entry_size, int32_t unit,
                         int32_t expand);
void hwg_UnloadTexture(_HW3D_TEXTURE* texture);
void hwg_DownloadPalette();
HwgBlock* hwg_Resident(const _HW3D_TEXTURE* texture);
// Makes the block the source of a unit, sent only when it changed.
void hwg_UseSource(int32_t unit, const HwgBlock* block);
// The colour curve that every palette colour passes through.
uint8_t hwg_Curve(int32_t i);

void hwg_DrawTexturedOneUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                             _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value);
void hwg_DrawTexturedTwoUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                             _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value);
void* hwg_LockFrameBuffer(int32_t* pitch);
int32_t hwg_UnlockFrameBuffer();
void* hwg_LockFrontBuffer(int32_t* pitch);
void hwg_UnlockFrontBuffer();
int32_t hwg_GetStatsLines(const char** text, int32_t* stride, int32_t* count);
void hwg_HeatBlit();
int32_t hwg_DrawSprites(const void* records, int32_t count, int32_t stride);
// The noise textures: built at the open (with the own textures' records), the animated one again
// at every swap on two units.
void hwg_BuildNoise();
void hwg_AnimateNoise();
// A value of the plug-in's own uniform generator, 0 to range - 1.
uint32_t hwg_Random(uint32_t range);
// The statistics file.
void hwg_DumpStatistics(const char* file_name);
