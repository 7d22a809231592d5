// Stand-in: the server's event and text queues; the server (W2-12) replaces it.
// The server's event and text queues as the object code posts to them.
#pragma once
#include <cstdint>

// The argument block a poster fills before calling a queue routine.
struct _SERVER_EVENT_ARGS {
  int32_t target_class;
  int32_t type;
  uint32_t value;
  const int32_t* position;  // three words, or null
  uint32_t resend;
  uint32_t flags;
  const char* text;  // at most 127 characters are sent
};
extern _SERVER_EVENT_ARGS Server_EventArgs;

// Queue a general event (24-byte record) or a text line from Server_EventArgs.
void Server_QueueEvent();
void Server_QueueText();
// Queue the dynamic-model event for a record of the registry: 0 added, 1 removed.
struct _DYMOD;
void Server_QueueDynamicModel(const _DYMOD* model, uint32_t removed);
