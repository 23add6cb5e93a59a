// A small synthesiser: band-limited pulse, triangle and noise voices with envelopes, mixed
// into stereo buffers and written as 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int sample_rate = 44100;

// A stereo buffer of float samples (full scale is ±1).
struct Track {
  explicit Track(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
  std::size_t frames() const { return left.size(); }
  // Adds a mono sample at frame i, placed by pan (-1 left, 0 centre, +1 right).
  void add(std::size_t i, float v, float pan);
  void mix_in(const Track& other, float gain);
  float peak() const;
  // Scales every sample so that the loudest reaches peak.
  void normalise(float peak);
  // Ramps the first and the last `frames` samples from and to silence.
  void fade_ends(std::size_t in_frames, std::size_t out_frames);
  // A one-pole low-pass filter at the given corner frequency, in place. A looped track is
  // filtered as if its end came before its start, so that its loop point stays smooth.
  void low_pass(float hz, bool looped = false);
  // Makes the track a loop of `frames`: what rings on past that (the tails of the last notes
  // and echoes) is added onto its start, as it sounds when the loop comes round.
  void wrap_to(std::size_t frames);
  // A feedback echo: delay in frames, each repeat feedback times the one before, mixed at wet.
  void echo(std::size_t delay, float feedback, float wet, float pan_swap);

  std::vector<float> left, right;
};

// Frequency in Hz of a note name such as "A4", "C#5" or "Bb3" (A4 = 440 Hz).
float note_hz(const std::string& name);

enum class Wave { Pulse, Triangle, Sine, Noise };

// How one voice sounds. Times are in seconds, levels 0..1.
struct Instrument {
  Wave wave = Wave::Pulse;
  float duty = 0.5f;          // pulse width, for Wave::Pulse
  float volume = 0.3f;
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.05f;
  float vibrato_depth = 0.0f; // in semitones
  float vibrato_hz = 5.5f;
  float vibrato_delay = 0.15f;
  float slide_to = 0.0f;      // when non-zero: the pitch glides to this frequency over the note
  float pan = 0.0f;
};

// Renders one note into the track: the envelope opens at `start` (frames), the gate closes
// after `gate` frames and the release follows; frames past the end of the track are dropped.
// Noise notes use `hz` as the rate at which the noise generator changes value.
void play_note(Track& track, std::size_t start, std::size_t gate, float hz, const Instrument& instrument,
               std::uint32_t noise_seed = 1);

void write_wav(const std::string& path, const Track& track);
