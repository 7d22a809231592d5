// Files that hold secrets: readable and writable by their owner only.
#pragma once

// Creates the file (empty) when it is missing, readable and writable by its owner only,
// and takes every other reader's and writer's rights from an existing one. Answers false
// when neither can be done.
bool plat_FileMakeOwnerOnly(const char* name);
