// The voice-file player: one spoken message at a time, in the chosen language's variant, its end
// reported to the mission triggers with the message's number.
#pragma once
#include <cstdint>

// Readies the player for a flight (once; again only after a shutdown).
void app_VoiceInit();
// Stops the speech; every later play answers -1 until the next init.
void app_VoiceShutdown();
// Loads the voice file (the fourth letter E or R of a name longer than four characters follows
// the speech-language setting), stops the speech that plays, and starts this one tracked with the
// message number's top bit set, at the speech volume. 0 when it is loaded (the handle may be 0:
// no free channel, or sound off); -1 before init, for an empty name or one that is not a plain
// file name, or a file that is missing or not a sound, the current speech playing on.
int32_t app_VoicePlay(const char* file_name, int32_t message_number);
// Stops and releases the current speech; its end reports nothing.
void app_VoiceStop();
// The mixer handle of the speech (0: none) and the file name it was loaded from (empty: none).
uint32_t app_VoiceHandle();
const char* app_VoiceFileName();
