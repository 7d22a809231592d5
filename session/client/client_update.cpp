// Stand-in: a client half that ends the flight at its first tick; the client update work replaces it.
#include "session/client/client_update.h"

#include "shell/screen_chain.h"

void client_Init() {}
int32_t client_Update() { return 1; }
void client_Draw() {}
void client_Shutdown() { state_Chain.next = state_Chain.return_to; }
