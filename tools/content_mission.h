// The demo installation's first mission and its texts.
#pragma once
#include <string>
#include <vector>

#include "tools/kvf_writer.h"

// Appends "DEMO.ORF" and its text table "DEMO.TXT". False with the reason.
bool content_AddDemoMission(std::vector<KVFW_ENTRY>* entries, std::string* error);
