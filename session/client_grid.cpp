// Stand-in: the client's per-frame object grid entry (client_GridObjects); it enters the client world's replica
// and active objects into the terrain's frame grid, until the client module brings its own.
#include "session/client_grid.h"

#include "graphics/terrain.h"
#include "world/dcb.h"

void client_GridObjects() {
  // Without the level's block tables there is no grid to enter objects into.
  if (!terrain_FrameObjects || !terrain_FrameObjectStamps) return;
  for (_CLIENT_DCB* o = dcb_ClientWorld.replica_head; o; o = o->active_next) dcb_InsertIntoFrameGrid(o);
  for (_CLIENT_DCB* o = dcb_ClientWorld.active_head; o; o = o->active_next) dcb_InsertIntoFrameGrid(o);
}
