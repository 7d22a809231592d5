// The dispatch queue: jobs run on the window thread until one stops the queue.
#pragma once
#include <cstdint>

typedef void (*EDISP_ROUTINE)(intptr_t user, intptr_t value);

// One queued job.
struct _DISPATCH_FUNCTION {
  _DISPATCH_FUNCTION* previous;
  _DISPATCH_FUNCTION* next;
  EDISP_ROUTINE routine;
  intptr_t user;
  intptr_t value;
};

// Callback slots: idle (nothing pending), overflow (no free node), stop.
enum { EDISP_IDLE = 0, EDISP_OVERFLOW = 1, EDISP_STOP = 2 };

int32_t edisp_Init(int32_t count);
int32_t edisp_Free();
int32_t edisp_Queue(EDISP_ROUTINE routine, intptr_t user, intptr_t value);
int32_t edisp_RecycleAll();
int32_t edisp_Run();
void edisp_Stop(int32_t exit_code);
void edisp_SetCallback(int32_t slot, EDISP_ROUTINE routine, intptr_t first, intptr_t second);
void edisp_ClearCallback(int32_t slot);
// The node array (null when the queue does not exist); for tests.
const _DISPATCH_FUNCTION* edisp_Nodes();
