// Named blocks on the general heap, freed by pointer or by tag.
#pragma once
#include <cstddef>

// A zero-filled block labelled with its record's name; null when it cannot be had.
void* emem_Alloc(const char* label, size_t size);
void emem_Free(void* block);
