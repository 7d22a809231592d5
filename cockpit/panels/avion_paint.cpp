// The instrument painters of the cockpit panels, and the gauge values with their thresholds that mark panels stale.
#include <cmath>

#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_panels.h"
#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/draw.h"
#include "platform/plat_clock.h"
#include "world/dcb.h"

namespace {

// Turns the aircraft's state into needle angles, strip offsets and lamps. Avion_PanelsFinish
// samples the gauge values, compares them with a kept baseline and raises stale flags; the
// painters read the aircraft afresh instead of using those samples, adjust the shared records in
// Avion_Art and draw into the current target. Angles are binary, with 0x2000000 to a turn; several
// scales are worked out in 1/512 turn and multiplied by 65536. Without an aircraft the helpers
// give resting values, so the painters can still draw.
constexpr float kTurn = 33554432.0f;  // a binary angle's full turn

const _PLANE* plane() { return Plane.instance; }
const DCB* aircraft() { return Player.object; }
bool failed(int32_t system) { return Player.failures.failed[system] != 0; }
uint32_t mode_flags() { return plane() ? plane()->mode_flags : 0; }

float clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }
float lesser(float a, float b) { return a < b ? a : b; }
// A float angle to a binary one, truncated toward zero.
int32_t angle_of(float v) { return static_cast<int32_t>(v); }
// An angle of the aircraft object in 1/512 turns.
float turns512(int32_t angle) { return static_cast<float>(static_cast<uint32_t>(angle) & 0x1ffffff) / 65536.0f; }

void needle(int32_t index, int32_t angle) {
  _AVION_NEEDLE& n = Avion_Art.needles[index];
  n.angle = angle;
  Avion_NeedleUpdate(&n);
}

void clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { draw_SetClipRect(x0, y0, x1 + 1, y1 + 1); }

// An angle of a turn counter reduced into one turn (unsigned).
int32_t one_turn(int64_t angle) {
  // Takes off one turn at most, so the angle must come in below two turns and not negative. The
  // largest engine-speed angle, about 36.7 million, comes out as about 3.1 million.
  uint32_t a = static_cast<uint32_t>(angle);
  if (a >= 0x2000000u) a -= 0x2000000u;
  return static_cast<int32_t>(a);
}

float height_above_ground() {
  const _PLANE* p = plane();
  if (!p || (p->mode_flags & 0x10)) return 0;
  return p->height_above_ground;
}
float altitude() { return aircraft() ? static_cast<float>(aircraft()->position.y) * 0.000074414966f : 0; }
float vertical_rate() { return plane() ? plane()->velocity.y * 40.0f : 0; }
float balance() { return plane() ? clamp(plane()->wind_yaw, -30, 30) : 0; }
// The factor 144 is 40 x 3.6: 40 is the scale vertical_rate uses, and 3.6 turns metres a second
// into km/h. A velocity of length 5 reads 720.
float speed_kmh() {
  return plane() ? std::sqrt(plane()->velocity.x * plane()->velocity.x + plane()->velocity.y * plane()->velocity.y +
                             plane()->velocity.z * plane()->velocity.z) *
                       144.0f
                 : 0;
}
float mach() { return plane() ? plane()->mach : 0; }

const _AVION_CLOCK g_no_clock = {0, 0};

}  // namespace

_AVION_CLOCK Avion_LocalClock() {
  PLAT_LOCAL_TIME t{};
  if (!plat_LocalTime(&t)) return g_no_clock;
  return {t.hour, t.minute};
}

float Avion_OrdnanceTotal() { return fm_Hooks.fuel ? fm_Hooks.fuel() : 0.0f; }

