// The CD-audio device over a folder of track files: lengths from their sizes, and the playing
// track read from its file as it sounds, every second frame of the disc's 44100 Hz kept.
#include "platform/plat_cdaudio.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/plat_file.h"
#include "platform/plat_internal.h"

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kDiscFrameBytes = 2352;  // 1/75 s of 44100 Hz 16-bit stereo

struct CdDrive {
  bool open = false;
  std::string folder;
  std::FILE* track = nullptr;  // the playing track, positioned at its next frame
  uint32_t left = 0;           // bytes of it still to play
};
CdDrive g_cd;
std::mutex g_cd_lock;
std::atomic<bool> g_cd_playing{false};
using Hold = std::lock_guard<std::mutex>;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string track_path(int32_t track) {
  char name[32];
  std::snprintf(name, sizeof name, "\\TRACK%02d.WAV", track);
  char path[4096];
  if (!plat_ResolvePath((g_cd.folder + name).c_str(), path, sizeof path)) return {};
  return path;
}

// Opens a track file of the disc's format and answers its bytes of sound; null when it is not one.
std::FILE* open_track(int32_t track, uint32_t* bytes) {
  if (track < 1 || track > 99) return nullptr;
  std::string path = track_path(track);
  if (path.empty()) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  struct stat st {};
  uint8_t h[kHeaderBytes];
  bool good = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kHeaderBytes &&
              std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, "RIFF", 4) == 0 &&
              std::memcmp(h + 8, "WAVEfmt ", 8) == 0 && std::memcmp(h + 36, "data", 4) == 0 && le16(h + 20) == 1 &&
              le16(h + 22) == 2 && le32(h + 24) == 44100 && le16(h + 34) == 16;
  if (!good) {
    std::fclose(f);
    return nullptr;
  }
  // The length is the file's: a header that says more than the file holds is not believed.
  uint64_t present = static_cast<uint64_t>(st.st_size) - kHeaderBytes;
  uint64_t said = le32(h + 40);
  uint64_t n = said < present ? said : present;
  if (n > 0xFFFFFFF0u) n = 0xFFFFFFF0u;
  *bytes = static_cast<uint32_t>(n) & ~3u;
  return f;
}

void close_track() {
  if (g_cd.track) std::fclose(g_cd.track);
  g_cd.track = nullptr;
  g_cd.left = 0;
  g_cd_playing.store(false);
}

}  // namespace

int32_t plat_CdOpen(const char* folder) {
  if (!folder || !*folder) return -1;
  char path[4096];
  struct stat st {};
  if (!plat_ResolvePath(folder, path, sizeof path) || stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  Hold hold(g_cd_lock);
  close_track();
  g_cd.open = true;
  g_cd.folder = folder;
  return 0;
}

void plat_CdClose() {
  Hold hold(g_cd_lock);
  close_track();
  g_cd.open = false;
  g_cd.folder.clear();
}

int32_t plat_CdTrackLength(int32_t track, int32_t* minutes, int32_t* seconds, int32_t* frames) {
  Hold hold(g_cd_lock);
  if (!g_cd.open) return -1;
  uint32_t bytes = 0;
  std::FILE* f = open_track(track, &bytes);
  if (!f) return -1;
  std::fclose(f);
  uint32_t disc_frames = bytes / kDiscFrameBytes;
  if (minutes) *minutes = static_cast<int32_t>(disc_frames / (75 * 60));
  if (seconds) *seconds = static_cast<int32_t>(disc_frames / 75 % 60);
  if (frames) *frames = static_cast<int32_t>(disc_frames % 75);
  return 0;
}

int32_t plat_CdPlay(int32_t track) {
  Hold hold(g_cd_lock);
  if (!g_cd.open) return -1;
  close_track();
  uint32_t bytes = 0;
  g_cd.track = open_track(track, &bytes);
  if (!g_cd.track) return -1;
  g_cd.left = bytes;
  g_cd_playing.store(true);
  return 0;
}

void plat_CdStop() {
  Hold hold(g_cd_lock);
  close_track();
}

int32_t plat_CdPlaying() { return g_cd_playing.load() ? 1 : 0; }

void plat_internal_CdRender(int32_t* sums, uint32_t frames) {
  if (!g_cd_playing.load()) return;
  Hold hold(g_cd_lock);
  if (!g_cd.track) return;
  // Two disc frames for each output frame, averaged.
  uint8_t disc[256 * 8];
  while (frames > 0 && g_cd.left >= 8) {
    uint32_t n = frames < 256 ? frames : 256;
    if (n * 8 > g_cd.left) n = g_cd.left / 8;
    size_t got = std::fread(disc, 8, n, g_cd.track);
    if (got == 0) {
      g_cd.left = 0;
      break;
    }
    for (size_t i = 0; i < got; ++i) {
      const uint8_t* p = disc + i * 8;
      sums[0] += (static_cast<int16_t>(le16(p)) + static_cast<int16_t>(le16(p + 4))) / 2;
      sums[1] += (static_cast<int16_t>(le16(p + 2)) + static_cast<int16_t>(le16(p + 6))) / 2;
      sums += 2;
    }
    g_cd.left -= static_cast<uint32_t>(got) * 8;
    frames -= static_cast<uint32_t>(got);
  }
  if (g_cd.left < 8) close_track();
}
