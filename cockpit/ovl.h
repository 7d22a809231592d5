// In-flight overlays: the chat censor list.
#pragma once

// Loads the censor list at start-up.
void ovl_CensorLoad();
