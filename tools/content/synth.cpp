// Oscillators, envelopes and buffers of the content generator's synthesiser.
#include "content/synth.h"

#include "content/bytes.h"
#include "content/random.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Renders notes sample by sample into a stereo Track, processes whole tracks in place and writes
// them out as WAV. play_note runs an oscillator, shapes it with envelope and adds the result
// through Track::add, so overlapping notes simply sum. Sums may pass full scale: normalise brings
// them back, while write_wav only clips. For a loop, notes and echo must come before wrap_to,
// which folds their tails onto the start.
constexpr float pi = 3.14159265358979f;

// The correction that removes most of the aliasing of a hard step (PolyBLEP).
float poly_blep(float t, float dt) {
  // t is the phase since the step and dt the phase per sample. Right at the step this gives -1, so
  // a pulse that has just jumped to +1 reads 0, halfway up; the correction fades to 0 within one
  // sample on either side.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float envelope(float t, float gate_time, const Instrument& in) {
  auto held = [&](float u) {
    if (u < in.attack) return u / in.attack;
    u -= in.attack;
    if (u < in.decay) return 1.0f - (1.0f - in.sustain) * (u / in.decay);
    return in.sustain;
  };
  if (t < gate_time) return held(t);
  // Release starts from the level reached, not from sustain: a gate of 0.05 s with an attack of
  // 0.1 s starts it at 0.5. This avoids a jump on short notes.
  float level = held(gate_time);
  float r = (t - gate_time) / in.release;
  return r >= 1.0f ? 0.0f : level * (1.0f - r) * (1.0f - r);
}

}  // namespace

void Track::add(std::size_t i, float v, float pan) {
  if (i >= frames()) return;
  // Constant-power panning.
  float angle = (pan + 1.0f) * 0.25f * pi;
  // The factor √2 makes a centred sample reach both channels at v; panned fully to one side it
  // arrives there at about 1.41 v.
  left[i] += v * std::cos(angle) * 1.41421356f;
  right[i] += v * std::sin(angle) * 1.41421356f;
}

void Track::mix_in(const Track& other, float gain) {
  std::size_t n = std::min(frames(), other.frames());
  for (std::size_t i = 0; i < n; ++i) {
    left[i] += other.left[i] * gain;
    right[i] += other.right[i] * gain;
  }
}

float Track::peak() const {
  float p = 0.0f;
  for (std::size_t i = 0; i < frames(); ++i) p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
  return p;
}

void Track::normalise(float target) {
  float p = peak();
  // A silent track has no peak to scale from, and dividing by 0 would spoil every sample.
  if (p <= 0.0f) return;
  float k = target / p;
  for (std::size_t i = 0; i < frames(); ++i) {
    left[i] *= k;
    right[i] *= k;
  }
}

void Track::fade_ends(std::size_t in_frames, std::size_t out_frames) {
  std::size_t n = frames();
  for (std::size_t i = 0; i < in_frames && i < n; ++i) {
    float k = static_cast<float>(i) / in_frames;
    left[i] *= k;
    right[i] *= k;
  }
  for (std::size_t i = 0; i < out_frames && i < n; ++i) {
    float k = static_cast<float>(i) / out_frames;   // 0 at the very last frame
    left[n - 1 - i] *= k;
    right[n - 1 - i] *= k;
  }
}

void Track::low_pass(float hz, bool looped) {
  // The share of the remaining difference taken in each frame: about 0.13 for 1000 Hz.
  float a = 1.0f - std::exp(-2.0f * pi * hz / sample_rate);
  float l = 0.0f, r = 0.0f;
  // Runs over at most the last second, before the main pass overwrites those samples with filtered
  // ones.
  if (looped) {
    // The filter's state at the loop point: a pass over the end, whose output is dropped.
    for (std::size_t i = frames() - std::min<std::size_t>(frames(), sample_rate); i < frames(); ++i) {
      l += a * (left[i] - l);
      r += a * (right[i] - r);
    }
  }
  for (std::size_t i = 0; i < frames(); ++i) {
    l += a * (left[i] - l);
    r += a * (right[i] - r);
    left[i] = l;
    right[i] = r;
  }
}

void Track::wrap_to(std::size_t loop_frames) {
  if (loop_frames == 0 || loop_frames >= frames()) return;
  for (std::size_t i = loop_frames; i < frames(); ++i) {
    // The modulo folds tails longer than the loop as well: with 100 loop frames, frame 250 is
    // added to frame 50.
    left[i % loop_frames] += left[i];
    right[i % loop_frames] += right[i];
  }
  left.resize(loop_frames);
  right.resize(loop_frames);
}

