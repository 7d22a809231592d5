// The sound-trigger bank writer: every record field by field, little-endian.
#include "tools/bank_writer.h"

#include <cstring>

namespace {

// Builds the bank in two passes: the first walks sets, layers, members and sounds to fix every
// block's offset, the second fills a zeroed buffer of exactly that size. The offsets gathered
// first are the links written later, so both passes must agree on order and record sizes. Bytes
// that no statement writes stay zero. The index bankw_AddSound returns is the number a member's
// sound field takes.
void put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  f[at] = static_cast<uint8_t>(v);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  put16(f, at, v & 0xFFFF);
  put16(f, at + 2, v >> 16);
}

// Record sizes in bytes, which may exceed the fields written: a member's last field ends at 20 of
// 28. A set has room for nine layer offsets (bytes 40 to 75), a layer for eight member offsets
// (bytes 16 to 47).
constexpr uint32_t kHeader = 24, kSound = 52, kTrigger = 12, kDirectory = 20, kSet = 80, kLayer = 48, kMember = 28;

}  // namespace

std::vector<uint8_t> bankw_Build(const BANKW_BANK& bank) {
  size_t at = kHeader + bank.sounds.size() * kSound + bank.triggers.size() * kTrigger;
  // Zero can stand for "no sets" because a real directory lies at 24 or beyond, after the header.
  size_t directory = bank.sets.empty() ? 0 : at;
  if (directory) at += kDirectory + bank.sets.size() * kSet;
  // The layers and members, then the images.
  std::vector<std::vector<size_t>> layer_at(bank.sets.size());
  std::vector<std::vector<std::vector<size_t>>> member_at(bank.sets.size());
  for (size_t s = 0; s < bank.sets.size(); ++s)
    for (const BANKW_LAYER& layer : bank.sets[s].layers) {
      layer_at[s].push_back(at);
      at += kLayer;
      member_at[s].emplace_back();
      for (size_t m = 0; m < layer.members.size(); ++m) {
        member_at[s].back().push_back(at);
        at += kMember;
      }
    }
  std::vector<size_t> wav_at;
  for (const BANKW_SOUND& sound : bank.sounds) {
    // Images follow each other without padding. With one sound, one trigger and no sets, the image
    // starts at 24 + 52 + 12 = 88.
    wav_at.push_back(at);
    at += sound.wav.size();
  }
  std::vector<uint8_t> f(at, 0);
  put32(f, 0, kHeader);
  put32(f, 8, static_cast<uint32_t>(bank.sounds.size()));
  put32(f, 12, static_cast<uint32_t>(bank.triggers.size()));
  put32(f, 16, static_cast<uint32_t>(directory));
  size_t p = kHeader;
  for (size_t i = 0; i < bank.sounds.size(); ++i, p += kSound) {
    const BANKW_SOUND& sound = bank.sounds[i];
    // Copying at most 23 bytes leaves byte 23 of the record zero, so a longer name is cut but
    // still terminated.
    std::memcpy(&f[p], sound.name.data(), sound.name.size() < 23 ? sound.name.size() : 23);
    put32(f, p + 24, static_cast<uint32_t>(wav_at[i]));
    put32(f, p + 28, static_cast<uint32_t>(sound.wav.size()));
    f[p + 33] = sound.volume;
    // An empty last image has an offset equal to the file's size, where f has no element to point
    // at.
    if (!sound.wav.empty()) std::memcpy(&f[wav_at[i]], sound.wav.data(), sound.wav.size());
  }
  // The sound loop left p just past the last sound record, which is where the triggers begin.
  for (const BANKW_TRIGGER& t : bank.triggers) {
    for (int k = 0; k < 3; ++k) put16(f, p + k * 2, t.keys[k]);
    put16(f, p + 6, t.is_set);
    put16(f, p + 8, t.index);
    p += kTrigger;
  }
  if (!directory) return f;
  put32(f, directory, kDirectory);
  put32(f, directory + 4, static_cast<uint32_t>(bank.sets.size()));
  put32(f, directory + 8, static_cast<uint32_t>(directory + kDirectory));
  p = directory + kDirectory;
  for (size_t s = 0; s < bank.sets.size(); ++s, p += kSet) {
    const BANKW_SET& set = bank.sets[s];
    put32(f, p + 28, static_cast<uint32_t>(set.pitch_base));
    put32(f, p + 32, static_cast<uint32_t>(set.pitch_range));
    put32(f, p + 36, static_cast<uint32_t>(set.layers.size()));
    put32(f, p + 76, set.flags);
    for (size_t l = 0; l < set.layers.size(); ++l) {
      const BANKW_LAYER& layer = set.layers[l];
      size_t lp = layer_at[s][l];
      // Links are offsets from the start of the file, not from the set or the directory.
      put32(f, p + 40 + l * 4, static_cast<uint32_t>(lp));
      put16(f, lp, static_cast<uint32_t>(layer.members.size()));
      put16(f, lp + 2, layer.next);
      put32(f, lp + 4, layer.range);
      put32(f, lp + 8, layer.flags);
      for (size_t m = 0; m < layer.members.size(); ++m) {
        const BANKW_MEMBER& member = layer.members[m];
        size_t mp = member_at[s][l][m];
        put32(f, lp + 16 + m * 4, static_cast<uint32_t>(mp));
        put32(f, mp, member.sound);
        put32(f, mp + 4, static_cast<uint32_t>(member.pitch_base));
        put32(f, mp + 8, static_cast<uint32_t>(member.pitch_range));
        put32(f, mp + 12, member.volume);
        put32(f, mp + 16, member.max_volume);
      }
    }
  }
  return f;
}

// When the name exists, its first image and volume stay and the ones passed here are ignored.
uint16_t bankw_AddSound(BANKW_BANK* bank, const std::string& name, const std::vector<uint8_t>& wav, uint8_t volume) {
  for (size_t i = 0; i < bank->sounds.size(); ++i)
    if (bank->sounds[i].name == name) return static_cast<uint16_t>(i);
  bank->sounds.push_back({name, wav, volume});
  return static_cast<uint16_t>(bank->sounds.size() - 1);
}
