// The flight model: the class reset, the physics step, the engines, the air, the damage model and the routines of the
// play layer that the aircraft code calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "flight/model/fm_params.h"

struct _INPUT_PACKET;

// The routines of the play layer that the flight model and the aircraft code call, filled in by start-up. A null
// slot does nothing and answers 0.
struct _FM_HOOKS {
  // The ordnance manager: creates it (replacing one that exists) with a gun panel of the weapon type.
  void (*create_manager)(int32_t gun_type);
  // Adds a panel of the weapon type with its counts and re-fire interval.
  void (*add_panel)(int32_t type, int32_t count, int32_t initial, int32_t refire);
  // Loads the player's loadout description into the manager.
  void (*load_loadout)();
  // Finishes the loadout, sets the fuel capacity and the fuel to the amount and recounts the stores.
  void (*finish_loadout)(float fuel);
  // 1 while a manager exists.
  int32_t (*has_manager)();
  // Fuel remaining, kg.
  float (*fuel)();
  // The fuel capacity, kg.
  float (*fuel_capacity)();
  // The mass of the stores carried, kg.
  float (*stores_mass)();
  // The store imbalance (the unbalance curve's x).
  float (*store_imbalance)();
  // Takes fuel from the tanks, kg.
  void (*use_fuel)(float kg);
  // Refills the stores; fills the tanks.
  void (*reload_stores)();
  void (*refuel)();
  // The hit count of a weapon type for random damage (0 outside 0..38).
  int32_t (*hit_count)(int32_t weapon_type);
  // The store models put into the own aircraft's parts for the draw of its level of detail lod (within that draw's
  // part context), and taken out again after the draw.
  void (*show_stores)(int32_t lod);
  void (*restore_stores)();
  // The session's notices about the player's aircraft.
  void (*queue_self_destruct)();
  void (*queue_player_trigger)(uint16_t kind, uint16_t value);
  // The cockpit: its display mode, and the repair of its damage display and warnings.
  void (*display_mode_set)(int32_t mode, int32_t value);
  void (*cockpit_repaired)();
  // The cockpit's warning lamps and cues, every step of the engine sound while the pilot flies.
  void (*lamps_update)();
};
extern _FM_HOOKS fm_Hooks;

// The stress for the cockpit's read-out, 0..1.
extern float fm_StressReadout;
// Blackouts for this session (the start-up message's option); 0 turns them off.
extern int32_t fm_SessionBlackouts;
// Vapour trails run while the start words' vapour-trail flag is on (the VAPOR word or the console)
// and are forced on by the TOGGLE_VAPOR action.
extern int32_t fm_VapourForced;

// Gravity, metres per frame per frame.
constexpr float FM_GRAVITY = 0.006125f;

// The class's reset: prepares Plane.instance for a new flight.
void fm_ClassReset();
// One tick of physics on Plane.instance under this tick's input.
void fm_PhysicsStep(const _INPUT_PACKET* input);
// One engine's tick.
void fm_EngineStep(_FM_ENGINE* engine, const _FM_ENGINE_PARAMS* parameters);
// The air: density ratio from (0, 1), (12192, 0.25), (24384, 0.0625), (36578, 0); density = ratio x 1.225 kg/m3.
float fm_AirDensityRatio(float altitude);
float fm_AirDensity(float altitude);
// Mach at an altitude in metres for a speed in metres per frame.
float fm_MachNumber(float altitude, float speed);
// Turns the instance into the relative wind.
void fm_Weathervane();
// Sets the aileron, elevator and rudder targets from the input's stick.
void fm_ManualControls(const _INPUT_PACKET* input);
// The thrust-borne debug flight (mode flag 0x1000) in place of the forces and the rotation; the fast-move switch
// of the time-compression action doubles its speeds.
void fm_ThrustBorneStep(const _INPUT_PACKET* input);
extern int32_t fm_FastMove;
// A stick axis beyond its dead zone (x and rudder 0.2, y 0.3).
bool fm_StickMoved(const _INPUT_PACKET* input);

// The command codes of the input's input_event that the flight step acts on.
enum : int32_t {
  FM_CMD_AUTO_PILOT = 1,
  FM_CMD_AUTO_LEVEL = 2,
  FM_CMD_SHOOT_LIST = 0x20,
  FM_CMD_FLY_HOME = 0x25,
  FM_CMD_EJECT = 0x26,
  FM_CMD_RADAR_ENABLE = 0x27,
  FM_CMD_DISPLAY_STATE = 0x29,
  FM_CMD_END_MISSION = 0x2a,
  FM_CMD_CHUTE = 0x2d,
  FM_CMD_THROTTLE_UP = 0x2e,
  FM_CMD_THROTTLE_DOWN = 0x2f,
  FM_CMD_THROTTLE_LEFT_UP = 0x30,
  FM_CMD_THROTTLE_LEFT_DOWN = 0x31,
  FM_CMD_THROTTLE_RIGHT_UP = 0x32,
  FM_CMD_THROTTLE_RIGHT_DOWN = 0x33,
  FM_CMD_RADAR_MODE_PREV = 0x38,
  FM_CMD_RADAR_MODE_NEXT = 0x39,
  FM_CMD_SALVO_JETTISON = 0x41,
  FM_CMD_IRST_ENABLE = 0x42,
  FM_CMD_WINGMAN_FIRST = 0x43,  // WINGMAN_TIGHT .. WINGMAN_GOHOME: orders 0..9
};

