// Stand-in: the voice-file player's entry points; the speech player replaces them.
#pragma once
#include <cstdint>

// Starts and stops the player for a flight.
void app_VoiceInit();
void app_VoiceShutdown();
// Plays a voice file; its end posts the notification code. Negative when it cannot play.
int32_t app_VoicePlay(const char* file_name, int32_t notification_code);
