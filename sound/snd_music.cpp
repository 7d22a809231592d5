// The music bank's reader and pump: the entry table checked against the file, one chunk a tick
// into a ring of sixteen read buffers, and the program run between entries.
#include "sound/snd_music.h"

#include <cstring>

#include "shell/bytes.h"
#include "shell/efile.h"
#include "sound/snd.h"
#include "sound/snd_musprog.h"
#include "sound/snd_stream.h"

_MUSIC_BANK_STATE snd_MusicBank = {0, 0, {}, 0, 0, 0, 0, 0, 0, 0, 255, -1};

namespace {

// The open bank file and the program; both null while closed.
_EFILE* g_file = nullptr;
_MUSIC_PROGRAM* g_program = nullptr;
// The read ring: a buffer is overwritten only sixteen reads after it was queued, by when the
// mixer, which never holds more than fourteen, has finished with it.
uint8_t g_buffers[MUSIC_READ_BUFFERS][MUSIC_BUFFER_BYTES];

constexpr int32_t kFull = 255 << 16;

int32_t clamp_volume(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }

// Reads the header and the entry table; false refuses the bank.
bool read_table(uint32_t file_size) {
  uint8_t header[24];
  if (efile_Read(g_file, header, 24) != 24) return false;
  uint32_t table = bytes_U32(header + 16), count = bytes_U32(header + 20);
  if (count > MUSIC_MAX_ENTRIES || table > file_size || uint64_t{count} * 32 > file_size - table) return false;
  if (efile_Seek(g_file, static_cast<int32_t>(table), 0) < 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t e[32];
    if (efile_Read(g_file, e, 32) != 32) return false;
    _MUSIC_ENTRY& entry = snd_MusicBank.entries[i];
    entry = {bytes_U32(e + 16), bytes_U32(e + 20), bytes_U32(e + 24)};
    // An entry whose chunks do not fit the read buffers, that is shorter than one chunk or that
    // ends past the file is skipped when selected.
    bool usable = entry.chunk_size >= MUSIC_CHUNK_HEAD && entry.chunk_size <= MUSIC_BUFFER_BYTES &&
                  entry.length >= entry.chunk_size && entry.offset <= file_size &&
                  entry.length <= file_size - entry.offset;
    if (!usable) entry.chunk_size = 65536;
  }
  snd_MusicBank.entry_count = static_cast<int32_t>(count);
  return true;
}

}  // namespace

int32_t snd_OpenMusicBank(const char* bank_file, const char* program_file, const char* entry) {
  if (snd_MusicBank.open) snd_CloseMusicBank();
  g_file = efile_Open(bank_file, EFILE_READ);
  if (!g_file) return 0;
  g_program = snd_LoadMusicProgram(program_file);
  uint32_t size = static_cast<uint32_t>(efile_Size(g_file));
  if (!g_program || !read_table(size)) {
    snd_FreeMusicProgram(g_program);
    g_program = nullptr;
    efile_Close(g_file);
    g_file = nullptr;
    snd_MusicBank.entry_count = 0;
    return 0;
  }
  snd_StartMusicTrack(g_program, entry);
  snd_MusicBank.open = 1;
  snd_MusicBank.bytes_left = 0;
  snd_MusicBank.level = 255;
  snd_MusicBank.volume = snd_MusicBank.target = kFull;
  snd_MusicBank.step = 0;
  snd_MusicBank.read_index = 0;
  snd_MusicBank.last_entry = -1;
  snd_ResetStream();
  return 0;
}

void snd_CloseMusicBank() {
  snd_MusicBank.open = 0;
  snd_MusicBank.read_index = 0;
  snd_MusicBank.bytes_left = 0;
  snd_ResetStream();
  snd_StopMusicTrack();
  snd_FreeMusicProgram(g_program);
  g_program = nullptr;
  if (g_file) efile_Close(g_file);
  g_file = nullptr;
}

void snd_MusicSelectEntry(int32_t index) {
  if (!snd_MusicBank.open && !g_file) return;
  if (index < 0 || index >= snd_MusicBank.entry_count) index = 0;
  snd_MusicBank.last_entry = index;
  if (snd_MusicBank.entry_count == 0) return;
  const _MUSIC_ENTRY& e = snd_MusicBank.entries[index];
  snd_MusicBank.bytes_left = static_cast<int32_t>(e.length);
  snd_MusicBank.chunk_size = e.chunk_size;
  if (e.chunk_size >= 65536) {
    snd_MusicBank.bytes_left = 0;
    return;
  }
  int32_t chunks = static_cast<int32_t>(e.length / e.chunk_size);
  snd_MusicBank.step = (snd_MusicBank.target - snd_MusicBank.volume) / chunks;
  snd_MusicBank.position = e.offset;
  efile_Seek(g_file, static_cast<int32_t>(e.offset), 0);
}

void snd_MusicSetVolumeNow(int32_t v) {
  v = v < 0 ? 0 : (v > 255 ? 255 : v);
  snd_MusicBank.volume = snd_MusicBank.target = v << 16;
}

void snd_MusicSetVolumeTarget(int32_t v) {
  v = v < 0 ? 0 : (v > 255 ? 255 : v);
  snd_MusicBank.target = v << 16;
}

void snd_MusicTick() {
  _MUSIC_BANK_STATE& b = snd_MusicBank;
  if (!b.open) return;
  if (b.bytes_left <= 0) {
    snd_RunMusicTrack();
    return;
  }
  if (snd_StreamQueued() > MUSIC_QUEUE_AHEAD) return;
  uint8_t* buffer = g_buffers[b.read_index];
  // A failed read leaves the position where it was: the same chunk is tried next tick.
  if (efile_Seek(g_file, static_cast<int32_t>(b.position), 0) < 0 ||
      efile_Read(g_file, buffer, static_cast<int32_t>(b.chunk_size)) != static_cast<int32_t>(b.chunk_size))
    return;
  b.position += b.chunk_size;
  snd_SetMusicVolume(((b.volume >> 16) * b.level) >> 8);
  uint32_t count = bytes_U32(buffer), shifts = bytes_U32(buffer + 4);
  if (count > b.chunk_size - MUSIC_CHUNK_HEAD) count = b.chunk_size - MUSIC_CHUNK_HEAD;
  snd_QueueStreamBuffer(buffer + MUSIC_CHUNK_HEAD, count, shifts & 0xFF, (shifts >> 8) & 0xFF);
  b.bytes_left -= static_cast<int32_t>(b.chunk_size);
  b.read_index = (b.read_index + 1) % MUSIC_READ_BUFFERS;
  b.volume = clamp_volume(b.volume + b.step);
}

void snd_SetMusicLevel(int32_t level) { snd_MusicBank.level = level < 0 ? 0 : (level > 255 ? 255 : level); }

int32_t snd_MusicLevel() { return snd_MusicBank.level; }

void snd_SetMusicVariable(int32_t n, int32_t value) { snd_SetMusicVar(n, value); }

int32_t snd_MusicVariable(int32_t n) { return snd_GetMusicVar(n); }

int32_t snd_MusicBankOpen() { return snd_MusicBank.open; }
