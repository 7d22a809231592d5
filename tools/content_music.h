// The demo's menu music: the loose bank "zphmusic.sbf" and the program "zphmusic.bin".
#pragma once
#include <string>
#include <vector>

#include "tools/kvf_writer.h"
#include "tools/music_writer.h"

// The program's source, assembled into "zphmusic.bin".
extern const char* const content_MusicProgramSource;
// The bank's pieces: the main theme's two variations, the briefing piece, a linking phrase.
std::vector<MUSW_ENTRY> content_MusicEntries();
// Writes the bank into folder and adds the program to the product archive's entries.
bool content_WriteMusic(const std::string& folder, std::vector<KVFW_ENTRY>* product, std::string* error);
