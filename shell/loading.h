// The loading window shown during start-up.
#pragma once

// Keeps the loading window under the main window after the main window moved.
void app_MoveLoadingWindow();
