// Joystick devices: per-frame update and reset.
#pragma once

void ejoy_Reset();
void ejoy_EndFrame();
void ejoy_Update();
