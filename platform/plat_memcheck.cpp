// The address checker's manual marking of memory, present only in the sanitizer build.
#include "platform/plat_memcheck.h"

#if defined(__SANITIZE_ADDRESS__)
// Passes marks on memory to AddressSanitizer when the build has it, and otherwise compiles the
// same functions to do nothing, so that callers need no conditions of their own.
#define ZPH_ADDRESS_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZPH_ADDRESS_CHECK 1
#endif
#endif

#ifdef ZPH_ADDRESS_CHECK
#include <sanitizer/asan_interface.h>

bool plat_MemCheckActive() { return true; }
void plat_MemPoison(const void* address, size_t size) {
  // A null address or an empty range is skipped here, so the caller need not test for either.
  if (address && size) __asan_poison_memory_region(address, size);
}
void plat_MemUnpoison(const void* address, size_t size) {
  if (address && size) __asan_unpoison_memory_region(address, size);
}
bool plat_MemIsPoisoned(const void* address) { return address && __asan_address_is_poisoned(address) != 0; }
#else
bool plat_MemCheckActive() { return false; }
void plat_MemPoison(const void*, size_t) {}
void plat_MemUnpoison(const void*, size_t) {}
bool plat_MemIsPoisoned(const void*) { return false; }
#endif
