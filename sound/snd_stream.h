// The stream ring: sixteen queued buffers of interleaved unsigned 8-bit stereo at 22050 frames
// a second, played back to back by the mixer's stream voice (music and movie sound tracks).
#pragma once
#include <cstdint>

// Queues length bytes (left byte first; whole frames are played) with level shifts for the two
// sides (gain = (music volume >> 1) >> shift). The producer keeps the bytes unchanged until they
// have played. 1 when queued (also for a buffer without a whole frame, which plays nothing),
// 0 when the ring is full (at most fourteen wait) or sound is off.
int32_t snd_QueueStreamBuffer(const void* data, uint32_t length, uint32_t left_shift = 0, uint32_t right_shift = 0);
// Buffers waiting, 0 to 14.
int32_t snd_StreamQueued();
// Empties the ring and silences the stream voice; a buffer queued afterwards starts within
// 256 frames. The producer may free its buffers once it returns.
void snd_ResetStream();
