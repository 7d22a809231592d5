// Stand-in: the sound device's stream ring, until the mixer brings the real one; it queues nothing.
#pragma once
#include <cstdint>

// Queues length bytes of 8-bit left/right pairs played with the two level shifts; 1, or 0
// when the ring refused it. The data stays the producer's and unchanged until played.
int32_t snd_QueueStreamBuffer(const void* data, uint32_t length, uint32_t left_shift = 0, uint32_t right_shift = 0);
// Buffers waiting in the ring (0 to 14).
int32_t snd_StreamQueued();
// Empties the ring and silences the stream voice.
void snd_ResetStream();
