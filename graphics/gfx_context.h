// The 2-D drawing context.
#pragma once

struct _SHADE_TABLE;

struct _GFX_CONTEXT {
  _SHADE_TABLE* shade_table;  // the 8-bit shade table installed by draw_InstallShadeTable
};
extern _GFX_CONTEXT gfx_Context;
