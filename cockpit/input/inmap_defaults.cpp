// The built-in default bindings and the flyable class's own, as the input map is made from them.
#include "cockpit/input/inmap.h"

namespace {
// Holds the default bindings as two constant tables and counts their rows. Each row gives an
// action name, device kind, device type, input code, modifiers and hold flag, and a null name ends
// a table. Keyboard rows use type 0, while joystick rows are repeated for types 0 to 12, because a
// press only matches bindings of the current type. The second table adds actions for one aircraft
// class, such as separate left and right throttles. Actions are named by text, so a misspelt name
// would compile without complaint.
constexpr int32_t K = INMAP_KEYBOARD, J = INMAP_JOYSTICK;
// The flags are single bits (1, 2, 4) joined with |, and their sum also ranks the bindings of one
// code at a press: ALT is 4 and C | S is 3, so ALT is tried first. In the class table SHIFT +
// throttle axis is the left throttle and CTRL the right. The C | S row for THROTTLE is needed
// because with both keys down the SHIFT row (2) would otherwise win and move the left one alone.
constexpr uint32_t C = INMAP_CTRL, S = INMAP_SHIFT, A = INMAP_ALT;
}  // namespace

// Row order does not decide which binding a press takes, since installing sorts the map by code
// and modifiers. Several rows may share an action (WAYPOINT_PREV has three) or a code: key 0x33 is
// the next AAM alone, the previous one with CTRL, the next kind with SHIFT and a wingman order
// with ALT. Joystick types 7 to 12 have no CAMERA rows, so CTRL + stick falls back to the plain
// STICK rows there. The extern declaration in the header gives this const table external linkage;
// without it the table would be private to this file.
const _INMAP_DEFAULT inmap_BuiltInDefaults[] = {
    {"SNAPSHOT", K, 0, 0x2d, C | S, 0},                 // INS
    {"PARK_CAMERA", K, 0, 0x4f, C | S, 0},              // O
    {"AUTO_SPIN_CAMERA", K, 0, 0x4f, C | S | A, 0},     // O
    {"TOGGLE_FLIGHT_OVERLAY", K, 0, 0xdc, S, 0},        // BACKSLASH
    {"TOGGLE_ARROWS", K, 0, 0xdc, C, 0},                // BACKSLASH
    {"TOGGLE_COORDS", K, 0, 0xdc, A, 0},                // BACKSLASH
    {"TOGGLE_ORDNANCES", K, 0, 0xdc, C | S, 0},         // BACKSLASH
    {"TOGGLE_VAPOR", K, 0, 0xdc, 0, 0},                 // BACKSLASH
    {"ZERO_OUT_CHASE", K, 0, 0x57, A, 1},               // W
    {"ADD_SCORE", K, 0, 0x57, C | S, 0},                // W
    {"CTF_WIN", K, 0, 0x7a, C | S, 0},                  // F11
    {"DM_ROUND_OVER", K, 0, 0x7b, C | S, 0},            // F12
    {"ENGINE_FRAME_DISPLAY", K, 0, 0x70, S, 0},         // F1
    {"ENGINE_AI_DEBUG", K, 0, 0x71, S, 0},              // F2
    {"ENGINE_COUNTER_DEBUG", K, 0, 0x72, S, 0},         // F3
    {"ENGINE_TRIGGER_DEBUG", K, 0, 0x73, S, 0},         // F4
    {"ENGINE_CAMP_VAR_DEBUG", K, 0, 0x74, S, 0},        // F5
    {"TRIGGER_PAGE_UP", K, 0, 0x68, C, 0},              // NUMPAD8
    {"TRIGGER_PAGE_DOWN", K, 0, 0x62, C, 0},            // NUMPAD2
    {"TOGGLE_WINDOWED", K, 0, 0x56, C, 0},              // V
    {"STICK_UP", K, 0, 0x26, 0, 1},                     // UP
    {"STICK_DOWN", K, 0, 0x28, 0, 1},                   // DOWN
    {"STICK_LEFT", K, 0, 0x25, 0, 1},                   // LEFT
    {"STICK_RIGHT", K, 0, 0x27, 0, 1},                  // RIGHT
    {"CAMERA_UP", K, 0, 0x26, C, 1},                    // UP
    {"CAMERA_DOWN", K, 0, 0x28, C, 1},                  // DOWN
    {"CAMERA_LEFT", K, 0, 0x25, C, 1},                  // LEFT
    {"CAMERA_RIGHT", K, 0, 0x27, C, 1},                 // RIGHT
    {"RUDDER_LEFT", K, 0, 0x2e, 0, 1},                  // DEL
    {"RUDDER_RIGHT", K, 0, 0x22, 0, 1},                 // PGDN
    {"LOOK_FORWARD", K, 0, 0x6d, 0, 0},                 // NUMPAD_SUBTRACT
    {"LOOK_BACKWARD", K, 0, 0x6b, 0, 0},                // NUMPAD_ADD
    {"LOOK_LEFT", K, 0, 0x6f, 0, 0},                    // NUMPAD_DIVIDE
    {"LOOK_RIGHT", K, 0, 0x6a, 0, 0},                   // NUMPAD_MULTIPLY
    {"TOGGLE_HUD", K, 0, 0x79, 0, 0},                   // F10
    {"NAV_OVERLAY", K, 0, 0x7a, 0, 0},                  // F11
    {"TIME_COMPRESSION", K, 0, 0x7b, 0, 0},             // F12
    {"SELECT_WEAPON_PREV", K, 0, 0xc0, C, 0},           // TILDE
    {"SELECT_WEAPON_NEXT", K, 0, 0xc0, 0, 0},           // TILDE
    {"SELECT_WEAPON_NONE", K, 0, 0x31, 0, 0},           // 1
    {"SELECT_WEAPON_CANNON", K, 0, 0x32, 0, 0},         // 2
    {"SELECT_WEAPON_AAM_PREV", K, 0, 0x33, C, 0},       // 3
    {"SELECT_WEAPON_AAM_NEXT", K, 0, 0x33, 0, 0},       // 3
    {"SELECT_WEAPON_AGM_PREV", K, 0, 0x34, C, 0},       // 4
    {"SELECT_WEAPON_AGM_NEXT", K, 0, 0x34, 0, 0},       // 4
    {"SELECT_WEAPON_BOMB_PREV", K, 0, 0x35, C, 0},      // 5
    {"SELECT_WEAPON_BOMB_NEXT", K, 0, 0x35, 0, 0},      // 5
    {"SELECT_WEAPON_KIND_PREV", K, 0, 0x33, C | S, 0},  // 3
    {"SELECT_WEAPON_KIND_NEXT", K, 0, 0x33, S, 0},      // 3
    {"SELECT_WEAPON_SAME_PREV", K, 0, 0x34, C | S, 0},  // 4
    {"SELECT_WEAPON_SAME_NEXT", K, 0, 0x34, S, 0},      // 4
    {"SELECT_WEAPON_POD_PREV", K, 0, 0x35, C | S, 0},   // 5
    {"SELECT_WEAPON_POD_NEXT", K, 0, 0x35, S, 0},       // 5
    {"THROTTLE_OFF", K, 0, 0x36, 0, 0},                 // 6
    {"THROTTLE_IDLE", K, 0, 0x37, 0, 0},                // 7
    {"THROTTLE_LANDING", K, 0, 0x38, 0, 0},             // 8
    {"THROTTLE_CRUISE", K, 0, 0x39, 0, 0},              // 9
    {"THROTTLE_MIL", K, 0, 0x30, 0, 0},                 // 0
    {"THROTTLE_AB", K, 0, 0x08, 0, 0},                  // BACKSPACE
    {"THROTTLE_UP", K, 0, 0xbb, 0, 1},                  // EQUAL
    {"THROTTLE_DOWN", K, 0, 0xbd, 0, 1},                // SUBTRACT
    {"FIRE_CANNON", K, 0, 0x5a, 0, 1},                  // Z
    {"FIRE_CURRENT_WEAPON", K, 0, 0x20, 0, 1},          // SPACE
    {"JETTISON_CURRENT_WEAPON", K, 0, 0x4b, C, 0},      // K
    {"SALVO_JETTISON", K, 0, 0x4a, C, 0},               // J
    {"GEAR", K, 0, 0x47, 0, 0},                         // G
    {"FLAPS", K, 0, 0x46, 0, 0},                        // F
    {"BRAKE", K, 0, 0x42, 0, 1},                        // B
    {"VENT", K, 0, 0x56, 0, 0},                         // V
    {"INCEPTOR", K, 0, 0x49, 0, 0},                     // I
    {"CHAFF", K, 0, 0x43, 0, 0},                        // C
    {"FLARE", K, 0, 0x44, 0, 0},                        // D
    {"AUTO_PILOT", K, 0, 0x41, 0, 0},                   // A
    {"AUTO_LEVEL", K, 0, 0x4c, 0, 0},                   // L
    {"FLY_HOME", K, 0, 0x48, 0, 0},                     // H
    {"WAYPOINT_PREV", K, 0, 0x4e, C, 0},                // N
    {"WAYPOINT_PREV", K, 0, 0x4e, S, 0},                // N
    {"WAYPOINT_PREV", K, 0, 0x4e, A, 0},                // N
    {"WAYPOINT_NEXT", K, 0, 0x4e, 0, 0},                // N
    {"RADAR_ENABLE", K, 0, 0x52, 0, 0},                 // R
    {"SHOOT_LIST", K, 0, 0x0d, 0, 0},                   // ENTER
    {"TARGET_PREV", K, 0, 0xdb, 0, 0},                  // OPENBRACKET
    {"TARGET_NEXT", K, 0, 0xdd, 0, 0},                  // CLOSEBRACKET
    {"RADAR_ID_PREV", K, 0, 0x09, C, 0},                // TAB
    {"RADAR_ID_PREV", K, 0, 0x09, S, 0},                // TAB
    {"RADAR_ID_PREV", K, 0, 0x09, A, 0},                // TAB
    {"RADAR_ID_NEXT", K, 0, 0x09, 0, 0},                // TAB
    {"BORESIGHT", K, 0, 0xde, 0, 0},                    // SINGLEQUOTE
    {"BORESIGHT", K, 0, 0xba, 0, 0},                    // SEMICOLON
    {"END_MISSION", K, 0, 0x45, 0, 0},                  // E
    {"EJECT", K, 0, 0x45, C, 0},                        // E
    {"CAMERA_COCKPIT", K, 0, 0x70, 0, 0},               // F1
    {"CAMERA_POV", K, 0, 0x71, 0, 0},                   // F2
    {"CAMERA_FOLLOW", K, 0, 0x72, 0, 0},                // F3
    {"CAMERA_FLY_BY", K, 0, 0x73, 0, 0},                // F4
    {"CAMERA_TARGET_LOCK", K, 0, 0x74, 0, 0},           // F5
    {"CAMERA_WINGMAN", K, 0, 0x75, 0, 0},               // F6
    {"CAMERA_MISSILE", K, 0, 0x76, 0, 0},               // F7
    {"CAMERA_TARGET", K, 0, 0x77, 0, 0},                // F8
    {"CAMERA_AVION_STATUS", K, 0, 0x67, 0, 0},          // NUMPAD7
    {"CAMERA_AVION_HORIZON", K, 0, 0x69, 0, 0},         // NUMPAD9
    {"CAMERA_AVION_DEFENSE", K, 0, 0x64, 0, 0},         // NUMPAD4
    {"CAMERA_AVION_NAVIGATION", K, 0, 0x65, 0, 0},      // NUMPAD5
    {"CAMERA_AVION_ATTACK", K, 0, 0x66, 0, 0},          // NUMPAD6
    {"CAMERA_AVION_STORES", K, 0, 0x62, 0, 0},          // NUMPAD2
    {"CAMERA_STICK", K, 0, 0x63, 0, 0},                 // NUMPAD3
    {"CAMERA_THROTTLE", K, 0, 0x61, 0, 0},              // NUMPAD1
    {"CAMERA_HUD", K, 0, 0x68, 0, 0},                   // NUMPAD8
    {"ZOOM_IN", K, 0, 0x53, 0, 1},                      // S
    {"ZOOM_IN_FAST", K, 0, 0x53, S, 1},                 // S
    {"ZOOM_OUT", K, 0, 0x58, 0, 1},                     // X
    {"ZOOM_OUT_FAST", K, 0, 0x58, S, 1},                // X
    {"CHAT_ALL", K, 0, 0x54, 0, 0},                     // T
    {"CHAT_SQUADRON", K, 0, 0x54, S, 0},                // T
    {"ABORT_MISSION", K, 0, 0x1b, 0, 0},                // ESC
    {"WINGMAN_COMMANDS", K, 0, 0x57, 0, 0},             // W
    {"PLAYER_NAMES", K, 0, 0x50, 0, 0},                 // P
    {"SQUADRON_NAMES", K, 0, 0x51, 0, 0},               // Q
    {"RECENT_MESSAGES", K, 0, 0x59, 0, 0},              // Y
    {"MISSION_OBJECTIVES", K, 0, 0x4f, 0, 0},           // O
    {"TACTICAL_MAP", K, 0, 0x4d, 0, 0},                 // M
    {"SCORE", K, 0, 0x4b, 0, 0},                        // K
    {"KEYS", K, 0, 0xbf, 0, 0},                         // DIVIDE
    {"PAUSE", K, 0, 0x13, 0, 0},                        // PAUSE
    {"HUD_BRIGHTEN", K, 0, 0xbc, 0, 0},                 // LESSTHAN
    {"HUD_DARKEN", K, 0, 0xbe, 0, 0},                   // PERIOD
    {"WINGMAN_TIGHT", K, 0, 0x30, A, 0},                // 0
    {"WINGMAN_LOOSE", K, 0, 0x31, A, 0},                // 1
    {"WINGMAN_ENGAGE", K, 0, 0x32, A, 0},               // 2
    {"WINGMAN_ATTACKMYTARGET", K, 0, 0x33, A, 0},       // 3
    {"WINGMAN_BREAKRIGHT", K, 0, 0x34, A, 0},           // 4
    {"WINGMAN_BREAKLEFT", K, 0, 0x35, A, 0},            // 5
    {"WINGMAN_ENGAGEATTACKER", K, 0, 0x36, A, 0},       // 6
    {"WINGMAN_ESCORT", K, 0, 0x37, A, 0},               // 7
    {"WINGMAN_COVER", K, 0, 0x38, A, 0},                // 8
    {"WINGMAN_GOHOME", K, 0, 0x39, A, 0},               // 9
    // STANDARD
    {"STICK_UP", J, 0, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 0, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 0, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 0, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 0, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 0, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 0, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 0, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 0, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 0, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 0, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 0, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 0, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 0, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 0, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 0, 18, 0, 0},                  // B4
    {"BRAKE", J, 0, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 0, 20, 0, 0},                   // B6
    {"FLARE", J, 0, 21, 0, 0},                        // B7
    {"CHAFF", J, 0, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 0, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 0, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 0, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 0, 14, 0, 1},                   // HAT_RIGHT
    // FCS
    {"STICK_UP", J, 1, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 1, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 1, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 1, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 1, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 1, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 1, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 1, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 1, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 1, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 1, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 1, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 1, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 1, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 1, 18, 0, 0},           // B4
    {"TARGET_NEXT", J, 1, 17, 0, 0},                  // B3
    {"BRAKE", J, 1, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 1, 20, 0, 0},                   // B6
    {"FLARE", J, 1, 21, 0, 0},                        // B7
    {"CHAFF", J, 1, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 1, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 1, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 1, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 1, 14, 0, 1},                   // HAT_RIGHT
    // VRX_FLCS
    {"STICK_UP", J, 2, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 2, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 2, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 2, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 2, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 2, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 2, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 2, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 2, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 2, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 2, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 2, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 2, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 2, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 2, 18, 0, 0},           // B4
    {"TARGET_NEXT", J, 2, 17, 0, 0},                  // B3
    {"BRAKE", J, 2, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 2, 20, 0, 0},                   // B6
    {"FLARE", J, 2, 21, 0, 0},                        // B7
    {"CHAFF", J, 2, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 2, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 2, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 2, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 2, 14, 0, 1},                   // HAT_RIGHT
    // TLX_PRO
    {"STICK_UP", J, 3, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 3, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 3, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 3, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 3, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 3, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 3, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 3, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 3, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 3, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 3, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 3, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 3, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 3, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 3, 18, 0, 0},           // B4
    {"TARGET_NEXT", J, 3, 17, 0, 0},                  // B3
    {"BRAKE", J, 3, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 3, 20, 0, 0},                   // B6
    {"FLARE", J, 3, 21, 0, 0},                        // B7
    {"CHAFF", J, 3, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 3, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 3, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 3, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 3, 14, 0, 1},                   // HAT_RIGHT
    // FLIGHTSTICK
    {"STICK_UP", J, 4, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 4, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 4, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 4, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 4, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 4, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 4, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 4, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 4, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 4, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 4, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 4, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 4, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 4, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 4, 18, 0, 0},           // B4
    {"TARGET_NEXT", J, 4, 17, 0, 0},                  // B3
    {"BRAKE", J, 4, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 4, 20, 0, 0},                   // B6
    {"FLARE", J, 4, 21, 0, 0},                        // B7
    {"CHAFF", J, 4, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 4, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 4, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 4, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 4, 14, 0, 1},                   // HAT_RIGHT
    // FLIGHTSTICK_PRO
    {"STICK_UP", J, 5, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 5, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 5, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 5, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 5, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 5, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 5, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 5, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 5, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 5, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 5, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 5, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 5, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 5, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 5, 18, 0, 0},           // B4
    {"TARGET_NEXT", J, 5, 17, 0, 0},                  // B3
    {"BRAKE", J, 5, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 5, 20, 0, 0},                   // B6
    {"FLARE", J, 5, 21, 0, 0},                        // B7
    {"CHAFF", J, 5, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 5, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 5, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 5, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 5, 14, 0, 1},                   // HAT_RIGHT
    // PC_COMMANDER_PLUS
    {"STICK_UP", J, 6, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 6, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 6, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 6, 1, 0, 1},                   // JOY_RIGHT
    {"CAMERA_UP", J, 6, 2, C, 1},                     // JOY_UP
    {"CAMERA_DOWN", J, 6, 3, C, 1},                   // JOY_DOWN
    {"CAMERA_LEFT", J, 6, 0, C, 1},                   // JOY_LEFT
    {"CAMERA_RIGHT", J, 6, 1, C, 1},                  // JOY_RIGHT
    {"RUDDER_LEFT", J, 6, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 6, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 6, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 6, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 6, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 6, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 6, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 6, 18, 0, 0},                  // B4
    // WINGMAN
    {"STICK_UP", J, 7, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 7, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 7, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 7, 1, 0, 1},                   // JOY_RIGHT
    {"FIRE_CURRENT_WEAPON", J, 7, 15, 0, 1},          // B1
    {"JETTISON_CURRENT_WEAPON", J, 7, 16, C | S, 0},  // B2
    {"TARGET_NEXT", J, 7, 16, 0, 0},                  // B2
    {"RUDDER_LEFT", J, 7, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 7, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 7, 4, 0, 1},                      // THROTTLE
    // WINGMAN_EXTREME
    {"STICK_UP", J, 8, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 8, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 8, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 8, 1, 0, 1},                   // JOY_RIGHT
    {"FIRE_CANNON", J, 8, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 8, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 8, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 8, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 8, 18, 0, 0},                  // B4
    {"LOOK_FORWARD", J, 8, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 8, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 8, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 8, 14, 0, 1},                   // HAT_RIGHT
    {"RUDDER_LEFT", J, 8, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 8, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 8, 4, 0, 1},                      // THROTTLE
    // WINGMAN_EXTREME_DIGITAL
    {"STICK_UP", J, 9, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 9, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 9, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 9, 1, 0, 1},                   // JOY_RIGHT
    {"FIRE_CANNON", J, 9, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 9, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 9, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 9, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 9, 18, 0, 0},                  // B4
    {"LOOK_FORWARD", J, 9, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 9, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 9, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 9, 14, 0, 1},                   // HAT_RIGHT
    {"RUDDER_LEFT", J, 9, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 9, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 9, 4, 0, 1},                      // THROTTLE
    // CYBERMAN2
    {"STICK_UP", J, 10, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 10, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 10, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 10, 1, 0, 1},                   // JOY_RIGHT
    {"RUDDER_LEFT", J, 10, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 10, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 10, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 10, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 10, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 10, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 10, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 10, 18, 0, 0},                  // B4
    {"BRAKE", J, 10, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 10, 20, 0, 0},                   // B6
    {"FLARE", J, 10, 21, 0, 0},                        // B7
    {"CHAFF", J, 10, 22, 0, 0},                        // B8
    // THUNDERPAD_DIGITAL
    {"STICK_UP", J, 11, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 11, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 11, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 11, 1, 0, 1},                   // JOY_RIGHT
    {"RUDDER_LEFT", J, 11, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 11, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 11, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 11, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 11, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 11, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 11, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 11, 18, 0, 0},                  // B4
    {"BRAKE", J, 11, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 11, 20, 0, 0},                   // B6
    {"FLARE", J, 11, 21, 0, 0},                        // B7
    {"CHAFF", J, 11, 22, 0, 0},                        // B8
    // SIDEWINDER
    {"STICK_UP", J, 12, 2, 0, 1},                      // JOY_UP
    {"STICK_DOWN", J, 12, 3, 0, 1},                    // JOY_DOWN
    {"STICK_LEFT", J, 12, 0, 0, 1},                    // JOY_LEFT
    {"STICK_RIGHT", J, 12, 1, 0, 1},                   // JOY_RIGHT
    {"RUDDER_LEFT", J, 12, 5, 0, 1},                   // RUDDER_LEFT
    {"RUDDER_RIGHT", J, 12, 6, 0, 1},                  // RUDDER_RIGHT
    {"THROTTLE", J, 12, 4, 0, 1},                      // THROTTLE
    {"FIRE_CANNON", J, 12, 15, 0, 1},                  // B1
    {"FIRE_CURRENT_WEAPON", J, 12, 16, 0, 1},          // B2
    {"JETTISON_CURRENT_WEAPON", J, 12, 16, C | S, 0},  // B2
    {"SELECT_WEAPON_NEXT", J, 12, 17, 0, 0},           // B3
    {"TARGET_NEXT", J, 12, 18, 0, 0},                  // B4
    {"BRAKE", J, 12, 19, 0, 1},                        // B5
    {"AUTO_LEVEL", J, 12, 20, 0, 0},                   // B6
    {"FLARE", J, 12, 21, 0, 0},                        // B7
    {"CHAFF", J, 12, 22, 0, 0},                        // B8
    {"LOOK_FORWARD", J, 12, 11, 0, 1},                 // HAT_UP
    {"LOOK_BACKWARD", J, 12, 12, 0, 1},                // HAT_DOWN
    {"LOOK_LEFT", J, 12, 13, 0, 1},                    // HAT_LEFT
    {"LOOK_RIGHT", J, 12, 14, 0, 1},                   // HAT_RIGHT
    {nullptr, 0, 0, 0, 0, 0},
};