struct DCB;
struct _PLAYER_DCB;

// The flight step's routines of other modules and layers, filled in by start-up; a null slot does nothing.
struct _FM_STEP_HOOKS {
  void (*display_state)(int32_t state);                    // the cockpit's pending display state
  void (*clear_warnings)();                                // both warning latches
  void (*leave)();                                         // a client's leave hook
  int32_t (*can_jettison)();                               // a salvo jettison is allowed
  void (*weapon_command)(int32_t code, int32_t gear_up);   // weapon, target, waypoint and countermeasure commands
  void (*view_menu_open)(uint32_t buttons, int32_t kind);  // a cockpit hot-spot click (buttons, hot-spot id)
};
extern _FM_STEP_HOOKS fm_StepHooks;

// The class's flight step: one tick of the player's aircraft under this tick's input.
void fm_FlightStep(const _INPUT_PACKET* input);
// Player-object helpers of the flight step and the network layer.
void fm_RampLevel(_PLAYER_DCB* object);
void fm_DecayShake(_PLAYER_DCB* object);
void fm_ShakePlayer();
void fm_ObjectSpeed(DCB* object);
// The drag chute (mission mode): the CHUTE command, its think routine, its place behind the aircraft.
void fm_ChuteCommand();
void fm_ChuteThink(DCB* chute);
void fm_ChutePlace();

// Looks and sounds: the part poses (levels of detail above 2 pose nothing), the class's pose slot (nearest level),
// and the engine sound and warnings of the physics step with the volume (0..255) and pitch (16.16) it set.
void fm_PoseParts(int32_t lod);
void fm_PosePartsSlot();
// The class's debug-axes slot: the instance's body axes, a small cube at its origin, and its velocity x 10, forward
// speed x 10, lift x 100 and drag x -25 as 3-D lines from its position (metres), through the debug overlays.
void fm_DrawDebugAxes();
// The palette colours of the debug drawing.
enum : int32_t {
  FM_DEBUG_RIGHT = 249,     // the right axis
  FM_DEBUG_UP = 250,        // the up axis
  FM_DEBUG_FORWARD = 252,   // the forward axis
  FM_DEBUG_CUBE = 255,      // the cube at the origin
  FM_DEBUG_VELOCITY = 251,  // the velocity and the forward speed
  FM_DEBUG_LIFT = 250,
  FM_DEBUG_DRAG = 249,
};
void fm_EngineSound();
extern int32_t fm_EngineVolume;
extern int32_t fm_EnginePitch;
extern int32_t fm_Afterburning;  // -1 before the first step, then 0 dry, 1 afterburner
// The engine sound's words and the fast-move switch as a new process has them (a start in a process that ran
// the game before).
void fm_ResetRunState();

// The status line: the autopilot mode's text (null in manual flight), the row of states and read-outs (each item
// after a space, from the game texts; a missing text leaves its item out), and the class slot that draws both.
const char* fm_AutopilotModeText();
void fm_StatusLine(char* line, size_t size);
void fm_ShowAutopilotMode();

// The developer read-outs: the flight-model page (page 1 or 2, chosen by fm_DebugPage) and the flight-data page,
// as bounded lines, and the class slots that draw them. Each answers the lines written.
constexpr int32_t FM_PAGE_LINES = 32;
constexpr int32_t FM_PAGE_LINE = 128;
extern int32_t fm_DebugPage;
int32_t fm_DebugPageLines(int32_t page, char (*out)[FM_PAGE_LINE], int32_t capacity);
int32_t fm_FlightDataLines(char (*out)[FM_PAGE_LINE], int32_t capacity);
void fm_DrawDebugPage();
void fm_DrawFlightData();

// Plays entry (a, b) of one of the class's sound sets (0 explosions and engine events, 1 cockpit warnings, 2 radio
// calls) through the game's bank at the volume.
void fm_PlaySetEntry(int32_t set, uint16_t a, uint16_t b, int32_t volume);

// The damage model. Aircraft systems 0..18; the mask of the current class says which can fail.
constexpr int32_t FM_SYSTEMS = 19;
enum : int32_t {
  FM_SYS_RADAR = 1,
  FM_SYS_FLAPS = 2,
  FM_SYS_RUDDER = 3,
  FM_SYS_AILERONS = 4,
  FM_SYS_ELEVATORS = 5,
  FM_SYS_LEFT_ENGINE = 6,
  FM_SYS_RIGHT_ENGINE = 7,
  FM_SYS_HUD = 9,
  FM_SYS_FUEL_LEAK = 10,
  FM_SYS_AIR_BRAKES = 11,
  FM_SYS_COUNTERMEASURES = 13,
  FM_SYS_RELEASE = 15,
  FM_SYS_INFRARED = 16,
  FM_SYS_GEAR = 17,
  FM_SYS_GUN = 18,
};
// True while system n has failed.
bool fm_Failed(int32_t n);
void player_FailSystem(int32_t n);
void player_FailSystemC(int32_t n);
void player_RandomDamage(int32_t weapon_type);
// The class's repair slot: clears every failure.
void fm_Repair();
