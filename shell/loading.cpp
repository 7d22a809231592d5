// The loading window. It arrives with the start-up module; until then there is none to move.
#include "shell/loading.h"

void app_MoveLoadingWindow() {}
