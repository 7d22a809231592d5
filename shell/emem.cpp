// Named blocks. The labelled, tagged allocator arrives with the memory module; until
// then blocks come zero-filled from the C++ heap.
#include "shell/emem.h"

#include <cstdlib>

void* emem_Alloc(const char*, size_t size) { return std::calloc(1, size ? size : 1); }
void emem_Free(void* block) { std::free(block); }
