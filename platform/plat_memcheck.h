// The address checker's view of memory that the program hands out itself (the pools).
#pragma once
#include <cstddef>

// True in the sanitizer build, where the address checker watches every access.
bool plat_MemCheckActive();
// Marks bytes as not to be touched (an access is reported where it happens), or as usable
// again. Nothing happens outside the sanitizer build.
void plat_MemPoison(const void* address, size_t size);
void plat_MemUnpoison(const void* address, size_t size);
// True when the byte at address is marked not to be touched (false outside the sanitizer build).
bool plat_MemIsPoisoned(const void* address);
