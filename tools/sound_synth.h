// The content builder's sound synthesiser: the demo's engine loops, wind, one-shots, warning
// tones and menu sounds, made from tones and filtered noise with a fixed seed, so that every
// build writes the same bytes.
#pragma once
#include <cstdint>

#include "tools/wav_writer.h"

constexpr uint32_t SYNTH_RATE = 22050;

// Loops whose last sample runs into the first without a click.
WAVW_SOUND synth_JetLoop(bool cockpit);          // turbine whine with harmonics over a roar
WAVW_SOUND synth_AfterburnerLoop(bool cockpit);  // a deep, rough roar
WAVW_SOUND synth_WindLoop();                     // a soft, moving hiss

// The kinds of one-shot the flight plays.
enum SYNTH_SHOT : int32_t {
  SYNTH_GEAR,        // a motor's whine ending in a clunk
  SYNTH_FLAPS,       // a short motor whine
  SYNTH_SPOOL_UP,    // an engine lighting: a rising whine
  SYNTH_SPOOL_DOWN,  // an engine going out: a falling whine
  SYNTH_AB_LIGHT,    // the afterburner catching: a thump and a burst
  SYNTH_AB_OUT,      // the afterburner cut: a short falling rush
  SYNTH_TOUCHDOWN,   // tyres meeting the runway
  SYNTH_EXPLOSION,   // a large blast with a long tail
  SYNTH_BLAST,       // a short, sharper blast
  SYNTH_SPLASH,      // a hit on water
  SYNTH_COLLISION,   // metal against metal
  SYNTH_EJECT,       // the seat's charge and the rush of air
  SYNTH_CHUTE,       // a canopy catching the air
  SYNTH_RADIO,       // a radio acknowledgement: a click, two tones, a click
  SYNTH_DAMAGE,      // the damage warning: three falling tones
  SYNTH_MENU_CLICK,  // a button pressed
  SYNTH_MENU_HOVER,  // the cursor over a button
  SYNTH_MENU_IN,     // a screen coming in: a rising sweep
  SYNTH_MENU_OUT,    // a screen going out: a falling sweep
};
// A one-shot; variant changes the seed and pitch a little (explosions come in several).
WAVW_SOUND synth_Shot(SYNTH_SHOT kind, int32_t variant = 0);

// The kinds of warning tone (each a loop of whole beep periods).
enum SYNTH_WARNING : int32_t {
  SYNTH_WARN_LOCK,      // a steady high tone in short beeps
  SYNTH_WARN_MISSILE,   // a fast two-tone warble
  SYNTH_WARN_TARGETED,  // slow low beeps
  SYNTH_WARN_ENGINE,    // a pulsing low tone
};
WAVW_SOUND synth_Warning(SYNTH_WARNING kind);