void Track::echo(std::size_t delay, float feedback, float wet, float pan_swap) {
  std::vector<float> dl(frames(), 0.0f), dr(frames(), 0.0f);
  for (std::size_t i = delay; i < frames(); ++i) {
    // The repeats cross over between the channels by pan_swap, which widens the echo.
    float in_l = left[i - delay] + dl[i - delay] * feedback;
    float in_r = right[i - delay] + dr[i - delay] * feedback;
    dl[i] = in_l * (1.0f - pan_swap) + in_r * pan_swap;
    dr[i] = in_r * (1.0f - pan_swap) + in_l * pan_swap;
  }
  for (std::size_t i = 0; i < frames(); ++i) {
    left[i] += dl[i] * wet;
    right[i] += dr[i] * wet;
  }
}

float note_hz(const std::string& name) {
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
  int semitone = steps[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  int octave = std::stoi(name.substr(i));
  // Octaves start at C: "C#5" gives 73, four semitones above A4 at 69, so about 554 Hz.
  int midi = (octave + 1) * 12 + semitone;
  return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

void play_note(Track& track, std::size_t start, std::size_t gate, float hz, const Instrument& in,
               std::uint32_t noise_seed) {
  const float gate_time = static_cast<float>(gate) / sample_rate;
  const std::size_t length = gate + static_cast<std::size_t>(in.release * sample_rate) + 1;
  float phase = 0.0f, noise_phase = 0.0f;
  Random noise(noise_seed);
  float noise_value = 0.0f;
  for (std::size_t k = 0; k < length && start + k < track.frames(); ++k) {
    float t = static_cast<float>(k) / sample_rate;
    float f = hz;
    // The glide is even in pitch, not in Hz: from 200 to 800 it passes 400 halfway. It holds
    // slide_to during the release.
    if (in.slide_to > 0.0f) f = hz * std::pow(in.slide_to / hz, std::min(1.0f, t / std::max(gate_time, 1e-3f)));
    if (in.vibrato_depth > 0.0f && t > in.vibrato_delay) {
      float depth = in.vibrato_depth * std::min(1.0f, (t - in.vibrato_delay) / 0.2f);
      f *= std::pow(2.0f, depth * std::sin(2.0f * pi * in.vibrato_hz * (t - in.vibrato_delay)) / 12.0f);
    }
    float dt = f / sample_rate;
    float v = 0.0f;
    switch (in.wave) {
      case Wave::Pulse: {
        // Phase measured from the falling edge, which lies at duty, so that poly_blep can smooth
        // that step too.
        float second = phase + (1.0f - in.duty);
        if (second >= 1.0f) second -= 1.0f;
        v = (phase < in.duty ? 1.0f : -1.0f) + poly_blep(phase, dt) - poly_blep(second, dt);
        v -= 2.0f * in.duty - 1.0f;   // no DC: a narrow pulse would otherwise sit off centre
        break;
      }
      case Wave::Triangle:
        v = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        break;
      case Wave::Sine:
        v = std::sin(2.0f * pi * phase);
        break;
      case Wave::Noise:
        noise_phase += dt;
        // A loop, since hz may exceed the sample rate and several values then pass in one frame.
        while (noise_phase >= 1.0f) {
          noise_phase -= 1.0f;
          noise_value = noise.range(-1.0f, 1.0f);
        }
        v = noise_value;
        break;
    }
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    track.add(start + k, v * in.volume * envelope(t, gate_time, in), in.pan);
  }
}

void write_wav(const std::string& path, const Track& track) {
  const unsigned channels = 2, bits = 16;
  const unsigned data_bytes = static_cast<unsigned>(track.frames()) * channels * (bits / 8);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_text(out, "RIFF");
  put32(out, 36 + data_bytes);
  put_text(out, "WAVEfmt ");
  put32(out, 16);
  put16(out, 1);   // PCM
  put16(out, channels);
  put32(out, sample_rate);
  put32(out, sample_rate * channels * bits / 8);
  put16(out, channels * bits / 8);
  put16(out, bits);
  put_text(out, "data");
  put32(out, data_bytes);
  auto sample = [&](float v) {
    long s = std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f);
    put16(out, static_cast<unsigned>(static_cast<std::int16_t>(s)) & 0xFFFF);
  };
  for (std::size_t i = 0; i < track.frames(); ++i) {
    sample(track.left[i]);
    sample(track.right[i]);
  }
  write_file(path, out);
}
