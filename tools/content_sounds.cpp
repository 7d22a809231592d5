// The demo's sound banks: synthesised sounds under the names the level's sound lists resolve,
// and a trigger for every key triple the flight and the menus play.
#include "tools/content_sounds.h"

#include <cstdio>

#include "flight/model/level_sounds.h"
#include "tools/sound_synth.h"
#include "tools/wav_writer.h"

namespace {

// The aircraft class's three sound sets: explosions and engine events, cockpit warnings, radio calls.
constexpr uint16_t kEvents = 0x0d, kWarnings = 0x0f, kRadio = 0x0b;
// The cockpit's warning cues: keys (15, 11, n) for cues 1 to 11.
constexpr uint16_t kCockpitCues = 15;
// Position k holds the key of cue k + 1: k = 7 gives key 14 and the sound CUE_8. The keys follow
// no arithmetic rule, and content_FlightSoundKeys repeats them in the same order, so a change here
// has to be made there as well.
constexpr uint16_t kCueKeys[11] = {79, 13, 80, 81, 82, 83, 84, 14, 85, 86, 12};

// Returns the number of the sound within this bank, which is what triggers and set members store.
// A sound added without a volume passes 0 on; the gear and the flaps pass 200.
uint16_t add(BANKW_BANK* bank, const char* name, const WAVW_SOUND& sound, uint8_t volume = 0) {
  return bankw_AddSound(bank, name, wavw_Build(sound), volume);
}

// The middle field tells how the last one is read: 0 here for a sound number, 1 in trigger_set for
// an index into the bank's sets.
void trigger(BANKW_BANK* bank, uint16_t a, uint16_t b, uint16_t c, uint16_t sound) {
  bank->triggers.push_back({{a, b, c}, 0, sound});
}

void trigger_set(BANKW_BANK* bank, uint16_t a, uint16_t b, uint16_t c, const BANKW_SET& set) {
  // The index is taken from the size before the set is appended, so it names the set pushed on the
  // next line. The first set gets 0 and the second 1; with the two lines swapped each trigger
  // would point one past its set.
  bank->triggers.push_back({{a, b, c}, 1, static_cast<uint16_t>(bank->sets.size())});
  bank->sets.push_back(set);
}

// The volume fills both volume fields, and the defaults leave the sound at its full values. A
// pitch of 52000 against the default 65536 is a factor of about 0.79.
BANKW_MEMBER member(uint16_t sound, int32_t pitch = 65536, uint32_t volume = 255) {
  BANKW_MEMBER m;
  m.sound = sound;
  m.pitch_base = pitch;
  m.volume = m.max_volume = volume;
  return m;
}

}  // namespace

// These 32 triples are written out a second time in content_GameBank, and nothing ties the two at
// compile time. The test plays every entry against the built bank, so a triple listed here without
// a trigger there shows up as a failure named by its text.
const CONTENT_SOUND_KEYS content_FlightSoundKeys[] = {
    {{kEvents, 0, 2}, "an engine lights"},
    {{kEvents, 0x13, 2}, "an engine goes out"},
    {{kEvents, 0, 0x4a}, "the afterburner lights"},
    {{kEvents, 0x13, 0x4a}, "the afterburner is cut"},
    {{kEvents, 0, 4}, "the gear moves"},
    {{kEvents, 0, 3}, "the flaps move"},
    {{kEvents, 4, 0}, "touchdown"},
    {{kEvents, 1, 0}, "the aircraft explodes"},
    {{kEvents, 2, 0}, "a mid-air collision"},
    {{kEvents, 1, 0x12}, "a crash into water"},
    {{kEvents, 9, 0}, "the pilot ejects"},
    {{5, 10, 0}, "the parachute opens"},
    {{kWarnings, 0x0d, 0x48}, "the engine warning"},
    {{kWarnings, 0x0b, 0x13}, "the damage warning"},
    {{kRadio, 0x0b, 0x14}, "wingman: tight formation"},
    {{kRadio, 0x0b, 0x15}, "wingman: loose formation"},
    {{kRadio, 0x0b, 0x16}, "wingman: engage"},
    {{kRadio, 0x0b, 0x17}, "wingman: attack my target"},
    {{kRadio, 0x0b, 0x18}, "wingman: break right"},
    {{kRadio, 0x0b, 0x19}, "wingman: break left"},
    {{kRadio, 0x0b, 0x1b}, "wingman: engage attacker"},
    {{kCockpitCues, 11, 79}, "cockpit cue 1"},
    {{kCockpitCues, 11, 13}, "cockpit cue 2"},
    {{kCockpitCues, 11, 80}, "cockpit cue 3"},
    {{kCockpitCues, 11, 81}, "cockpit cue 4"},
    {{kCockpitCues, 11, 82}, "cockpit cue 5"},
    {{kCockpitCues, 11, 83}, "cockpit cue 6"},
    {{kCockpitCues, 11, 84}, "cockpit cue 7"},
    {{kCockpitCues, 11, 14}, "cockpit cue 8"},
    {{kCockpitCues, 11, 85}, "cockpit cue 9"},
    {{kCockpitCues, 11, 86}, "cockpit cue 10"},
    {{kCockpitCues, 11, 12}, "cockpit cue 11"},
};
// Computed beside the definition because the header declares the array without a bound, so other
// files cannot take its size.
const int32_t content_FlightSoundKeyCount = sizeof content_FlightSoundKeys / sizeof content_FlightSoundKeys[0];

