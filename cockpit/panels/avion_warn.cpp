// The cockpit's warnings: failures and flight states raise alerts, the most urgent is announced on the warning
// channel, and the lamps and the master warning follow the display alert.
#include <cstring>
#include <initializer_list>

#include "cockpit/panels/avion.h"
#include "flight/model/ap.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/frame.h"
#include "shell/settings.h"
#include "sound/snd_request.h"
#include "sound/snd_samp.h"

namespace {

// Turns failures and flight states into alerts that go from 0 (quiet) to 1 (pending) and, for
// some, to 2 (announced and held), then plays the cue of the most urgent pending one. The lowest
// alert number is the most urgent: alert a has priority and cue number 11 - a, so alert 0 is cue
// 11. Avion_DamageLampsUpdate runs the whole round, and last_priority carries a priority from one
// round to the next while the warning channel is busy.
constexpr int32_t kWarningChannel = 14;
// The alert each failing system raises (-1 none, -2 the system is ignored), systems 0 .. 18.
constexpr int8_t kSystemAlert[19] = {-2, -1, 4, 4, 4, 4, 1, 2, -1, 6, 5, -1, -2, -1, -2, -2, -1, -1, -1};
// The third key of each cue 1 .. 11.
constexpr uint16_t kCueKeys[12] = {0, 79, 13, 80, 81, 82, 83, 84, 14, 85, 86, 12};

// An alert already at 2 stays there, so a lasting condition is not announced again.
void raise(int32_t alert) {
  if (Avion_Warnings.alerts[alert] == 0) Avion_Warnings.alerts[alert] = 1;
}

// The low-fuel level of alert 3: a tenth of the class's internal fuel.
float low_level() {
  const _PLANE* p = Plane.instance;
  return p ? p->params.internal_fuel * 0.1f : 0.0f;
}

void announce(int32_t priority) {
  if (priority == 0) return;
  Avion_DamageAlert(priority);
  const int32_t alert = 11 - priority;
  // These five are held at 2 after their cue; the other six are zeroed at the end of each update.
  if (alert == 0 || alert == 3 || alert == 4 || alert == 8 || alert == 10) Avion_Warnings.alerts[alert] = 2;
}

}  // namespace

void Avion_DamageLampsUpdate() {
  _AVION_WARNINGS& w = Avion_Warnings;
  const int32_t* failures = Player.failures.failed;
  if (std::memcmp(failures, Avion_LampFailures, sizeof Avion_LampFailures) != 0) {
    for (int32_t i = 1; i <= 18; ++i) {
      if (failures[i] == 0 || failures[i] == Avion_LampFailures[i]) continue;
      const int32_t alert = kSystemAlert[i];
      if (alert == -2) continue;
      // An entry of -1 has no alert to look up, so was_raised stays false and the failure still
      // sets the display alert.
      const bool was_raised = alert >= 0 && w.alerts[alert] != 0;
      if (alert >= 0) raise(alert);
      if (!was_raised) {
        pit_PanelStale[19] = 1;
        w.display_alert = 1;
      }
    }
  }
  _PLANE* p = Plane.instance;
  const uint32_t mode = p ? p->mode_flags : 0;
  if (!(mode & (0x10 | 0x20))) {
    if (ap_LookAhead.near_danger)
      raise(0);
    else
      w.alerts[0] = 0;
  }
  if (p && (p->mode_flags & 0x80000)) {
    raise(9);
    p->mode_flags &= ~0x80000u;
  }
  if (Avion_OrdnanceTotal() < low_level()) raise(3);
  if (p && (mode & 0x20) && p->speed_kmh > p->params.stress_speed_gear)
    raise(8);
  else
    w.alerts[8] = 0;
  if (w.display_alert == 2 && w.alerts[10] != 2) w.alerts[10] = 1;
  int32_t first = 0, second = 0;
  for (int32_t a = 0; a <= 10; ++a) {
    if (w.alerts[a] != 1) continue;
    if (!first)
      first = 11 - a;
    else if (!second) {
      second = 11 - a;
      break;
    }
  }
  int32_t& last = w.last_priority;
  // Example: alert 2 (priority 9) arrives while the channel is busy, so last becomes 9. The alert
  // itself is zeroed below, yet the next idle round finds first = 0 under last and announces 9.
  if (!snd_ChannelActive(kWarningChannel)) {
    if (second >= last) {
      last = second;
      announce(first);
    } else if (first > last) {
      announce(first);
    } else if (first == last) {
      last = second;
      announce(first);
    } else {
      const int32_t previous = last;
      last = first;
      announce(previous);
    }
  } else if (first > last) {
    last = first;
  }
  // Copied after the comparison, so an unchanged failure does not raise its alert again.
  std::memcpy(Avion_LampFailures, failures, sizeof Avion_LampFailures);
  for (int32_t a : {1, 2, 5, 6, 7, 9}) w.alerts[a] = 0;
}

void Avion_DamageAlert(int32_t cue) {
  if (!(view_Flags & 0x100) || cue < 1 || cue > 11) return;
  _SOUND_REQUEST r{};
  r.volume = settings_Current.alert_volume;
  r.channel = kWarningChannel;
  r.keys[0] = 15;
  r.keys[1] = 11;
  r.keys[2] = kCueKeys[cue];
  // These cues belong to the failure alerts 6, 5, 4, 2 and 1; the display alert is set even with
  // cockpit cues switched off.
  if (cue == 5 || cue == 6 || cue == 7 || cue == 9 || cue == 10) Avion_Warnings.display_alert = 1;
  if (settings_Current.cockpit_cues) snd_PlayTrigger(&r, &snd_GameBank);
}

void Avion_CockpitRepaired() {
  Avion_Warnings.display_alert = 2;
  // The lamp word is stored as a float; bits 0, 2 and 4 go out, so 31 becomes 10.
  const uint32_t lamps = static_cast<uint32_t>(pit_GaugeValues[17]) & ~(1u | 4u | 16u);
  pit_GaugeValues[17] = static_cast<float>(lamps);
  pit_PanelStale[19] = 1;
}

void Avion_DisplayStateSet(int32_t state) { Avion_Warnings.display_alert = state; }

void Avion_ClearWarnings() {
  Avion_Warnings.display_alert = 0;
  std::memset(Avion_Warnings.alerts, 0, sizeof Avion_Warnings.alerts);
}