void Avion_PanelsFinish() {
  float* v = pit_GaugeValues;
  float* last = pit_GaugeLast;
  const DCB* o = aircraft();
  const _PLANE* p = plane();
  v[0] = o ? turns512(o->attitude.pitch) : 0;
  v[1] = o ? turns512(o->attitude.roll) : 0;
  v[2] = o ? turns512(o->attitude.yaw) : 0;
  v[3] = height_above_ground();
  v[4] = vertical_rate();
  v[5] = balance();
  v[6] = speed_kmh();
  v[7] = mach();
  v[8] = altitude();
  for (int32_t e = 0; e < 2; ++e) {
    v[9 + 3 * e] = p ? p->engines[e].rpm : 0;
    v[10 + 3 * e] = p ? p->engines[e].turbine_temperature : 0;
    v[11 + 3 * e] = p ? clamp(p->engines[e].throttle, 0.4f, 1.0f) : 0.4f;
  }
  v[15] = static_cast<float>(Avion_LocalClock().minute);
  v[16] = Avion_OrdnanceTotal();
  // Starts from the bits of the last pass. The failure bits 1, 4 and 16 are only added here and
  // stay, while ~10 drops bits 2 and 8 so that they follow the mode flags. A failed system 2
  // together with flag 0x20 gives 1 + 8 = 9.
  uint32_t lamps = static_cast<uint32_t>(v[17]);
  if (failed(2)) lamps |= 1;
  if (failed(17)) lamps |= 4;
  if (failed(5)) lamps |= 16;
  lamps = (lamps & ~10u) | ((mode_flags() & 0x2000) ? 2u : 0u) | ((mode_flags() & 0x20) ? 8u : 0u);
  v[17] = static_cast<float>(lamps);
  v[18] = p ? clamp(p->angle_of_attack, -30, 30) : 0;
  v[19] = p ? clamp(p->g, -10, 10) : 0;
  // While flag 11 is up, the pass adopts all values as the baseline and marks nothing, so freshly
  // loaded art is not compared with zeros.
  if (pit_PanelStale[11]) {
    for (int32_t i = 0; i < PIT_GAUGES; ++i) last[i] = v[i];
    return;
  }
  // The baseline moves when a gauge is kept, not on each pass, so slow drift adds up: an altitude
  // climbing 3 a pass is marked on the fourth, when 12 exceeds 9.99.
  auto moved = [&](int32_t i, float by) { return std::fabs(v[i] - last[i]) > by; };
  auto keep = [&](int32_t i) { last[i] = v[i]; };
  // The flags have an order of their own, matching neither gauge nor panel numbers: flag 9 stands
  // for the rate and balance that Avion_PaintPanel13 draws, flag 0 for the Mach number of
  // Avion_PaintPanel5.
  if (moved(4, 4.99f) || moved(5, 0.49f)) pit_PanelStale[9] = 1, keep(4), keep(5);
  if (moved(2, 7.99f)) pit_PanelStale[5] = pit_PanelStale[10] = 1, keep(2);
  if (moved(0, 7.99f) || moved(1, 7.99f)) pit_PanelStale[11] = 1, keep(0), keep(1);
  if (moved(8, 9.99f)) pit_PanelStale[1] = 1, keep(8);
  if (moved(3, 9.99f)) pit_PanelStale[2] = 1, keep(3);
  if (moved(6, 4.99f)) pit_PanelStale[3] = 1, keep(6);
  if (moved(7, 0.05f)) pit_PanelStale[0] = 1, keep(7);
  if (v[10] != last[10]) pit_PanelStale[6] = 1, keep(10);
  if (v[13] != last[13]) pit_PanelStale[7] = 1, keep(13);
  if (v[9] != last[9] || v[12] != last[12]) pit_PanelStale[4] = 1, keep(9), keep(12);
  if (v[11] != last[11] || v[14] != last[14]) pit_PanelStale[8] = 1, keep(11), keep(14);
  if (v[15] != last[15]) pit_PanelStale[15] = 1, keep(15);
  if (moved(16, 19.99f)) pit_PanelStale[16] = 1;
  if (moved(18, 4.49f) || moved(19, 1.0f)) pit_PanelStale[18] = 1;
  // A flashing or clearing master lamp needs its painter to run even when no needle moved, since
  // Avion_PaintPanel20 does the stepping.
  if (Avion_Warnings.display_alert != 0) pit_PanelStale[18] = 1;
  if (v[17] != last[17]) last[17] = v[17], pit_PanelStale[17] = 1;
}

// The strip takes 1/512 turns and the ball the raw binary angle. The wings are drawn second so
// that they lie over the strip.
void Avion_PaintPanel1() {
  const DCB* o = aircraft();
  Avion_Art.pitch_strip.value = o ? turns512(o->attitude.pitch) : 0;
  Avion_TapeVerticalDraw(&Avion_Art.pitch_strip);
  Avion_Art.wings.angle = o ? o->attitude.roll : 0;
  Avion_AttitudeBallDraw(&Avion_Art.wings);
}

