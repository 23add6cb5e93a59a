// The theme's samples: libmpg123 decodes through a budgeted reader of our own, libsyn123 resamples, rounds loop.
#include "sound/theme_stream.h"

#include <mpg123.h>
#include <syn123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "common/regular_file.h"

namespace {

constexpr std::size_t read_block_bytes = 16 * 1024;   // the reader's buffer
// Decoder calls one read may make, each decoding at most one MPEG frame: enough for any rate's
// frames, a new format and a restart, and a bound on the decoding of frames that give nothing.
constexpr int decoder_calls_per_read = 32;
// A block loaded from the file costs as much work as this many reader calls: about what the
// copy costs against a call of the decoder's byte-by-byte search through junk.
constexpr long block_load_work = 1024;

}  // namespace

// The decoder gives float samples in the device's channel count (libmpg123 mixes or doubles
// channels itself) at the file's own rate, gaplessly: the encoder's delay and padding are cut,
// so the loop joins end to start. libsyn123 resamples them to the device's rate (libmpg123's
// own resampler only repeats and drops samples, which leaves images of the tone 25 dB down).
struct ThemeStream {
  int fd = -1;
  std::uint64_t size = 0;                // the file's size when it was opened
  mpg123_handle* decoder = nullptr;
  syn123_handle* resampler = nullptr;    // made on the first rate that is not the device's
  long file_rate = 0;                    // the rate the decoder gives now; 0 before a format
  int device_rate = 0;
  int channels = 0;

  // The reader: the file seen through one block of it.
  std::vector<unsigned char> block = std::vector<unsigned char>(read_block_bytes);
  std::uint64_t block_at = 0;            // the file offset of block[0]
  std::size_t block_fill = 0;            // bytes of block that hold the file
  std::uint64_t position = 0;            // the decoder's place in the file
  long work_left = 0;                    // reader calls and file bytes the decoder may still use
  bool starved = false;                  // the decoder asked for more work than was left

  std::vector<float> ready;              // resampled, waiting to be read
  std::size_t ready_from = 0;            // frames of `ready` already read
  bool sounded = false;                  // the round that plays gave at least one sample
  bool restart_due = false;              // the round is over; the next starts from the file's beginning
  bool over = false;                     // a whole round gave no sound: silent for good
};

namespace {

// The work of one reader call, taken from the budget; false when none is left.
bool spend(ThemeStream& s, long work) {
  if (s.work_left < work) {
    s.work_left = 0;
    s.starved = true;
    return false;
  }
  s.work_left -= work;
  return true;
}

// Loads the block at the reader's position; false at the end of the file or on an error.
bool load_block(ThemeStream& s) {
  if (s.position >= s.size || !spend(s, block_load_work)) return false;
  if (!seek_regular(s.fd, s.position)) return false;
  const std::size_t n = read_up_to(s.fd, s.block.data(), s.block.size());
  if (n == 0) return false;
  s.block_at = s.position;
  s.block_fill = n;
  return true;
}

// The reader functions libmpg123 calls. A read past the budget fails as a read error would.
ssize_t read_theme(void* handle, void* to, std::size_t count) {
  ThemeStream& s = *static_cast<ThemeStream*>(handle);
  if (!spend(s, 1)) return -1;
  std::size_t got = 0;
  while (got < count) {
    if (s.position < s.block_at || s.position >= s.block_at + s.block_fill) {
      if (!load_block(s)) break;
    }
    const std::size_t from = static_cast<std::size_t>(s.position - s.block_at);
    const std::size_t n = std::min(count - got, s.block_fill - from);
    std::memcpy(static_cast<unsigned char*>(to) + got, s.block.data() + from, n);
    got += n;
    s.position += n;
  }
  if (got == 0 && s.starved) return -1;
  return static_cast<ssize_t>(got);
}

// Seeking costs nothing but the call: a tag of any length is skipped without reading it.
off_t seek_theme(void* handle, off_t offset, int whence) {
  ThemeStream& s = *static_cast<ThemeStream*>(handle);
  if (!spend(s, 1)) return -1;
  const long long base = whence == SEEK_SET ? 0
                         : whence == SEEK_CUR ? static_cast<long long>(s.position)
                         : whence == SEEK_END ? static_cast<long long>(s.size)
                                              : -1;
  if (base < 0 || (offset > 0 && base > std::numeric_limits<long long>::max() - offset)) return -1;
  const long long to = base + offset;
  if (to < 0) return -1;
  s.position = static_cast<std::uint64_t>(to);
  return static_cast<off_t>(to);
}

// Starts a round: the decoder on the file from its beginning. False when it cannot start.
bool start_round(ThemeStream& s) {
  s.position = 0;
  if (mpg123_open_handle(s.decoder, &s) != MPG123_OK) return false;
  s.sounded = false;
  s.restart_due = false;
  return true;
}

// The round is over: the next starts from the beginning, unless this one gave no sound.
void end_round(ThemeStream& s) {
  if (s.sounded) {
    s.restart_due = true;
  } else {
    s.over = true;
  }
}

// Follows the decoder's new output format: a new rate for the resampler. False when the
// format is not the one asked for or the resampler cannot take the rate.
bool follow_format(ThemeStream& s) {
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(s.decoder, &rate, &channels, &encoding) != MPG123_OK || channels != s.channels ||
      encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || rate > syn123_resample_maxrate()) {
    return false;
  }
  if (rate != s.device_rate && rate != s.file_rate) {
    if (s.resampler == nullptr) s.resampler = syn123_new(s.device_rate, s.channels, MPG123_ENC_FLOAT_32, 0, nullptr);
    // On a change of rates alone the resampler keeps its history: a rate switch stays smooth.
    if (s.resampler == nullptr || syn123_setup_resample(s.resampler, rate, s.device_rate, s.channels, 0, 0) != 0) {
      s.file_rate = 0;   // the resampler is set up anew for the next format
      return false;
    }
  }
  s.file_rate = rate;
  return true;
}

