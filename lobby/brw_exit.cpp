// The lobby browser's end: every end of the program, the normal one included, comes here.
#include "lobby/brw_exit.h"

#include <cstdlib>

#include "lobby/web.h"

void brw_Exit() {
  web_Shutdown();
  std::exit(3);
}
