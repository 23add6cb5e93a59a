// The WAV checks alone: the files SDL reads safely pass, every field that breaks its loader or converter fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/wav_check.h"
#include "wav_file.h"

namespace {

// Builds small WAV files in memory and compares the verdict of wav_is_playable on each with the
// expected one, so no mixer or sound device is opened. The first test walks a table that varies
// the file while the device stays game_device. The second keeps one sample format and varies the
// length, then the device, because the verdict depends on both. Both go through playable, and they
// share no changing state, so they can run in any order.
constexpr DeviceFormat game_device{44100, 2, 2};

// The size travels with the pointer, so zero bytes inside a file do not end it early and an empty
// string arrives as length 0.
bool playable(const std::string& bytes, const DeviceFormat& device = game_device) {
  return wav_is_playable(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), device);
}

// The filler's value does not matter for PCM; its length does. Callers pick whole frames, such as
// 600 bytes for three 16-bit channels (100 frames of 6), so a leftover part of a frame cannot be
// why a file is refused.
std::string samples(std::size_t bytes) { return std::string(bytes, '\x10'); }

// Takes the format by value, so the caller's copy keeps its rate and the block align stays as it
// was.
wav::Format with_rate(wav::Format f, std::uint32_t rate) {
  f.rate = rate;
  return f;
}

// One table row: the label printed on a mismatch, the whole file, and the expected verdict.
struct Case {
  const char* what;
  std::string bytes;
  bool playable;
};

