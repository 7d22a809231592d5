// The two sound lists that every level resolves from the game's sound-trigger bank by name: the
// engine loops the aircraft's emitter switches between, and the loops and warnings of the cockpit.
#pragma once
#include <cstdint>

struct SND_SAMP;

// The engine sound list, in the order the aircraft picks from it.
enum LEVEL_ENGINE_SOUND : int32_t {
  LEVEL_SND_DRY_OUTSIDE = 0,  // the dry engine heard from outside
  LEVEL_SND_DRY_COCKPIT,      // the dry engine heard in the cockpit
  LEVEL_SND_AB_OUTSIDE,       // the afterburner heard from outside
  LEVEL_SND_AB_COCKPIT,       // the afterburner heard in the cockpit
  LEVEL_ENGINE_SOUNDS
};

// The cockpit's loops and warning tones.
enum LEVEL_LOOP_SOUND : int32_t {
  LEVEL_SND_WIND = 0,       // wind over the canopy
  LEVEL_SND_WARN_LOCK,      // a missile of ours has locked on
  LEVEL_SND_WARN_MISSILE,   // a missile is coming in
  LEVEL_SND_WARN_TARGETED,  // someone's radar has us
  LEVEL_SND_WARN_ENGINE,    // an engine is failing
  LEVEL_SND_NONE,           // a free entry: resolves to none
  LEVEL_LOOP_SOUNDS
};

// The bank's sound names of both lists; a null name is an empty entry. The content builder writes
// its bank from these same tables.
inline constexpr const char* level_EngineSoundNames[LEVEL_ENGINE_SOUNDS] = {"ENG_DRY_OUT", "ENG_DRY_PIT", "ENG_AB_OUT",
                                                                            "ENG_AB_PIT"};
inline constexpr const char* level_LoopSoundNames[LEVEL_LOOP_SOUNDS] = {"WIND",          "WARN_LOCK",   "WARN_MISSILE",
                                                                        "WARN_TARGETED", "WARN_ENGINE", nullptr};

// The lists' samples after the level's bank has loaded; null for a name the bank lacks.
extern SND_SAMP* level_EngineSounds[LEVEL_ENGINE_SOUNDS];
extern SND_SAMP* level_LoopSounds[LEVEL_LOOP_SOUNDS];