// The twin-engine class's rows.
const _INMAP_DEFAULT inmap_ZephrClassDefaults[] = {
    {"RADAR_MODE_PREV", K, 0, 0x2d, 0, 0},         // INS
    {"RADAR_MODE_NEXT", K, 0, 0x21, 0, 0},         // PGUP
    {"CAMERA_COBRA", K, 0, 0x78, 0, 0},            // F9
    {"IRST_ENABLE", K, 0, 0x91, 0, 0},             // SCROLLLOCK
    {"CHUTE", K, 0, 0x24, 0, 0},                   // HOME
    {"THROTTLE_LEFT_OFF", K, 0, 0x36, S, 0},       // 6
    {"THROTTLE_LEFT_IDLE", K, 0, 0x37, S, 0},      // 7
    {"THROTTLE_LEFT_LANDING", K, 0, 0x38, S, 0},   // 8
    {"THROTTLE_LEFT_CRUISE", K, 0, 0x39, S, 0},    // 9
    {"THROTTLE_LEFT_MIL", K, 0, 0x30, S, 0},       // 0
    {"THROTTLE_LEFT_AB", K, 0, 0x08, S, 0},        // BACKSPACE
    {"THROTTLE_LEFT_UP", K, 0, 0xbb, S, 1},        // EQUAL
    {"THROTTLE_LEFT_DOWN", K, 0, 0xbd, S, 1},      // SUBTRACT
    {"THROTTLE_RIGHT_OFF", K, 0, 0x36, C, 0},      // 6
    {"THROTTLE_RIGHT_IDLE", K, 0, 0x37, C, 0},     // 7
    {"THROTTLE_RIGHT_LANDING", K, 0, 0x38, C, 0},  // 8
    {"THROTTLE_RIGHT_CRUISE", K, 0, 0x39, C, 0},   // 9
    {"THROTTLE_RIGHT_MIL", K, 0, 0x30, C, 0},      // 0
    {"THROTTLE_RIGHT_AB", K, 0, 0x08, C, 0},       // BACKSPACE
    {"THROTTLE_RIGHT_UP", K, 0, 0xbb, C, 1},       // EQUAL
    {"THROTTLE_RIGHT_DOWN", K, 0, 0xbd, C, 1},     // SUBTRACT
    {"THROTTLE_LEFT", J, 0, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 0, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 0, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 1, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 1, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 1, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 2, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 2, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 2, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 3, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 3, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 3, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 4, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 4, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 4, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 5, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 5, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 5, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 6, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 6, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 6, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 7, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 7, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 7, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 8, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 8, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 8, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 9, 4, S, 1},              // THROTTLE
    {"THROTTLE_RIGHT", J, 9, 4, C, 1},             // THROTTLE
    {"THROTTLE", J, 9, 4, C | S, 1},               // THROTTLE
    {"THROTTLE_LEFT", J, 10, 4, S, 1},             // THROTTLE
    {"THROTTLE_RIGHT", J, 10, 4, C, 1},            // THROTTLE
    {"THROTTLE", J, 10, 4, C | S, 1},              // THROTTLE
    {"THROTTLE_LEFT", J, 11, 4, S, 1},             // THROTTLE
    {"THROTTLE_RIGHT", J, 11, 4, C, 1},            // THROTTLE
    {"THROTTLE", J, 11, 4, C | S, 1},              // THROTTLE
    {"THROTTLE_LEFT", J, 12, 4, S, 1},             // THROTTLE
    {"THROTTLE_RIGHT", J, 12, 4, C, 1},            // THROTTLE
    {"THROTTLE", J, 12, 4, C | S, 1},              // THROTTLE
    {nullptr, 0, 0, 0, 0, 0},
};

// The header declares the tables without a size, so users elsewhere cannot take sizeof and need
// this count. It walks to the row with the null name and leaves that row out: the class table has
// 21 keyboard rows and 13 times 3 joystick rows, which gives 60.
int32_t inmap_DefaultsCount(const _INMAP_DEFAULT* table) {
  int32_t n = 0;
  // A null table counts as empty. A table without its closing null row would be read past its end,
  // so new rows belong above that row.
  if (table)
    while (table[n].action) ++n;
  // Also the index of the closing row, so valid rows run from 0 to n - 1.
  return n;
}
