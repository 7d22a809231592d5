// Stand-in: the network driver table; the networking wave's drivers over sockets replace it.
// A driver can be selected but none initialises.
#include "session/net.h"

namespace {

// The current driver: chosen at start-up, shut down by the shutdown hook.
struct NetDriverState {
  int32_t kind = 0;
  bool initialised = false;
};
NetDriverState g_net;

}  // namespace

void net_SelectDriver(int32_t kind) {
  if (kind != g_net.kind && g_net.initialised) net_Shutdown();
  g_net.kind = kind;
}

int32_t net_Init() {
  if (g_net.initialised) return 0;
  return 1;
}

void net_Shutdown() { g_net.initialised = false; }
int32_t net_SelectedDriver() { return g_net.kind; }
bool net_IsInitialised() { return g_net.initialised; }
