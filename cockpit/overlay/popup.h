// Stand-in: the abort-mission pop-up menu; the pop-up and command menus replace it.
// The abort-mission pop-up menu.
#pragma once

// Makes the abort-mission confirm menu the current pop-up menu.
void chat_AbortMenuOpen();
