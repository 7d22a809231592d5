// The lobby browser's local pages in the demo installation: the start page, two pages it links to, and its picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The start page's emblem as an 8-bit PCX file: index 0 (black) around a ring, its meridians and a core.
std::vector<uint8_t> content_LobbyEmblemPcx();
// Writes "startup.htm", "news.htm", "help.htm" (which links "games.htm", a table, "fonts.htm",
// headings and type, and "signin.htm", a form) and the emblem "orbis.pcx" into the folder: false
// (with a line on standard error) when a file cannot be written.
bool content_WriteLobbyPages(const std::string& folder);
