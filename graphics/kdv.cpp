// The KDV movie player: the chunk stream through a growing buffer, the header, palette, sound
// and frame chunks, the pacing against the real-time clock and the feed of the sound stream.
#include "graphics/kdv.h"

#include <cstdio>
#include <cstring>

#include "graphics/dd.h"
#include "graphics/frame_hooks.h"
#include "graphics/kdv_decode.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/bytes.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/winput.h"
#include "sound/snd_stream.h"

namespace {

constexpr uint32_t kReadStep = 4096;
constexpr uint32_t kReadAheadLimit = 256 * 1024;
constexpr int32_t kSoundBuffers = 16;
constexpr int32_t kQueuedLimit = 10;
constexpr int32_t kLateFrames = 6;

constexpr uint32_t token(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
constexpr uint32_t kHeader = token("xVDK");
constexpr uint32_t kPalette = token("pVDK");
constexpr uint32_t kMono = token("aVDK");
constexpr uint32_t kStereo = token("sVDK");
constexpr uint32_t kFrame8 = token("iVDK");
constexpr uint32_t kFrame24 = token("i42K");

const char kInvalidFile[] = "ANIMMGR: Invalid KDV File";
const char kShortChunk[] = "ANIMMGR: [BRE] Invalid KDV File";
const char kMismatched[] = "ANIMMGR: Mismatched Player and KDV file";
const char kNoMemory[] = "ANIMMGR: Out of memory";
const char kNoSurface[] = "ANIMMGR: No video surface";

// The file and the chunk buffer: cleared by kdv_Open, released by kdv_Close.
struct ChunkStream {
  uint8_t* buffer = nullptr;  // "Anim video buffer": the chunk being consumed first
  uint32_t buffered = 0;      // bytes in the buffer
  uint32_t chunk = 0;         // size of the chunk at the buffer's start, 0 when none
  uint32_t position = 0;      // sum of the sizes of the chunks taken
  uint32_t file_size = 0;
  uint32_t file_read = 0;  // bytes read from the file so far
  bool open = false;
  bool next_known = false;  // the next chunk's 8-byte header is buffered
  uint32_t next_token = 0, next_size = 0;
};

// The picture: set by the header chunks and kdv_Open.
struct Picture {
  int32_t width = 0, height = 0;
  int32_t depth = 8;  // colour depth of the frames, 8 or 24
  int32_t bits = 8;   // display bits per pixel chosen
  int32_t surface_width = 0, surface_height = 0;
  int32_t offset_rows = 0;  // centring offset in rows of the surface
  uint32_t period = 0;      // ticks of the real-time clock per frame
  uint32_t due = 0;
  int32_t late = 0;
  bool waiting = false;  // a decoded frame waits for its due time
  uint8_t palette[768] = {};
  bool palette_pending = false;
};

// One sound chunk's copy and what its sample blocks hold.
struct SoundBuffer {
  uint8_t* data = nullptr;  // "Anim audio buffer": twice the chunk's data size
  uint32_t data_size = 0;
  uint32_t samples = 0;  // per channel
  uint32_t second = 0;   // offset of the right block's samples (stereo)
  int32_t left_level = 0, right_level = 0;
  bool converted = false;
};

// The ring of sound buffers: allocated by kdv_Open, released by kdv_Close.
struct SoundRing {
  SoundBuffer buffers[kSoundBuffers];
  int32_t index = 7;
  int32_t pending = 0;
  bool stereo = false;
};

// The player's run: error text and end flag, cleared by kdv_Open; the callback and the
// stream stay until changed.
struct Player {
  const char* error = nullptr;
  char token_text[64] = {};
  bool end = false;
  void (*callback)() = nullptr;
};

int32_t device_queue(const uint8_t* data, int32_t length, int32_t left_level, int32_t right_level) {
  return snd_QueueStreamBuffer(data, static_cast<uint32_t>(length), static_cast<uint32_t>(left_level),
                               static_cast<uint32_t>(right_level));
}

const _KDV_STREAM kDeviceStream = {
    snd_StreamQueued,  // buffers waiting in the device's ring
    device_queue,      // queues one buffer; 0 when the ring is full or sound is off
    snd_ResetStream,   // empties the ring
};

ChunkStream g_stream;
Picture g_picture;
SoundRing g_sound;
Player g_player;
const _KDV_STREAM* g_output = &kDeviceStream;

bool fail(const char* text) {
  if (!g_player.error) g_player.error = text;
  return false;
}

uint32_t now() { return static_cast<uint32_t>(app_RealTimeClock.load() >> 32); }

// Resizes the chunk buffer (at least 4 bytes).
bool resize_buffer(uint32_t size) {
  if (size < 4) size = 4;
  void* block = g_stream.buffer ? mem_Realloc(g_stream.buffer, size, 4) : mem_Alloc(size, 4, 0, "Anim video buffer");
  if (!block) return fail(kNoMemory);
  g_stream.buffer = static_cast<uint8_t*>(block);
  return true;
}

// Reads up to count more bytes of the file onto the end of the buffer.
bool read_more(uint32_t count) {
  uint32_t left = g_stream.file_size - g_stream.file_read;
  if (count > left) count = left;
  if (count == 0) return true;
  if (!resize_buffer(g_stream.buffered + count)) return false;
  int32_t got = file_ReadEx(g_stream.buffer + g_stream.buffered, static_cast<int32_t>(count));
  if (got <= 0) {
    // A read that fails ends the file here: what is missing is never read.
    g_stream.file_size = g_stream.file_read;
    return true;
  }
  g_stream.buffered += static_cast<uint32_t>(got);
  g_stream.file_read += static_cast<uint32_t>(got);
  return true;
}

// The next chunk's token and size, when its header is buffered after the current chunk.
void peek_next() {
  uint32_t at = g_stream.chunk;
  g_stream.next_known = g_stream.buffered >= at + 8;
  if (!g_stream.next_known) return;
  g_stream.next_token = bytes_U32(g_stream.buffer + at);
  g_stream.next_size = bytes_U32(g_stream.buffer + at + 4);
}

// Drops the consumed chunk, then makes the next one current with all its bytes buffered.
// False at the end of the file (end flag) or on an error (error text).
bool take_chunk() {
  if (g_stream.chunk) {
    if (g_stream.buffered < g_stream.chunk) return fail(kShortChunk);
    g_stream.buffered -= g_stream.chunk;
    std::memmove(g_stream.buffer, g_stream.buffer + g_stream.chunk, g_stream.buffered);
    g_stream.chunk = 0;
    if (!resize_buffer(g_stream.buffered)) return false;
  }
  if (g_stream.position >= g_stream.file_size) {
    g_player.end = true;
    return false;
  }
  peek_next();
  if (!g_stream.next_known || (g_stream.next_token >> 24) != 'K') return fail(kInvalidFile);
  uint32_t size = g_stream.next_size;
  // A chunk must hold its own header and end inside the file.
  if (size < 8) return fail(kInvalidFile);
  if (size > g_stream.file_size - g_stream.position) return fail(kShortChunk);
  g_stream.position += size;
  if (g_stream.buffered < size + 8 && !read_more(size + 8 - g_stream.buffered)) return false;
  g_stream.chunk = size;
  if (g_stream.buffered < size) return fail(kShortChunk);
  return true;
}

bool invalid_token(uint32_t value) {
  char shown[5];
  for (int32_t i = 0; i < 4; ++i) {
    char c = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
    shown[i] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  shown[4] = 0;
  std::snprintf(g_player.token_text, sizeof g_player.token_text, "ANIMMGR: \"%s\" Invalid Digital Video Token", shown);
  return fail(g_player.token_text);
}

// The frame fits the surface the movie plays in.
bool frame_fits() {
  if (g_picture.width <= 0 || g_picture.height <= 0 || g_picture.width % 4 || g_picture.height % 4)
    return fail(kInvalidFile);
  if (g_picture.surface_width &&
      (g_picture.width > g_picture.surface_width || g_picture.height > g_picture.surface_height))
    return fail(kInvalidFile);
  g_picture.offset_rows = (g_picture.surface_height - g_picture.height) >> 1;
  return true;
}

bool handle_header(const uint8_t* data, uint32_t size) {
  if (size < 20) return fail(kInvalidFile);
  uint32_t version = bytes_U32(data + 16);
  g_picture.depth = version & 0x80000000u ? 24 : 8;
  if ((version & 0x7FFFFFFFu) != 0x22) return fail(kMismatched);
  uint32_t width = bytes_U32(data), height = bytes_U32(data + 4);
  if (width > 4096 || height > 4096) return fail(kInvalidFile);
  g_picture.period = bytes_U32(data + 12);
  if (static_cast<int32_t>(width) != g_picture.width || static_cast<int32_t>(height) != g_picture.height) {
    g_picture.width = static_cast<int32_t>(width);
    g_picture.height = static_cast<int32_t>(height);
    return frame_fits();
  }
  return true;
}

// Checks a sample block at offset at of the chunk's data: its samples lie inside the data.
bool sample_block(const uint8_t* data, uint32_t size, uint32_t at, uint32_t* samples, int32_t* level) {
  if (size < at || size - at < 16) return fail(kShortChunk);
  *samples = bytes_U32(data + at + 4);
  *level = data[at + 12];
  if (*samples > size - at - 16) return fail(kShortChunk);
  return true;
}

bool handle_sound(uint32_t kind, const uint8_t* data, uint32_t size) {
  SoundBuffer sound;
  if (!sample_block(data, size, 0, &sound.samples, &sound.left_level)) return false;
  sound.right_level = sound.left_level;
  if (kind == kStereo) {
    uint32_t right = 0;
    sound.second = 16 + sound.samples;
    if (!sample_block(data, size, sound.second, &right, &sound.right_level)) return false;
    sound.second += 16;
    // The two channels play as pairs: the shorter block sets the length.
    if (right < sound.samples) sound.samples = right;
  }
  g_sound.stereo = kind == kStereo;
  g_sound.index = (g_sound.index + 1) % kSoundBuffers;
  SoundBuffer& slot = g_sound.buffers[g_sound.index];
  void* block = mem_Realloc(slot.data, size * 2 < 4 ? 4 : size * 2, 4);
  if (!block) return fail(kNoMemory);
  sound.data = static_cast<uint8_t*>(block);
  sound.data_size = size;
  std::memcpy(sound.data, data, size);
  slot = sound;
  g_sound.pending += 1;
  return true;
}

bool handle_frame(uint32_t kind, const uint8_t* data, uint32_t size, uint8_t* surface, int32_t pitch) {
  // A frame must be coded for the pixels the surface holds.
  if ((kind == kFrame8) != (g_picture.bits == 8)) return fail(kInvalidFile);
  int32_t bytes = g_picture.bits / 8;
  int32_t surface_width = 0, surface_height = 0;
  dd_GetRenderSize(&surface_width, &surface_height);
  if (pitch < g_picture.width * bytes || surface_width < g_picture.width ||
      surface_height < g_picture.offset_rows + g_picture.height)
    return fail(kNoSurface);
  uint32_t red, green, blue, alpha;
  dd_GetChannelMasks(&red, &green, &blue, &alpha);
  KDV_TARGET target{surface + static_cast<intptr_t>(g_picture.offset_rows) * pitch,
                    pitch,
                    g_picture.width,
                    g_picture.height,
                    red,
                    green,
                    blue};
  bool whole = kind == kFrame8 ? kdv_Decode8(data, size, target) : kdv_Decode24(data, size, target);
  return whole || fail(kShortChunk);
}

// Handles the current chunk: 1 a frame was decoded, 0 another chunk, -1 an error.
int32_t handle_chunk(uint8_t* surface, int32_t pitch) {
  uint32_t kind = bytes_U32(g_stream.buffer);
  const uint8_t* data = g_stream.buffer + 8;
  uint32_t size = g_stream.chunk - 8;
  bool ok = true;
  switch (kind) {
    case kHeader: ok = handle_header(data, size); break;
    case kPalette:
      if (size < 768) return fail(kShortChunk), -1;
      std::memcpy(g_picture.palette, data, 768);
      g_picture.palette_pending = true;
      break;
    case kMono:
    case kStereo: ok = handle_sound(kind, data, size); break;
    case kFrame8:
    case kFrame24:
      if (!surface) return fail(kNoSurface), -1;
      return handle_frame(kind, data, size, surface, pitch) ? 1 : -1;
    default: ok = invalid_token(kind); break;
  }
  return ok ? 0 : -1;
}

// Hands at most one sound chunk to the stream; the others waiting are dropped.
void feed_sound() {
  if (g_sound.pending == 0) return;
  if (g_output->queued() >= kQueuedLimit) {
    g_sound.pending = 0;
    return;
  }
  if (g_sound.stereo) {
    int32_t back = g_sound.pending < kSoundBuffers ? g_sound.pending : kSoundBuffers;
    SoundBuffer& b = g_sound.buffers[(g_sound.index - back + 1 + kSoundBuffers) % kSoundBuffers];
    uint8_t* pairs = b.data + b.data_size;
    if (!b.converted) {
      for (uint32_t i = 0; i < b.samples; ++i) {
        pairs[2 * i] = b.data[16 + i];
        pairs[2 * i + 1] = b.data[b.second + i];
      }
      b.converted = true;
    }
    g_output->queue(pairs, static_cast<int32_t>(2 * b.samples), b.left_level, b.right_level);
  } else {
    SoundBuffer& b = g_sound.buffers[g_sound.index];
    uint8_t* samples = b.data + 16;
    // Each sample becomes a pair, from the end so that nothing is read after it is written.
    for (uint32_t i = b.samples; i-- > 0;) samples[2 * i] = samples[2 * i + 1] = samples[i];
    g_output->queue(samples, static_cast<int32_t>(2 * b.samples), b.left_level, b.left_level);
  }
  g_sound.pending = 0;
}

void present() {
  dd_Present();
  g_picture.late = 0;
  if (g_picture.palette_pending) {
    dd_SetAndApplyPalette(g_picture.palette);
    g_picture.palette_pending = false;
  }
  feed_sound();
}

// Decodes the next frame into the render surface: 1, or 0 at the end or after an error.
int32_t decode_frame() {
  uint8_t* surface = static_cast<uint8_t*>(dd_LockRenderSurface());
  int32_t pitch = dd_RenderPitch();
  int32_t result = 0;
  while (take_chunk()) {
    result = handle_chunk(surface, pitch);
    if (result != 0) break;
  }
  if (surface) dd_UnlockRenderSurface();
  return result == 1 ? 1 : 0;
}

void release_all() {
  for (SoundBuffer& b : g_sound.buffers) {
    if (b.data) mem_Free(b.data);
    b = SoundBuffer{};
  }
  if (g_stream.open) file_CloseEx();
  if (g_stream.buffer) mem_Free(g_stream.buffer);
  g_stream = ChunkStream{};
}

}  // namespace

void kdv_SetFrameCallback(void (*routine)()) { g_player.callback = routine; }
void kdv_SetStream(const _KDV_STREAM* stream) { g_output = stream ? stream : &kDeviceStream; }
const char* kdv_ErrorText() { return g_player.error; }

void kdv_Close() {
  g_output->reset();
  release_all();
}

void kdv_Open(const char* name) {
  g_player.error = nullptr;
  g_player.end = false;
  kdv_Close();
  g_picture = Picture{};
  g_sound.index = 7;
  g_sound.pending = 0;
  g_sound.stereo = false;
  for (SoundBuffer& b : g_sound.buffers) {
    b.data = static_cast<uint8_t*>(mem_Alloc(4, 4, 0, "Anim audio buffer"));
    if (!b.data) {
      fail(kNoMemory);
      return;
    }
  }
  if (!resize_buffer(4)) return;
  int32_t size = file_FileSizeEx(name);
  if (size < 0 || file_OpenEx(name) <= 0) {
    fail(kInvalidFile);
    return;
  }
  g_stream.open = true;
  g_stream.file_size = static_cast<uint32_t>(size);
  if (!read_more(kReadStep)) return;
  peek_next();
  if (!g_stream.next_known || g_stream.next_token != kHeader) {
    fail(kInvalidFile);
    return;
  }
  if (!take_chunk() || handle_chunk(nullptr, 0) != 0) return;
  peek_next();
  if (g_stream.next_known && g_stream.next_token == kPalette && (!take_chunk() || handle_chunk(nullptr, 0) != 0))
    return;
  bool narrow = g_picture.width <= 320;
  g_picture.bits = g_picture.depth > 8 ? 16 : 8;
  g_picture.surface_width = narrow ? 320 : 640;
  g_picture.surface_height = narrow ? 240 : 480;
  if (!frame_fits()) return;
  dd_SetBitsPerPixel(g_picture.bits);
  dd_ApplyModeWithFallback(g_picture.surface_width, g_picture.surface_height);
  g_picture.due = now();
}

int32_t kdv_NextFrame() {
  if (g_player.error || g_player.end || !g_stream.open) return 0;
  if (!g_picture.waiting) {
    if (!decode_frame()) return 0;
    g_picture.due += g_picture.period;
    if (static_cast<int32_t>(g_picture.due - now()) <= 0) {
      // Late: up to five frames are decoded unseen; the sixth is shown and the pacing
      // starts again from now.
      if (++g_picture.late < kLateFrames) {
        feed_sound();
        return 1;
      }
      g_picture.due = now();
      present();
      return 1;
    }
    g_picture.waiting = true;
  }
  // While three quarters of a period remain, the file is read ahead; then the frame shows.
  int32_t remaining = static_cast<int32_t>(g_picture.due - now());
  if (remaining > 0 && 4 * static_cast<int64_t>(remaining) >= 3 * static_cast<int64_t>(g_picture.period)) {
    if (g_stream.buffered < kReadAheadLimit && !read_more(kReadStep)) return 0;
    return 1;
  }
  g_picture.waiting = false;
  present();
  return 1;
}

int32_t kdv_PlayMovie(const char* name, int32_t stop_on_key) {
  if (!file_ExistsEx(name)) return -1;
  kdv_Open(name);
  if (g_player.error) {
    kdv_Close();
    return -2;
  }
  winput_FlushKeys();
  int32_t keep_running = app_State.keep_clock_running.load();
  app_State.keep_clock_running = 0;
  int32_t result = 0;
  bool quit = false;
  for (;;) {
    if (frame_Hooks.pump_messages && frame_Hooks.pump_messages()) {
      quit = true;
      break;
    }
    if (g_player.callback) g_player.callback();
    if (stop_on_key && winput_PopKey()) break;
    if (g_player.error) {
      result = -2;
      break;
    }
    if (app_State.focus.load() && !kdv_NextFrame() && !g_player.error) break;
    if (app_State.window_destroyed) break;
  }
  app_State.keep_clock_running = keep_running;
  kdv_Close();
  // A quit ends the movie and is queued again for the loop that started it, which ends the program with it.
  if (quit) plat_PostQuitMessage(0);
  return result;
}
