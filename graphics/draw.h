// 2-D drawing: the context's start.
#pragma once

void draw_Init();
