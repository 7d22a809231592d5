// The hardware renderer plug-in binding: loads the plug-in, checks its descriptor and opens
// and closes its rendering for the display manager.
#include "graphics/hw3d.h"

#include <cctype>
#include <cstring>

#include "graphics/dd.h"
#include "platform/plat_library.h"

// Keeps one library handle and one global descriptor in step: a load turns the given name into a
// file name, lets the library fill the descriptor, and keeps both only if each check passes. The
// wrappers further down test the handle before they call through a slot, so they can be called
// with nothing bound. Binding has to come before hw3d_StartHardware, which answers -1 without a
// library.
_HW3D_DESCRIPTOR hw3d_Descriptor;
int32_t hw3d_Available = 0;
int32_t hw3d_Active = 0;

namespace {

// The binding: set by hw3d_LoadPlugin and hw3d_StartupBind, cleared by hw3d_Unload.
struct Binding {
  // Non-null is what the rest of the code takes as "bound"; hw3d_LoadPlugin sets it before its
  // checks, and fail_binding resets it.
  PLAT_LIBRARY* library = nullptr;
  int32_t status = 0;
  int32_t scan_line_interleave = 0;
};
Binding g_bind;

// A descriptor counts as bound only when the plug-in filled every slot.
bool descriptor_complete(const _HW3D_DESCRIPTOR& d) {
  // The walk starts at the first slot, so size and settings are left out and settings is tested at
  // the end. It steps by the size of a function pointer, so every member from hw3d_Open on must be
  // one.
  const unsigned char* first = reinterpret_cast<const unsigned char*>(&d.hw3d_Open);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(&d) + sizeof(d);
  for (const unsigned char* p = first; p < end; p += sizeof(void (*)())) {
    void (*slot)();
    std::memcpy(&slot, p, sizeof(slot));
    if (!slot) return false;
  }
  return d.settings != nullptr;
}

// Clears the descriptor along with the handle, so no slot keeps pointing into an unloaded library,
// and passes the status through for the caller to return.
int32_t fail_binding(int32_t status) {
  plat_FreeLibrary(g_bind.library);
  g_bind.library = nullptr;
  hw3d_Descriptor = _HW3D_DESCRIPTOR{};
  return status;
}

}  // namespace

bool hw3d_LibraryFileName(const char* name, char* out, int32_t capacity) {
  if (!name || !out || capacity <= 0) return false;
  out[0] = 0;
  size_t length = std::strlen(name);
  size_t base = length;
  while (base > 0 && name[base - 1] != '\\' && name[base - 1] != '/') base--;
  size_t stem_end = length;
  // The suffix is dropped only when something precedes it: ".DLL" alone stays whole as the stem.
  if (length - base > 4 && (name[length - 4] == '.') &&
      std::tolower(static_cast<unsigned char>(name[length - 3])) == 'd' &&
      std::tolower(static_cast<unsigned char>(name[length - 2])) == 'l' &&
      std::tolower(static_cast<unsigned char>(name[length - 1])) == 'l') {
    stem_end = length - 4;
  }
  if (stem_end == base) return false;
  // For "HW_GLIDE.DLL" base is 0 and stem_end 8, so 0 + 3 + 8 + 3 + 1 = 15 bytes, terminator
  // included.
  size_t needed = base + 3 + (stem_end - base) + 3 + 1;
  if (needed > static_cast<size_t>(capacity)) return false;
  size_t n = 0;
  for (size_t i = 0; i < base; ++i) out[n++] = name[i];
  std::memcpy(out + n, "lib", 3);
  n += 3;
  for (size_t i = base; i < stem_end; ++i)
    out[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  // Four bytes: the suffix and its terminating zero.
  std::memcpy(out + n, ".so", 4);
  return true;
}

int32_t hw3d_LoadPlugin(void* instance, PLAT_HWND, const char* library_name) {
  // An earlier binding goes first, so a failed load leaves nothing bound.
  if (g_bind.library) fail_binding(0);
  char file[1024];
  if (!hw3d_LibraryFileName(library_name, file, sizeof(file))) return -2;
  g_bind.library = plat_LoadLibrary(file);
  if (!g_bind.library) return -2;
  auto get_descriptor =
      reinterpret_cast<HW3D_GET_DESCRIPTOR>(plat_GetProcAddress(g_bind.library, "hw3d_GetDescriptor"));
  if (!get_descriptor) return fail_binding(-3);
  // Starting from an empty descriptor makes a slot the plug-in skips stay null, which
  // descriptor_complete then finds.
  hw3d_Descriptor = _HW3D_DESCRIPTOR{};
  hw3d_Descriptor.size = static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR));
  int32_t result = get_descriptor(instance, &hw3d_Descriptor, HW3D_VERSION);
  if (result != 0) return fail_binding(result);
  // The game checks the interface too: the plug-in must have kept the size word.
  if (hw3d_Descriptor.size != static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR))) return fail_binding(-3);
  auto init_once = reinterpret_cast<HW3D_INIT_ONCE>(plat_GetProcAddress(g_bind.library, "hw3d_InitOnce"));
  // This export is optional; without it result is still 0 from the descriptor call.
  if (init_once) {
    result = init_once();
    if (result < 0) return fail_binding(result);
  }
  // A plug-in that left a slot empty cannot be called safely.
  if (!descriptor_complete(hw3d_Descriptor)) return fail_binding(-3);
  return result;
}