TEST(WavCheck, PassesWhatSdlReadsAndRefusesWhatBreaksIt) {
  wav::Format no_channels = wav::pcm(22050, 1, 16);
  no_channels.channels = 0;
  wav::Format ima_no_align = wav::ima_adpcm(22050, 1, 256);
  ima_no_align.block_align = 0;
  // Built field by field: format tag 2 is MS ADPCM, and the fourth value is the zero block align
  // under test.
  wav::Format ms_no_align{2, 1, 22050, 0, 4, std::string(34, '\0')};
  wav::Format ima_wrong_count = wav::ima_adpcm(22050, 1, 256);
  // A mono block of 256 bytes has a 4-byte header holding one sample, then two samples per byte: 1
  // + 252 × 2 = 505, far below 4096.
  ima_wrong_count.extra = wav::le(2, 2) + wav::le(4096, 2);   // more samples per block than it holds
  wav::Format pcm_24 = wav::pcm(44100, 1, 24);
  // Tag 3 is IEEE float. Its block align of 4 fits one 32-bit channel, so only the sample type is
  // left to refuse.
  wav::Format float_32{3, 1, 44100, 4, 32, ""};
  wav::Format pcm_wrong_align = wav::pcm(44100, 2, 16);
  // Two 16-bit channels need 4 bytes per frame, not 1.
  pcm_wrong_align.block_align = 1;
  std::string ima_blocks(512, '\0');
  std::string ima_bad_index = ima_blocks;
  // Byte 2 of a mono block header is the step index, and the table ends at 88. Spoiling the second
  // block shows that checking the first alone is not enough.
  ima_bad_index[256 + 2] = 89;                                 // the second block's step index
  // Also the base for the rows that cut it to 30 bytes or replace its first four.
  const std::string good = wav::file(wav::pcm(22050, 1, 16), samples(400));

  const std::vector<Case> cases = {
      {"16-bit mono 22.05 kHz", good, true},
      {"8-bit mono 8 kHz", wav::file(wav::pcm(8000, 1, 8), samples(400)), true},
      {"8-bit mono 11.025 kHz", wav::file(wav::pcm(11025, 1, 8), samples(400)), true},
      {"16-bit stereo 48 kHz", wav::file(wav::pcm(48000, 2, 16), samples(400)), true},
      {"16-bit stereo 192 kHz", wav::file(wav::pcm(192000, 2, 16), samples(400)), true},
      {"IMA ADPCM with consistent blocks", wav::file(wav::ima_adpcm(22050, 1, 256), ima_blocks), true},
      {"a LIST chunk before the format", wav::riff(wav::chunk("LIST", "INFOabcd") + wav::fmt_chunk(wav::pcm(22050, 1, 16)) +
                                                   wav::chunk("data", samples(400))), true},
      {"a chunk between format and data", wav::riff(wav::fmt_chunk(wav::pcm(22050, 1, 16)) + wav::chunk("cue ", "abcd") +
                                                    wav::chunk("data", samples(400))), true},
      {"rate 1 Hz", wav::file(with_rate(wav::pcm(22050, 1, 16), 1), samples(400)), false},
      {"rate 50 Hz", wav::file(with_rate(wav::pcm(22050, 1, 16), 50), samples(400)), false},
      {"rate 7999 Hz", wav::file(with_rate(wav::pcm(22050, 1, 16), 7999), samples(400)), false},
      {"rate 22.6 MHz", wav::file(with_rate(wav::pcm(22050, 1, 16), 22600000), samples(400)), false},
      {"rate 0", wav::file(with_rate(wav::pcm(22050, 1, 16), 0), samples(400)), false},
      {"no channels", wav::file(no_channels, samples(400)), false},
      {"three channels", wav::file(wav::pcm(22050, 3, 16), samples(600)), false},
      {"IMA ADPCM with block align 0", wav::file(ima_no_align, ima_blocks), false},
      {"MS ADPCM with block align 0", wav::file(ms_no_align, ima_blocks), false},
      {"IMA ADPCM claiming more samples than a block holds", wav::file(ima_wrong_count, ima_blocks), false},
      {"IMA ADPCM with a step index past the table", wav::file(wav::ima_adpcm(22050, 1, 256), ima_bad_index), false},
      {"24-bit PCM", wav::file(pcm_24, samples(300)), false},
      {"float samples", wav::file(float_32, samples(400)), false},
      {"a block align that does not match the samples", wav::file(pcm_wrong_align, samples(400)), false},
      {"a data chunk longer than the file", wav::header(wav::pcm(22050, 1, 16), 1000) + samples(400), false},
      {"no data", wav::file(wav::pcm(22050, 1, 16), ""), false},
      {"no data chunk", wav::riff(wav::fmt_chunk(wav::pcm(22050, 1, 16))), false},
      {"data before the format", wav::riff(wav::chunk("data", samples(400)) + wav::fmt_chunk(wav::pcm(22050, 1, 16))), false},
      {"an odd chunk before the data", wav::riff(wav::fmt_chunk(wav::pcm(22050, 1, 16)) + wav::chunk("cue ", "abc") +
                                                 wav::chunk("data", samples(400))), false},
      {"a format chunk cut short", wav::riff(wav::chunk("fmt ", std::string(12, '\1')) + wav::chunk("data", samples(400))), false},
      {"cut inside its header", good.substr(0, 30), false},
      {"not RIFF", "RIFX" + good.substr(4), false},
      {"empty", "", false},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run reports every wrong row.
  for (const Case& c : cases) EXPECT_EQ(playable(c.bytes), c.playable) << c.what;
}

// What an effect becomes on the device bounds it, not its file: 8-bit mono at 8 kHz grows
// 22-fold on the way to 16-bit stereo at 44.1 kHz (SDL's converter may double once more).
TEST(WavCheck, RefusesDataWhoseConvertedSizeDoesNotFitComfortably) {
  // 1,048,576 bytes × 22.05 is about 23 million, or 46 million if doubled.
  const std::string one_megabyte = wav::file(wav::pcm(8000, 1, 8), samples(1024 * 1024));
  EXPECT_TRUE(playable(one_megabyte)) << "two minutes at 8 kHz: 48 MB at most on the device";
  // Twice the length gives about 46 million bytes, 92 million if doubled, so the limit for this
  // format lies between the two lengths.
  const std::string two_megabytes = wav::file(wav::pcm(8000, 1, 8), samples(2 * 1024 * 1024));
  EXPECT_FALSE(playable(two_megabytes));
  // Same bytes, but rate, channels and sample size now match the device, so nothing grows: the
  // refusal above comes from the conversion, not the file's length.
  EXPECT_TRUE(playable(two_megabytes, DeviceFormat{8000, 1, 1})) << "played at its own format it stays small";
}

}  // namespace
