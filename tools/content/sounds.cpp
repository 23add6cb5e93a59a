// "Lanterns of Orvandel", the looping theme, and the effects of the game.
#include "content/sounds.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>   // environ

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "content/synth.h"

namespace {

// The theme: 16 bars of 4/4 at 100 beats a minute, A minor. 44100 × 60 / 100 / 4 is a whole
// number of frames per sixteenth, so the loop is exactly 16 bars long: 38.4 s, which is also
// a whole number of MP3 frames (1152 samples each).
constexpr int beats_per_minute = 100;
constexpr std::size_t sixteenth = sample_rate * 60 / beats_per_minute / 4;
constexpr std::size_t bar = 16 * sixteenth;
constexpr int bar_count = 16;
static_assert(sample_rate * 60 % (beats_per_minute * 4) == 0, "a sixteenth must be a whole number of frames");
static_assert(bar * bar_count % 1152 == 0, "the loop should fill whole MP3 frames");

// Headroom: the loudest effect over the loudest moment of the theme stays below full scale,
// with room for the few per cent by which MP3 coding overshoots the theme's peak.
constexpr float theme_peak = 0.35f;   // about -9 dBFS
constexpr float effect_peak = 0.55f;  // about -5 dBFS: 4 dB over the theme, 0.9 together

struct Chord {
  const char* name;
  const char* bass;        // root, octave 2
  const char* tones[4];    // the arpeggio, octave 4 upwards
};

const Chord chord_table[] = {
    {"Am", "A2", {"A3", "C4", "E4", "A4"}}, {"F", "F2", {"F3", "A3", "C4", "F4"}},
    {"C", "C3", {"G3", "C4", "E4", "G4"}},  {"G", "G2", {"G3", "B3", "D4", "G4"}},
    {"Em", "E2", {"G3", "B3", "E4", "G4"}}, {"Dm", "D3", {"A3", "D4", "F4", "A4"}},
    {"E", "E2", {"G#3", "B3", "E4", "G#4"}},
};

// One chord per bar: an A section that settles on A minor, a B section that climbs and
// turns on E major, which leads back into the first bar when the theme loops.
const char* const progression[bar_count] = {"Am", "F", "C", "G", "Am", "F", "G", "Am",
                                            "F",  "G", "Em", "Am", "Dm", "G", "C", "E"};

// The tune, one bar per string: note:length in sixteenths, "r" a rest. Each bar fills 16.
const char* const melody[bar_count] = {
    "E5:6 D5:2 C5:4 B4:2 C5:2",      "A4:8 r:4 C5:2 D5:2",
    "E5:6 G5:2 E5:4 D5:2 C5:2",      "D5:10 r:2 C5:2 D5:2",
    "E5:6 D5:2 C5:4 B4:2 C5:2",      "A4:6 C5:2 F5:4 E5:2 D5:2",
    "D5:6 E5:2 D5:4 B4:2 G4:2",      "A4:12 r:4",
    "C5:2 F5:2 A5:4 G5:2 F5:2 E5:2 F5:2", "G5:6 F5:2 E5:4 D5:4",
    "E5:4 B4:2 E5:2 G5:4 E5:4",      "A5:8 E5:4 C5:4",
    "D5:4 F5:4 A5:4 G5:2 F5:2",      "G5:6 F5:2 E5:2 D5:2 B4:4",
    "C5:4 E5:4 G5:6 E5:2",           "D5:2 C5:2 B4:4 G#4:6 r:2",
};

const Chord& chord(const char* name) {
  for (const Chord& c : chord_table) {
    if (std::string(c.name) == name) return c;
  }
  throw std::runtime_error(std::string("unknown chord ") + name);
}

Instrument lead_voice() {
  Instrument in;
  in.wave = Wave::Pulse;
  in.duty = 0.25f;
  in.volume = 0.22f;
  in.attack = 0.01f;
  in.decay = 0.18f;
  in.sustain = 0.6f;
  in.release = 0.12f;
  in.vibrato_depth = 0.15f;
  in.vibrato_delay = 0.22f;
  return in;
}

Instrument arpeggio_voice(float pan) {
  Instrument in;
  in.wave = Wave::Pulse;
  in.duty = 0.125f;
  in.volume = 0.07f;
  in.attack = 0.002f;
  in.decay = 0.07f;
  in.sustain = 0.35f;
  in.release = 0.04f;
  in.pan = pan;
  return in;
}

Instrument bass_voice() {
  Instrument in;
  in.wave = Wave::Triangle;
  in.volume = 0.36f;
  in.attack = 0.004f;
  in.decay = 0.12f;
  in.sustain = 0.75f;
  in.release = 0.05f;
  return in;
}

Instrument pad_voice(float pan) {
  Instrument in;
  in.wave = Wave::Triangle;
  in.volume = 0.035f;
  in.attack = 0.25f;
  in.decay = 0.4f;
  in.sustain = 0.8f;
  in.release = 0.3f;
  in.vibrato_depth = 0.06f;
  in.vibrato_hz = 4.0f;
  in.vibrato_delay = 0.0f;
  in.pan = pan;
  return in;
}

Instrument kick_voice() {
  Instrument in;
  in.wave = Wave::Sine;
  in.volume = 0.5f;
  in.attack = 0.002f;
  in.decay = 0.14f;
  in.sustain = 0.0f;
  in.release = 0.02f;
  in.slide_to = 42.0f;
  return in;
}

Instrument snare_voice() {
  Instrument in;
  in.wave = Wave::Noise;
  in.volume = 0.13f;
  in.attack = 0.001f;
  in.decay = 0.1f;
  in.sustain = 0.0f;
  in.release = 0.02f;
  return in;
}

Instrument hat_voice(float pan) {
  Instrument in;
  in.wave = Wave::Noise;
  in.volume = 0.045f;
  in.attack = 0.001f;
  in.decay = 0.03f;
  in.sustain = 0.0f;
  in.release = 0.01f;
  in.pan = pan;
  return in;
}

std::size_t frames_of(float seconds) { return static_cast<std::size_t>(seconds * sample_rate); }

// Time after the last bar for the last notes and echoes to ring out, into the next round.
constexpr float theme_tail_seconds = 2.0f;

Track render_theme() {
  const std::size_t length = bar * bar_count;
  const std::size_t rendered = length + static_cast<std::size_t>(theme_tail_seconds * sample_rate);
  Track lead(rendered), band(rendered);
  for (int b = 0; b < bar_count; ++b) {
    const std::size_t bar_start = b * bar;
    const Chord& c = chord(progression[b]);

    // The tune, with a short gap between notes so that repeated notes speak.
    std::istringstream tokens(melody[b]);
    std::string token;
    std::size_t at = 0;
    while (tokens >> token) {
      std::size_t colon = token.find(':');
      std::string note = token.substr(0, colon);
      std::size_t length16 = std::stoul(token.substr(colon + 1));
      if (note != "r") play_note(lead, bar_start + at * sixteenth, length16 * sixteenth * 9 / 10, note_hz(note),
                                 lead_voice());
      at += length16;
    }
    if (at != 16) throw std::runtime_error("melody bar " + std::to_string(b + 1) + " does not fill 16 sixteenths");

    // Every bar is played in full: the last one, on E major, leads into the first again.
    const int accompaniment_steps = 16;

    // Bass: eighth notes between the root and its octave.
    for (int step = 0; step < accompaniment_steps; step += 2) {
      float hz = note_hz(c.bass) * ((step / 2) % 2 ? 2.0f : 1.0f);
      play_note(band, bar_start + step * sixteenth, sixteenth * 3 / 2, hz, bass_voice());
    }
    // Arpeggio: sixteenths up through the chord, panned from side to side.
    for (int step = 0; step < accompaniment_steps; ++step) {
      const char* tone = c.tones[step % 4];
      play_note(band, bar_start + step * sixteenth, sixteenth / 2, note_hz(tone) * 2.0f,
                arpeggio_voice(step % 2 ? 0.45f : -0.45f));
    }
    // A soft held chord under it all.
    for (int t = 0; t < 3; ++t) {
      play_note(band, bar_start, bar - sixteenth * 2, note_hz(c.tones[t]), pad_voice(-0.3f + 0.3f * t));
    }
    // Drums: kick on one and three, snare on two and four, hats on the off-beats.
    for (int step = 0; step < accompaniment_steps; ++step) {
      std::size_t when = bar_start + step * sixteenth;
      if (step == 0 || step == 8 || (step == 10 && b % 4 == 3)) play_note(band, when, frames_of(0.14f), 130.0f, kick_voice());
      if (step == 4 || step == 12) play_note(band, when, frames_of(0.1f), 7000.0f, snare_voice(), 7 + b * 16 + step);
      if (step % 4 == 2) play_note(band, when, frames_of(0.03f), 30000.0f, hat_voice(0.25f), 99 + b * 16 + step);
    }
  }
  lead.echo(3 * sixteenth, 0.3f, 0.35f, 0.7f);
  Track mix(rendered);
  mix.mix_in(lead, 1.0f);
  mix.mix_in(band, 1.0f);
  // No fade at either end: the game decodes gaplessly, so the music runs on over the loop
  // point, the tails of the last bar sounding over the first.
  mix.wrap_to(length);
  mix.low_pass(9000.0f, true);
  mix.normalise(theme_peak);
  return mix;
}

Track render_click() {
  Track t(frames_of(0.08f));
  Instrument tick;
  tick.wave = Wave::Sine;
  tick.volume = 1.0f;
  tick.attack = 0.001f;
  tick.decay = 0.035f;
  tick.sustain = 0.0f;
  tick.release = 0.01f;
  tick.slide_to = 700.0f;
  play_note(t, 0, frames_of(0.04f), 1600.0f, tick);
  Instrument snap;
  snap.wave = Wave::Noise;
  snap.volume = 0.35f;
  snap.attack = 0.0005f;
  snap.decay = 0.01f;
  snap.sustain = 0.0f;
  snap.release = 0.005f;
  play_note(t, 0, frames_of(0.012f), 20000.0f, snap, 3);
  t.fade_ends(frames_of(0.0005f), frames_of(0.01f));
  t.normalise(effect_peak * 0.85f);
  return t;
}

Track render_next_stage() {
  Track t(frames_of(0.5f));
  Instrument ding;
  ding.wave = Wave::Pulse;
  ding.duty = 0.25f;
  ding.volume = 0.5f;
  ding.attack = 0.003f;
  ding.decay = 0.12f;
  ding.sustain = 0.35f;
  ding.release = 0.15f;
  Instrument body = ding;
  body.wave = Wave::Triangle;
  body.volume = 0.6f;
  play_note(t, 0, frames_of(0.07f), note_hz("B5"), ding);
  play_note(t, 0, frames_of(0.07f), note_hz("B4"), body);
  play_note(t, frames_of(0.09f), frames_of(0.2f), note_hz("E6"), ding);
  play_note(t, frames_of(0.09f), frames_of(0.2f), note_hz("E5"), body);
  t.echo(frames_of(0.06f), 0.25f, 0.3f, 0.8f);
  t.fade_ends(frames_of(0.001f), frames_of(0.05f));
  t.normalise(effect_peak);
  return t;
}

Track render_crash() {
  Track t(frames_of(0.7f));
  Instrument burst;
  burst.wave = Wave::Noise;
  burst.volume = 0.8f;
  burst.attack = 0.001f;
  burst.decay = 0.3f;
  burst.sustain = 0.0f;
  burst.release = 0.05f;
  play_note(t, 0, frames_of(0.3f), 9000.0f, burst, 17);
  Instrument drop;
  drop.wave = Wave::Pulse;
  drop.duty = 0.5f;
  drop.volume = 0.6f;
  drop.attack = 0.002f;
  drop.decay = 0.45f;
  drop.sustain = 0.0f;
  drop.release = 0.1f;
  drop.slide_to = 45.0f;
  play_note(t, 0, frames_of(0.45f), 240.0f, drop);
  Instrument thud = kick_voice();
  thud.volume = 0.9f;
  thud.decay = 0.25f;
  play_note(t, 0, frames_of(0.25f), 110.0f, thud);
  t.low_pass(2500.0f);
  t.fade_ends(frames_of(0.001f), frames_of(0.1f));
  t.normalise(effect_peak);
  return t;
}

Track render_win() {
  Track t(frames_of(0.95f));
  Instrument bell;
  bell.wave = Wave::Pulse;
  bell.duty = 0.25f;
  bell.volume = 0.3f;
  bell.attack = 0.003f;
  bell.decay = 0.2f;
  bell.sustain = 0.5f;
  bell.release = 0.3f;
  Instrument body = bell;
  body.wave = Wave::Triangle;
  body.volume = 0.4f;
  const char* rising[] = {"C5", "E5", "G5", "C6"};
  for (int i = 0; i < 4; ++i) {
    std::size_t start = frames_of(0.075f * i);
    std::size_t gate = frames_of(0.55f) - start;
    play_note(t, start, gate, note_hz(rising[i]), bell);
    play_note(t, start, gate, note_hz(rising[i]) / 2.0f, body);
  }
  Instrument sparkle = bell;
  sparkle.duty = 0.125f;
  sparkle.volume = 0.12f;
  sparkle.decay = 0.05f;
  sparkle.sustain = 0.2f;
  sparkle.release = 0.08f;
  const char* twinkle[] = {"E7", "G7", "C8", "G7", "C8"};
  for (int i = 0; i < 5; ++i) play_note(t, frames_of(0.3f + 0.06f * i), frames_of(0.04f), note_hz(twinkle[i]), sparkle);
  t.echo(frames_of(0.09f), 0.3f, 0.25f, 0.8f);
  t.fade_ends(frames_of(0.001f), frames_of(0.1f));
  t.normalise(effect_peak);
  return t;
}

void run_lame(const std::string& lame, const std::string& wav, const std::string& mp3) {
  // Constant bit rate, high quality, no ID3 tag: the same input gives the same bytes.
  std::vector<std::string> args = {lame, "--quiet", "-h", "--cbr", "-b", "160", "--noreplaygain", wav, mp3};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, lame.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot run " + lame);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(lame + " failed to encode " + wav);
  }
}

}  // namespace

void write_sounds(const std::string& out_dir, const std::string& lame_path) {
  const std::string theme_wav = out_dir + "/theme-render.wav";
  write_wav(theme_wav, render_theme());
  run_lame(lame_path, theme_wav, out_dir + "/theme.mp3");
  std::remove(theme_wav.c_str());
  write_wav(out_dir + "/click.wav", render_click());
  write_wav(out_dir + "/nextStage.wav", render_next_stage());
  write_wav(out_dir + "/crash.wav", render_crash());
  write_wav(out_dir + "/win.wav", render_win());
}
