// The streamed music bank: numbered pieces of pre-mixed music read from a loose bank file in
// chunks, fed to the stream ring with a volume ramp per chunk, the next piece chosen by the
// interactive-music program whenever the current one is used up.
#pragma once
#include <cstdint>

constexpr int32_t MUSIC_MAX_ENTRIES = 100;
constexpr uint32_t MUSIC_READ_BUFFERS = 16;
constexpr uint32_t MUSIC_BUFFER_BYTES = 16384;
constexpr uint32_t MUSIC_CHUNK_HEAD = 8;   // byte count, then the left and right level shifts
constexpr int32_t MUSIC_QUEUE_AHEAD = 12;  // no chunk is read while more than this wait

// One entry of the bank's table.
struct _MUSIC_ENTRY {
  uint32_t offset;      // of its data in the file
  uint32_t length;      // bytes of data: whole chunks
  uint32_t chunk_size;  // 1 to 16384; read and queued at a time
};

// The bank's state, cleared when it closes.
struct _MUSIC_BANK_STATE {
  int32_t open;
  int32_t entry_count;
  _MUSIC_ENTRY entries[MUSIC_MAX_ENTRIES];
  int32_t bytes_left;  // of the current entry
  uint32_t chunk_size;
  uint32_t read_index;  // the next of the sixteen read buffers
  uint32_t position;    // of the next chunk in the file
  int32_t volume;       // 8.16, 0 to 255.0
  int32_t target;       // 8.16
  int32_t step;         // added after every chunk
  int32_t level;        // 0 to 255: the front end's music setting
  int32_t last_entry;   // the entry last selected, -1 before the first
};
extern _MUSIC_BANK_STATE snd_MusicBank;

// Opens the loose bank file (not through the archives) and starts the program at the named
// module. Always 0; a missing or malformed bank or program leaves no music playing.
int32_t snd_OpenMusicBank(const char* bank_file, const char* program_file, const char* entry);
// Stops the music, frees the program and closes the bank.
void snd_CloseMusicBank();
// The pump, once per front-end tick: reads and queues one chunk, or runs a slice of the program
// when the current entry is used up.
void snd_MusicTick();
// Level := level clamped to 0..255 (an open sets it to 255).
void snd_SetMusicLevel(int32_t level);
int32_t snd_MusicLevel();
// Global variable n of the running program := value; nothing while no program runs.
void snd_SetMusicVariable(int32_t n, int32_t value);
// Global variable n of the running program, 0 while none runs or n is outside its globals.
int32_t snd_MusicVariable(int32_t n);
// 1 while a bank is open.
int32_t snd_MusicBankOpen();

// What the program calls: select an entry (beyond the table: entry 0), set the volume at once or
// its target (clamped to 0..255).
void snd_MusicSelectEntry(int32_t index);
void snd_MusicSetVolumeNow(int32_t v);
void snd_MusicSetVolumeTarget(int32_t v);