void Avion_PaintPanel3() {
  Avion_Art.heading_card.angle = aircraft() ? aircraft()->attitude.yaw : 0;
  Avion_AttitudeBallDraw(&Avion_Art.heading_card);
}

void Avion_PaintPanel4() {
  Avion_Art.compass_strip.value = aircraft() ? turns512(aircraft()->attitude.yaw) : 0;
  Avion_TapeHorizontalDraw(&Avion_Art.compass_strip);
}

void Avion_PaintPanel5() { needle(AVION_N_MACH, angle_of(lesser(mach(), 2.8f) * 174.54857f * 65536.0f)); }

// The long needle turns once in 1000 and the short one once in 35000. At 4250 they stand at a
// quarter turn and at 42 / 350 = 0.12, the short one moving in steps of a hundred. The long needle
// is drawn last and lies on top.
void Avion_PaintPanel6() {
  const float a = altitude();
  const int32_t metres = static_cast<int32_t>(a);
  const int32_t hundreds = static_cast<int32_t>(a * 0.01f);
  const int32_t long_angle = angle_of(static_cast<float>(metres % 1000) * 0.001f * kTurn);
  const int32_t short_angle = angle_of(static_cast<float>(hundreds % 350) * 0.0028571428f * kTurn);
  needle(AVION_N_ALT_SHORT, short_angle);
  needle(AVION_N_ALT_LONG, long_angle);
}

// The scale has three slopes in 1/512 turn that meet at 51.2 for height 20 and at 256, half a
// turn, for 100. The constants are its ends: 0x199999 is 25.6, the same as height 0, and 0x1e66666
// is 486.4, where the last slope arrives at 1000. A height of 60 gives 2.56 x 40 + 51.2 = 153.6.
int32_t Avion_RadarAltitudeAngle(float v, bool on_ground) {
  if (on_ground) return 0x199999;
  if (v >= 1000) return 0x1e66666;
  float turn;
  if (v < 20)
    turn = 1.28f * v + 25.6f;
  else if (v < 100)
    turn = 2.56f * (v - 20) + 51.2f;
  else
    turn = 0.256f * (v - 100) + 256.0f;
  return angle_of(turn * 65536.0f);
}

void Avion_PaintPanel7() {
  needle(AVION_N_RADAR_ALT, Avion_RadarAltitudeAngle(height_above_ground(), (mode_flags() & 0x10) != 0));
}

void Avion_PaintPanel8() {
  clip(0, 0, 127, 127);
  for (int32_t e = 0; e < 2; ++e) {
    const float speed = plane() ? plane()->engines[e].rpm : 0;
    // The product is negative, so subtracting it adds. The needle rests at 47 degrees and gains
    // 315 for a speed of 1.0, which makes 362, and one_turn brings that to 2. The cap of 1.1 holds
    // the sum below two turns.
    const int64_t angle = 4380648 - static_cast<int64_t>(static_cast<int32_t>(lesser(speed, 1.1f) * -29359668.0f));
    needle(e == 0 ? AVION_N_RPM_LEFT : AVION_N_RPM_RIGHT, one_turn(angle));
  }
}

namespace {
// The needle rests at 180 degrees and sweeps 270 more up to the cap of 1100: 550 gives 180 + 135 =
// 315, and 1100 gives 450, which one_turn brings to 90.
void temperature(int32_t engine, int32_t index) {
  const float t = plane() ? plane()->engines[engine].turbine_temperature : 0;
  const int64_t angle =
      16776953 - static_cast<int64_t>(static_cast<int32_t>(lesser(t, 1100.0f) * 0.0009090909f * -25165430.0f));
  needle(index, one_turn(angle));
}
}  // namespace

void Avion_PaintPanel9() {
  clip(0, 0, 127, 63);
  temperature(0, AVION_N_TEMP_LEFT);
}

void Avion_PaintPanel10() {
  clip(0, 0, 63, 63);
  temperature(1, AVION_N_TEMP_RIGHT);
}

void Avion_PaintPanel11() {
  const int32_t s = static_cast<int32_t>(speed_kmh());
  needle(AVION_N_SPEED_LONG, angle_of(static_cast<float>(s % 1000) * 0.001f * kTurn));
  needle(AVION_N_SPEED_SHORT, angle_of(static_cast<float>(s % 10000) * 0.0001f * kTurn));
}

