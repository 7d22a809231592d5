// An idle companion for the idle script: a window with a listening and a connected socket
// registered for their events, pumping as the lobby browser and the updater do, until closed.
#include <cstdio>

#include "platform/plat_socket.h"
#include "platform/plat_window.h"

namespace {

intptr_t idle_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_DESTROY) plat_PostQuitMessage(0);
  return plat_DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main() {
  if (!plat_Init()) return 1;
  plat_RegisterClass("ZPHIDLE", idle_proc);
  PLAT_HWND window = plat_CreateWindow("ZPHIDLE", "idle companion", 0, 0, 64, 64);
  plat_SetCloseTarget(window);
  PLAT_SOCKET listener = plat_SocketOpen();
  uint16_t port = 0;
  if (!plat_SocketListen(listener, 0x7f000001, 0, 4) || !plat_SocketLocalAddress(listener, nullptr, &port)) return 1;
  PLAT_SOCKET client = plat_SocketOpen();
  if (!plat_SocketConnect(client, 0x7f000001, port)) return 1;
  PLAT_SOCKET accepted = plat_SocketAccept(listener);
  plat_SocketSelect(listener, window, 1079, PLAT_FD_ACCEPT);
  plat_SocketSelect(client, window, 1079, PLAT_FD_READ | PLAT_FD_CLOSE);
  std::fprintf(stderr, "idle companion ready\n");
  for (;;) {
    PLAT_MSG m;
    if (!plat_PeekMessage(&m, 0, 0, true)) {
      plat_WaitMessage(-1);
      continue;
    }
    if (m.message == WM_QUIT) break;
    plat_TranslateMessage(&m);
    plat_DispatchMessage(&m);
  }
  plat_SocketClose(accepted);
  plat_SocketClose(client);
  plat_SocketClose(listener);
  return 0;
}
