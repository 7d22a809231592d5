// The command line: its splitter, the option bits and words, the usage and about boxes, APP.INI.
#pragma once
#include <cstdint>

#include "shell/app_profile.h"

// Room of the splitters: words and characters of word text (terminators included).
constexpr int32_t APP_MAX_WORDS = 50;
constexpr int32_t APP_WORD_TEXT = 1024;

// Splits text into words: white space separates, double quotes keep blanks inside a word and
// are dropped. Each word is stored terminated in buffer, its start in words. What does not
// fit (more words, or more text, than the room given) is not taken. Answers the word count.
int32_t app_SplitWords(const char* line, char* buffer, char** words, int32_t buffer_size = APP_WORD_TEXT,
                       int32_t max_words = APP_MAX_WORDS);
int32_t app_SplitCommandLine(const char* text, char* buffer, char** words);

// Applies the words and options. Answers 1 to go on and start, or the exit code when the
// start ends here: 0 after the usage box, the about box or the joystick test, -1 after the
// box for an unknown option letter or word.
int32_t app_ApplyOptions(const char* command_line);
// app_ApplyOptions, then the instance check and app_Run; answers the exit code.
int32_t app_ParseOptions(const char* command_line);
int32_t app_ShowUsageBox();
int32_t app_ShowAboutBox();
// A box captioned with the application title, no owner; the cursor is shown and freed first.
int32_t app_MessageBox(const char* text, uint32_t style);

// APP.INI: the skip keys of the two start-up checks.
struct _APP_INI {
  int32_t skip_16bit_check;
  int32_t skip_bad3dfxdlls_check;
};
extern _APP_INI app_Ini;
void app_ClearIniValues();
void app_ReadIniFile();
void app_WriteIniFile();
