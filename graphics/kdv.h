// The KDV movie player: a chunked file of a header, palettes, 8-bit sound and compressed
// frames, streamed from the file layer, decoded into the render surface, paced against the
// real-time clock, its sound handed to the sound stream.
#pragma once
#include <cstdint>

// Plays a whole movie: 0 after its end, a key (only with stop_on_key) or the window's
// destruction; -1 when the file does not exist; -2 when it cannot be opened or fails while
// it plays (the error text tells why).
int32_t kdv_PlayMovie(const char* name, int32_t stop_on_key);
// The routine called once per turn of the playback loop; null removes it.
void kdv_SetFrameCallback(void (*routine)());

// Opens the movie, reads its header (and a palette right after it), sets the display mode
// and starts the pacing; on failure the error text is set.
void kdv_Open(const char* name);
// Decodes the next frame into the render surface and presents it when it is due: 1 while
// the movie goes on, 0 at its end or after an error.
int32_t kdv_NextFrame();
// Resets the sound stream, frees the sound buffers and the chunk buffer, closes the file.
void kdv_Close();
// The last failure's text ("ANIMMGR: ..."), or null.
const char* kdv_ErrorText();

// The sound stream the movie feeds: the sound device's stream ring unless a test installs
// its own.
struct _KDV_STREAM {
  int32_t (*queued)();  // buffers waiting in the ring
  // Queues length bytes of 8-bit left/right pairs with two volume shifts; the data stays
  // unchanged until played. 0 when the ring refused it.
  int32_t (*queue)(const uint8_t* data, int32_t length, int32_t left_level, int32_t right_level);
  void (*reset)();  // empties the ring and silences its voice
};
// Null restores the sound device's ring.
void kdv_SetStream(const _KDV_STREAM* stream);