void Avion_PaintPanel12() {
  clip(29, 20, 97, 68);
  for (int32_t e = 0; e < 2; ++e) {
    const float t = plane() ? clamp(plane()->engines[e].throttle, 0.4f, 1.0f) : 0.4f;
    _AVION_NEEDLE& n = Avion_Art.needles[e == 0 ? AVION_N_THROTTLE_LEFT : AVION_N_THROTTLE_RIGHT];
    // The pointer slides instead of turning. Throttle 0.4 puts it near pixel 49 and 1.0 at (8192 -
    // 4864) / 128 = 26, both inside the clip.
    n.centre_y = 8192 - static_cast<int32_t>(t * 4864.0f);
    needle(e == 0 ? AVION_N_THROTTLE_LEFT : AVION_N_THROTTLE_RIGHT, 0);
  }
}

// The scale gives small rates the most room: 20 lies at 60 degrees, 50 at 75, and 250 or more at
// 135. The falling side is mirrored by 512 - f, so a rate of 10 gives 42.7 and -10 gives 469.3.
float Avion_VerticalSpeedTurn(float d) {
  const float e = std::fabs(d);
  float f;
  if (e < 20)
    f = e * 0.05f * 85.332f;
  else if (e < 50)
    f = (e - 20) * 0.033333335f * 21.333f + 85.332f;
  else
    f = (lesser(e, 250) - 50) * 0.005f * 85.332f + 106.665f;
  return d < 0 ? 512 - f : f;
}

void Avion_PaintPanel13() {
  const int32_t x = static_cast<int32_t>((balance() + 63) * 128);
  Avion_Art.needles[AVION_N_BALANCE_MARKER].centre_x = x;
  Avion_Art.needles[AVION_N_BALANCE_BAR].centre_x = x;
  clip(0, 0, 127, 127);
  needle(AVION_N_VERTICAL, angle_of(Avion_VerticalSpeedTurn(vertical_rate()) * 65536.0f));
  needle(AVION_N_BALANCE_MARKER, 0);
  needle(AVION_N_BALANCE_BAR, 0);
}

void Avion_PaintPanel15() {
  static const int8_t kBlips[12][2] = {{-1, -1}, {38, 36}, {48, 39}, {53, 46}, {55, 53}, {47, 67},
                                       {-1, -1}, {12, 67}, {4, 53},  {6, 46},  {11, 39}, {21, 36}};
  // The lights are cleared first because the scan sets those that apply. Slots 0 and 6 have no
  // position in the table and are skipped below.
  for (uint8_t& b : Avion_Blips) b = 0;
  pit_ThreatScanFullClip();
  for (int32_t i = 11; i >= 0; --i) {
    if (!Avion_Blips[i] || kBlips[i][0] <= 0 || kBlips[i][1] <= 0) continue;
    Avion_Art.blip.x = kBlips[i][0];
    Avion_Art.blip.y = kBlips[i][1];
    Avion_SpriteDraw(&Avion_Art.blip);
  }
}

void Avion_PaintPanel16() {
  const _AVION_CLOCK c = Avion_LocalClock();
  const float minute = static_cast<float>(c.minute);
  // The minutes carry the hour hand on between hours: 6:30 is 6.5 / 12 of a turn, 195 degrees. The
  // two factors are a full turn divided by 12 and by 60.
  needle(AVION_N_HOUR, angle_of((minute / 60.0f + static_cast<float>(c.hour)) * 2796202.75f));
  needle(AVION_N_MINUTE, angle_of(minute * 559240.5625f));
}

void Avion_PaintPanel17() {
  static const int8_t kLamps[16][2] = {{14, 7},  {14, 117}, {14, 47},  {14, 61}, {69, 61}, {69, 47},
                                       {14, 21}, {69, 21},  {14, 34},  {69, 34}, {14, 74}, {69, 74},
                                       {69, 90}, {69, 117}, {14, 103}, {14, 90}};
  static const int8_t kLate[4] = {13, 16, 17, 18};
  for (int32_t k = 0; k < 16; ++k) {
    // The first twelve lamps match systems 0 to 11; the last four stand for 13, 16, 17 and 18.
    // Lamp 13 thus shows system 16, cut from the strip at row 130.
    if (!failed(k < 12 ? k : kLate[k - 12])) continue;
    Avion_Art.lamp_strip.x = kLamps[k][0];
    Avion_Art.lamp_strip.y = kLamps[k][1];
    Avion_Art.lamp_strip.value = static_cast<float>(k);
    Avion_TapeVerticalDraw(&Avion_Art.lamp_strip);
  }
}

