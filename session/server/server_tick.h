// The server half's entry points as the game modes call them (the whole interface is session/server.h).
#pragma once
#include "session/server.h"