// Adds `frames` decoded frames to those ready, resampled to the device's rate.
void add_decoded(ThemeStream& s, float* decoded, std::size_t frames) {
  if (s.ready_from > 0) {
    s.ready.erase(s.ready.begin(), s.ready.begin() + static_cast<std::ptrdiff_t>(s.ready_from * s.channels));
    s.ready_from = 0;
  }
  if (s.file_rate == s.device_rate) {
    s.ready.insert(s.ready.end(), decoded, decoded + frames * s.channels);
    return;
  }
  const std::size_t at = s.ready.size();
  s.ready.resize(at + (static_cast<std::size_t>(syn123_resample_count(s.file_rate, s.device_rate, frames)) + 1) * s.channels);
  const std::size_t made = syn123_resample(s.resampler, s.ready.data() + at, decoded, frames);
  s.ready.resize(at + made * s.channels);
}

// One call of the decoder, which decodes at most one MPEG frame (its samples added to those
// ready), or finds the round's end. A frame the gapless cut leaves empty still counts as a call.
void decode_step(ThemeStream& s) {
  off_t frame_number = 0;
  unsigned char* audio = nullptr;
  std::size_t bytes = 0;
  const int result = mpg123_decode_frame(s.decoder, &frame_number, &audio, &bytes);
  const std::size_t frames = bytes / sizeof(float) / s.channels;
  if (result == MPG123_OK && audio != nullptr && frames > 0 && s.file_rate > 0) {
    s.sounded = true;
    // The decoder's own buffer, allocated for its float output and valid until its next call.
    add_decoded(s, reinterpret_cast<float*>(audio), frames);
  }
  if (result == MPG123_NEW_FORMAT) {
    if (!follow_format(s)) end_round(s);
  } else if (result != MPG123_OK) {
    end_round(s);   // the end of the file, an error, junk, or the budget spent: the round is over
  }
}

void configure(ThemeStream& s, bool& ok) {
  mpg123_handle* d = s.decoder;
  // Tags are skipped, never read: the game uses none, and one may be 256 MB long.
  ok = ok && mpg123_param(d, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2, 0) == MPG123_OK &&
       mpg123_param(d, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0) == MPG123_OK &&
       mpg123_param(d, MPG123_RESYNC_LIMIT, theme_resync_bytes, 0) == MPG123_OK && mpg123_format_none(d) == MPG123_OK;
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (std::size_t i = 0; ok && i < rate_count; ++i) {
    ok = mpg123_format(d, rates[i], s.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
  }
  ok = ok && mpg123_replace_reader_handle(d, read_theme, seek_theme, nullptr) == MPG123_OK;
}

}  // namespace

ThemeStream* open_theme_stream(const char* file, int rate, int channels) {
  if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
  std::uint64_t size = 0;
  const int fd = open_regular(file, &size);
  if (fd < 0) return nullptr;
  ThemeStream* s = new ThemeStream;
  s->fd = fd;
  s->size = size;
  s->device_rate = rate;
  s->channels = channels;
  s->decoder = mpg123_new(nullptr, nullptr);
  bool ok = s->decoder != nullptr;
  configure(*s, ok);
  // Opening reads at most the last bytes of the file (for an ID3v1 tag) through the reader.
  s->work_left = theme_work_per_read;
  ok = ok && start_round(*s);
  if (!ok) {
    close_theme_stream(s);
    return nullptr;
  }
  return s;
}

std::size_t read_theme_stream(ThemeStream& s, float* out, std::size_t frames) {
  s.work_left = theme_work_per_read;
  s.starved = false;
  std::size_t written = 0;
  int calls = 0;
  while (written < frames) {
    const std::size_t ready = s.ready.size() / s.channels - s.ready_from;
    if (ready > 0) {
      const std::size_t n = std::min(ready, frames - written);
      std::copy_n(s.ready.begin() + static_cast<std::ptrdiff_t>(s.ready_from * s.channels), n * s.channels,
                  out + written * s.channels);
      s.ready_from += n;
      written += n;
      continue;
    }
    if (s.over || s.starved || ++calls > decoder_calls_per_read) break;
    if (s.restart_due && !start_round(s)) {
      s.over = !s.starved;   // a file that cannot be opened again; a starved start waits for the next read
      break;
    }
    decode_step(s);
  }
  return written;
}

void close_theme_stream(ThemeStream* s) {
  if (s == nullptr) return;
  mpg123_delete(s->decoder);
  syn123_del(s->resampler);
  close_regular(s->fd);
  delete s;
}
