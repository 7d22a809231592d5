// Stand-in: the status text of a server-only process (draws nothing); the in-flight multiplayer pages replace it.
#include "cockpit/overlay/net_status.h"

void ovl_NetStatusDraw() {}