int32_t hw3d_StartupBind(void* instance, PLAT_HWND window, bool software_only) {
  g_bind.scan_line_interleave = 0;
  if (software_only) {
    hw3d_Available = 0;
    g_bind.status = 0;
    return 0;
  }
  g_bind.status = hw3d_LoadPlugin(instance, window, "HW_GLIDE.DLL");
  // A positive answer of the descriptor export also ends the binding without a library.
  if (g_bind.status < 0 || !g_bind.library) {
    hw3d_Available = 0;
    return g_bind.status;
  }
  hw3d_Available = 1;
  g_bind.scan_line_interleave = hw3d_Control(4);
  return g_bind.status;
}

int32_t hw3d_StartHardware() {
  if (!g_bind.library) return -1;
  int32_t result = hw3d_Descriptor.hw3d_Open();
  if (result == 0) {
    // Masks for 16-bit pixels: five bits red, six green, five blue, no alpha.
    dd_SetChannelMasks(0xF800, 0x7E0, 0x1F, 0);
    hw3d_Active = 1;
  }
  return result;
}

void hw3d_StopHardware() {
  if (g_bind.library) hw3d_Descriptor.hw3d_Close();
  hw3d_Active = 0;
}

int32_t hw3d_Control(int32_t code) {
  // The slot is tested too, because the handle is set before the descriptor is known to be
  // complete.
  if (!g_bind.library || !hw3d_Descriptor.hw3d_Control) return 0;
  return hw3d_Descriptor.hw3d_Control(code);
}

void hw3d_DropTextures() {
  if (g_bind.library) hw3d_Control(1);
}

int32_t hw3d_ModeFits(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer) {
  if (!g_bind.library || !hw3d_Descriptor.hw3d_ModeFits) return -1;
  return hw3d_Descriptor.hw3d_ModeFits(width, height, bits, depth_buffer);
}

int32_t hw3d_BindStatus() { return g_bind.status; }
int32_t hw3d_ScanLineInterleave() { return g_bind.scan_line_interleave; }
bool hw3d_LibraryLoaded() { return g_bind.library != nullptr; }

void hw3d_Unload() {
  // Must precede the reset of g_bind, which would otherwise lose the handle before it is freed.
  fail_binding(0);
  g_bind = Binding{};
  hw3d_Available = 0;
  hw3d_Active = 0;
}