void Avion_PaintPanel18() {
  const float x = lesser(Avion_OrdnanceTotal() * 0.00025f, 1.0f);
  // Full scale is 4000, and anything above stays at the top. The marker moves from pixel 100 at
  // zero to 44 at full; 2000 gives 72. The cast drops the fraction before the shift to 1/128
  // pixel, so it moves in whole pixels.
  const int32_t y = static_cast<int32_t>(100 - 56 * x) << 7;
  Avion_Art.needles[AVION_N_LEVEL_MARKER].centre_y = y;
  Avion_Art.needles[AVION_N_LEVEL_BAR].centre_y = y;
  clip(0, 0, 127, 127);
  needle(AVION_N_LEVEL_MARKER, 0);
  needle(AVION_N_LEVEL_BAR, 0);
}

void Avion_PaintPanel20() {
  const float aoa = plane() ? plane()->angle_of_attack : 0;
  const float load = plane() ? plane()->g : 0;
  // Both bars reach 45 degrees at their limits of 30 and 10. Their tips lie on opposite sides of
  // the centre, so the signs are opposite too, and positive values raise both tips.
  int32_t a = angle_of(lesser(std::fabs(aoa), 30) * 139810.14f);
  int32_t l = angle_of(lesser(std::fabs(load), 10) * 419430.4f);
  if (aoa < 0) a = -a;
  if (!(load < 0)) l = -l;
  needle(AVION_N_AOA, a);
  needle(AVION_N_LOAD, l);
  _AVION_WARNINGS& w = Avion_Warnings;
  if (w.display_alert == 2) {
    w.alerts[10] = 0;
    w.display_alert = 0;
    w.lamp &= static_cast<uint8_t>(~1);
  } else if (w.display_alert == 1) {
    const uint32_t frame = pit_Hooks.client_frame ? pit_Hooks.client_frame() : 0;
    // The lamp toggles once at least 9 frames have passed since the last toggle; the unsigned
    // difference stays right when the frame counter wraps.
    if (frame - w.lamp_frame > 8) {
      w.lamp ^= 1;
      w.lamp_frame = frame;
    }
  }
  if (w.lamp) Avion_SpriteDraw(&Avion_Art.master_lamp);
}

void Avion_PaintPanel21() {
  const uint32_t mode = mode_flags();
  _AVION_TAPE& flap = Avion_Art.flap_lamp;
  _AVION_TAPE& gear = Avion_Art.gear_lamp;
  // A failure wins over the mode flag: it shows the strip's first picture, while the flag alone
  // shows the next one, at row 8 for the flaps and row 21 for the gear.
  if (failed(2) || (mode & 0x2000)) {
    flap.value = failed(2) ? 0.0f : 1.0f;
    Avion_TapeVerticalDraw(&flap);
  }
  if (failed(17) || (mode & 0x20)) {
    gear.value = failed(17) ? 0.0f : 1.0f;
    Avion_TapeVerticalDraw(&gear);
  }
  if (failed(5)) {
    Avion_Art.elevator_lamp.value = 0;
    Avion_TapeVerticalDraw(&Avion_Art.elevator_lamp);
  }
}

AVION_PAINTER Avion_Painter(int32_t panel) {
  static const AVION_PAINTER kPainters[PIT_PANELS + 1] = {nullptr,
                                                          Avion_PaintPanel1,
                                                          nullptr,
                                                          Avion_PaintPanel3,
                                                          Avion_PaintPanel4,
                                                          Avion_PaintPanel5,
                                                          Avion_PaintPanel6,
                                                          Avion_PaintPanel7,
                                                          Avion_PaintPanel8,
                                                          Avion_PaintPanel9,
                                                          Avion_PaintPanel10,
                                                          Avion_PaintPanel11,
                                                          Avion_PaintPanel12,
                                                          Avion_PaintPanel13,
                                                          nullptr,
                                                          Avion_PaintPanel15,
                                                          Avion_PaintPanel16,
                                                          Avion_PaintPanel17,
                                                          Avion_PaintPanel18,
                                                          nullptr,
                                                          Avion_PaintPanel20,
                                                          Avion_PaintPanel21};
  // Panels 2, 14 and 19 have no painter, so callers must expect null there as well as outside the
  // range.
  return panel >= 1 && panel <= PIT_PANELS ? kPainters[panel] : nullptr;
}