// Sounds are added before the triggers that play them, since a trigger needs the number that add
// returns.
BANKW_BANK content_GameBank() {
  BANKW_BANK bank;
  // The level's two sound lists, by the loader's own names.
  const WAVW_SOUND engine[LEVEL_ENGINE_SOUNDS] = {synth_JetLoop(false), synth_JetLoop(true),
                                                  synth_AfterburnerLoop(false), synth_AfterburnerLoop(true)};
  // Names and sounds are paired by position alone, so the order of the initialisers above must
  // follow the order of the level's name list.
  for (int32_t i = 0; i < LEVEL_ENGINE_SOUNDS; ++i) add(&bank, level_EngineSoundNames[i], engine[i]);
  const WAVW_SOUND loops[] = {synth_WindLoop(), synth_Warning(SYNTH_WARN_LOCK), synth_Warning(SYNTH_WARN_MISSILE),
                              synth_Warning(SYNTH_WARN_TARGETED), synth_Warning(SYNTH_WARN_ENGINE)};
  // Also paired by position. A null name is a free entry of the list and is skipped before
  // loops[i] is read, so loops needs an element only at the positions that have a name.
  for (int32_t i = 0; i < LEVEL_LOOP_SOUNDS; ++i)
    if (level_LoopSoundNames[i]) add(&bank, level_LoopSoundNames[i], loops[i]);

  const uint16_t up = add(&bank, "SPOOL_UP", synth_Shot(SYNTH_SPOOL_UP));
  const uint16_t down = add(&bank, "SPOOL_DOWN", synth_Shot(SYNTH_SPOOL_DOWN));
  const uint16_t ab_light = add(&bank, "AB_LIGHT", synth_Shot(SYNTH_AB_LIGHT));
  const uint16_t ab_out = add(&bank, "AB_OUT", synth_Shot(SYNTH_AB_OUT));
  const uint16_t gear = add(&bank, "GEAR", synth_Shot(SYNTH_GEAR), 200);
  const uint16_t flaps = add(&bank, "FLAPS", synth_Shot(SYNTH_FLAPS), 200);
  const uint16_t touchdown = add(&bank, "TOUCHDOWN", synth_Shot(SYNTH_TOUCHDOWN));
  // A braced list is evaluated from left to right, so the three recordings enter the bank in the
  // order of their names.
  const uint16_t boom[3] = {add(&bank, "EXPLODE1", synth_Shot(SYNTH_EXPLOSION, 0)),
                            add(&bank, "EXPLODE2", synth_Shot(SYNTH_EXPLOSION, 1)),
                            add(&bank, "EXPLODE3", synth_Shot(SYNTH_EXPLOSION, 2))};
  const uint16_t collide = add(&bank, "COLLIDE", synth_Shot(SYNTH_COLLISION));
  const uint16_t splash = add(&bank, "SPLASH", synth_Shot(SYNTH_SPLASH));
  const uint16_t eject = add(&bank, "EJECT", synth_Shot(SYNTH_EJECT));
  const uint16_t chute = add(&bank, "CHUTE", synth_Shot(SYNTH_CHUTE));
  const uint16_t damage = add(&bank, "DAMAGE", synth_Shot(SYNTH_DAMAGE));
  // The name goes in a second time, now with empty data: the loop above already added it with the
  // warning's samples. The number returned here is what the engine warning's trigger plays.
  const uint16_t engine_warning = bankw_AddSound(&bank, level_LoopSoundNames[LEVEL_SND_WARN_ENGINE], {});

  trigger(&bank, kEvents, 0, 2, up);
  trigger(&bank, kEvents, 0x13, 2, down);
  // The afterburner lighting: the full bang outside, a duller one heard through the cockpit.
  BANKW_SET light;
  BANKW_LAYER outside, cockpit;
  // Flag 4 goes with the outside layer and 2 with the cockpit layer. The explosion's layer further
  // down carries both bits, 6 = 4 | 2, so one layer serves both places.
  outside.flags = 4;
  outside.members = {member(ab_light)};
  cockpit.flags = 2;
  // The same recording at about 0.79 of the pitch and 150 of 255 in volume, which makes the duller
  // version without a second sound in the bank.
  cockpit.members = {member(ab_light, 52000, 150)};
  light.layers = {outside, cockpit};
  trigger_set(&bank, kEvents, 0, 0x4a, light);
  trigger(&bank, kEvents, 0x13, 0x4a, ab_out);
  trigger(&bank, kEvents, 0, 4, gear);
  trigger(&bank, kEvents, 0, 3, flaps);
  trigger(&bank, kEvents, 4, 0, touchdown);
  // Explosions take their three recordings in turn.
  BANKW_SET blast;
  BANKW_LAYER turn;
  turn.flags = 6 | 0x10;
  turn.members = {member(boom[0]), member(boom[1]), member(boom[2])};
  blast.layers = {turn};
  blast.pitch_range = 6000;
  trigger_set(&bank, kEvents, 1, 0, blast);
  trigger(&bank, kEvents, 2, 0, collide);
  trigger(&bank, kEvents, 1, 0x12, splash);
  trigger(&bank, kEvents, 9, 0, eject);
  trigger(&bank, 5, 10, 0, chute);
  trigger(&bank, kWarnings, 0x0d, 0x48, engine_warning);
  trigger(&bank, kWarnings, 0x0b, 0x13, damage);
  // The codes are listed, not counted up, because 0x1a is skipped: k = 5 gives 0x19 and k = 6
  // gives 0x1b, the trigger of RADIO_7.
  const uint16_t radio_codes[] = {0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1b};
  for (int32_t k = 0; k < 7; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "RADIO_%d", k + 1);
    trigger(&bank, kRadio, 0x0b, radio_codes[k], add(&bank, name, synth_Shot(SYNTH_RADIO, k)));
  }
  // A short call of its own pitch for each cockpit cue.
  for (int32_t k = 0; k < 11; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "CUE_%d", k + 1);
    // The variations go on from the radio calls, which use 0 to 6, so the cues take 7 to 17 and
    // share none with them.
    trigger(&bank, kCockpitCues, 11, kCueKeys[k], add(&bank, name, synth_Shot(SYNTH_RADIO, 7 + k)));
  }
  return bank;
}

// The middle key is the menu event, 1 to 4, and the other two are fixed at 1 and 0. The test
// starts events 1 to 4 and also looks the four sounds up by name, so both keys and names matter.
BANKW_BANK content_MenuBank() {
  BANKW_BANK bank;
  trigger(&bank, 1, 1, 0, add(&bank, "MNU_CLICK", synth_Shot(SYNTH_MENU_CLICK)));
  trigger(&bank, 1, 2, 0, add(&bank, "MNU_HOVER", synth_Shot(SYNTH_MENU_HOVER)));
  trigger(&bank, 1, 3, 0, add(&bank, "MNU_TRANS_IN", synth_Shot(SYNTH_MENU_IN)));
  trigger(&bank, 1, 4, 0, add(&bank, "MNU_TRANS_OUT", synth_Shot(SYNTH_MENU_OUT)));
  return bank;
}

// Appends to the caller's list and leaves what is already there. Both banks are built anew on each
// call.
void content_AddSoundBanks(std::vector<KVFW_ENTRY>* entries) {
  entries->push_back({"AIRCORE.PWF", bankw_Build(content_GameBank())});
  entries->push_back({"ZPHMENU.PWF", bankw_Build(content_MenuBank())});
}
