// The hit record that every damage source fills before calling a victim's damage routine.
#pragma once
#include "world/dcb_hooks.h"
