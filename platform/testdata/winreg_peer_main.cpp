// A program of the registry tests: publishes one window with the title it is given and pumps
// until its window hears WM_CLOSE (exit 5); a user message or a routine reaching it ends it
// with 7, ten seconds without a close with 9.
#include <chrono>
#include <cstdio>

#include "platform/plat_window.h"
#include "platform/plat_winreg.h"

namespace {

int g_end = 0;

intptr_t peer_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_CLOSE) g_end = 5;
  if (message >= WM_USER) g_end = 7;
  return message == WM_CLOSE ? 0 : plat_DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !plat_Init()) return 2;
  plat_RegisterClass("ZPHPEER", peer_proc);
  PLAT_HWND window = plat_CreateWindow("ZPHPEER", argv[1], 0, 0, 32, 32);
  uint32_t id = plat_WindowPublish(window, "ZPHPEER");
  if (!id) return 3;
  std::printf("%u\n", id);
  std::fflush(stdout);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!g_end && std::chrono::steady_clock::now() < until) {
    plat_WaitMessage(100);
    PLAT_MSG m;
    while (plat_PeekMessage(&m, 0, 0, true)) plat_DispatchMessage(&m);
  }
  return g_end ? g_end : 9;
}
