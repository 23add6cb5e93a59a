// The theme's samples: an MP3 file decoded, resampled for the device and looped, in bounded work a call.
#pragma once

#include <cstddef>
#include <cstdint>

// One theme being played: its file, its decoder and where it is. Made by open_theme_stream,
// released by close_theme_stream; never used by two threads at once.
struct ThemeStream;

// Opens `file` for a device of `rate` Hz and `channels` (1 or 2) channels. Null when the file
// is missing or no regular file, or the decoder cannot be set up. Nothing of the file's audio
// is read yet: opening makes a few small reads whatever the file holds, so that starting the
// theme never holds a frame back.
ThemeStream* open_theme_stream(const char* file, int rate, int channels);

// Writes up to `frames` frames of the theme to `out` as float samples (full scale at ±1), the
// device's channels interleaved, and gives how many it wrote. The theme loops: at its end, at
// a decoding error, at junk the decoder cannot get over and at a change of format it cannot
// follow, it starts again from its beginning. A round of the file that gives no sound at all
// ends the theme: every later call writes nothing and does nothing, until the stream is
// replaced. The work of one call is bounded whatever the file holds (theme_work_per_read):
// a call that reaches the bound writes fewer frames, and the rest is silence.
std::size_t read_theme_stream(ThemeStream& stream, float* out, std::size_t frames);

// Releases the stream and closes its file. Null is allowed.
void close_theme_stream(ThemeStream* stream);

// Junk of up to theme_resync_bytes between frames (padding, or the seam of two joined files)
// is skipped and the theme plays on; longer junk ends the round. One call of
// read_theme_stream grants the decoder theme_work_per_read units of work: each read or seek
// it asks of the file costs one unit, each block loaded from the file a thousand. That covers
// junk skipped before and after a frame with room to spare, a few milliseconds of work; a file
// that needs more (a million tags stacked) ends its round there.
constexpr long theme_resync_bytes = 128 * 1024;
constexpr long theme_work_per_read = 2 * theme_resync_bytes + 64 * 1024;
