// The tests' platform backend: the event queue is the script, and every frame, warp, cursor change, sleep and display mode is recorded.
#include <cstring>
#include <deque>
#include <unordered_set>

#include "harness.h"
#include "shell/platform.h"
#include "shell/sdl_pictures.h"

namespace harness {

namespace {

// One entry of the script: an event, a poll with nothing pending, or a gap in time.
struct Entry {
  enum Kind { Event, Idle, Gap } kind;
  SDL_Event event;
};
std::deque<Entry> script;

// The bounded queue of a flood, the batches still to come, and whether a quit has arrived.
int queue_limit = 0;   // 0: the script is the queue
std::deque<SDL_Event> bounded;
std::deque<std::vector<SDL_Event>> batches;
int batch_frame = -1;   // the presented count when the last batch came in
bool quit_arrived = false;

// The next batch, when a frame has been presented since the last one came in.
void let_arrive() {
  if (batches.empty() || batch_frame == presented) return;
  batch_frame = presented;
  for (const SDL_Event& e : batches.front()) {
    if (e.type == SDL_QUIT) quit_arrived = true;
    if (static_cast<int>(bounded.size()) < queue_limit) {
      bounded.push_back(e);
    } else {
      ++events_dropped;
    }
  }
  batches.pop_front();
}

// Drops the gaps at the head: the poll that reaches them is the moment they stand for.
void pass_gaps() {
  while (!script.empty() && script.front().kind == Entry::Gap) script.pop_front();
}

// The pictures handed out by prepare or keyed, until they are freed.
std::unordered_set<SDL_Surface*>& pictures() {
  static auto* held = new std::unordered_set<SDL_Surface*>;   // alive until the last free at exit
  return *held;
}

}  // namespace

void record(Call::Kind kind, int x, int y, std::string file) {
  calls.push_back(Call{kind, presented, x, y, std::move(file)});
}

void push(const SDL_Event& e) { script.push_back(Entry{Entry::Event, e}); }

void idle(int count) {
  for (int i = 0; i < count; ++i) script.push_back(Entry{Entry::Idle, SDL_Event{}});
}

void gap() { script.push_back(Entry{Entry::Gap, SDL_Event{}}); }

void click(int x, int y) {
  push(mouse_down(x, y));
  push(mouse_up(x, y));
}

std::size_t steps_left() {
  std::size_t left = 0;
  for (const Entry& entry : script) {
    if (entry.kind != Entry::Gap) ++left;
  }
  return left;
}

void clear_script() {
  script.clear();
  queue_limit = 0;
  bounded.clear();
  batches.clear();
  batch_frame = -1;
  quit_arrived = false;
}

void bounded_queue(int limit) {
  clear_script();
  queue_limit = limit;
}

void arrive(std::vector<SDL_Event> batch) { batches.push_back(std::move(batch)); }

int live_pictures() { return static_cast<int>(pictures().size()); }

Frame snapshot(SDL_Surface* s) {
  Frame f;
  f.width = s->w;
  f.height = s->h;
  f.rgb.resize(static_cast<std::size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  const int bpp = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * bpp, bpp);
      Uint8 r, g, b;
      SDL_GetRGB(pixel, s->format, &r, &g, &b);
      f.rgb[static_cast<std::size_t>(y) * s->w + x] = (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
  }
  SDL_UnlockSurface(s);
  return f;
}

}  // namespace harness

using harness::Call;

bool platform_take_event(SDL_Event& into) {
  ++harness::polls;
  if (harness::queue_limit > 0) {
    harness::let_arrive();
    if (harness::bounded.empty()) {
      if (harness::batches.empty()) throw harness::ScriptSpent{};
      return false;
    }
    into = harness::bounded.front();
    harness::bounded.pop_front();
    ++harness::events_taken;
    return true;
  }
  harness::pass_gaps();
  if (harness::script.empty()) throw harness::ScriptSpent{};
  const harness::Entry entry = harness::script.front();
  harness::script.pop_front();
  if (entry.kind == harness::Entry::Idle) return false;
  ++harness::events_taken;
  into = entry.event;
  return true;
}

// As the desktop's over SDL's queue: the head of the events queued now, when it is motion.
// Nothing is pumped, so a spent script or a gap is an empty queue; only the next poll unwinds
// the test.
bool platform_take_queued_motion(SDL_Event& into) {
  if (harness::queue_limit > 0) {
    if (harness::bounded.empty() || harness::bounded.front().type != SDL_MOUSEMOTION) return false;
    into = harness::bounded.front();
    harness::bounded.pop_front();
    ++harness::events_taken;
    return true;
  }
  if (harness::script.empty() || harness::script.front().kind != harness::Entry::Event ||
      harness::script.front().event.type != SDL_MOUSEMOTION) {
    return false;
  }
  into = harness::script.front().event;
  harness::script.pop_front();
  ++harness::events_taken;
  return true;
}

// Only a flood's bounded queue models SDL's quit filter and its limit; the script has none.
bool platform_quit_requested() { return harness::quit_arrived; }

int platform_queued_events() { return harness::queue_limit > 0 ? static_cast<int>(harness::bounded.size()) : 0; }

SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen) {
  const Uint32 flags = full_screen ? SDL_FULLSCREEN : 0;
  harness::record(Call::SetVideoMode, static_cast<int>(flags));
  if (harness::video_mode_failures > 0) {
    --harness::video_mode_failures;
    return nullptr;
  }
  return SDL_SetVideoMode(width, height, depth, flags);
}

bool platform_full_screen_now(bool as_set) { return as_set; }

bool platform_present(SDL_Surface* display) {
  harness::record(Call::Flip);
  if (harness::presented == harness::flip_fails_at) return false;
  if (harness::keep_frames && display != nullptr) harness::frames.push_back(harness::snapshot(display));
  ++harness::presented;
  return true;
}

void platform_warp_pointer(int x, int y) {
  harness::record(Call::Warp, static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void platform_show_cursor(bool shown) {
  harness::record(Call::ShowCursor, shown ? SDL_ENABLE : SDL_DISABLE);
  harness::cursor_visible = shown;
}

SDL_Surface* platform_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name) {
  return sdl_decode_picture(bytes, size, file_name);
}

SDL_Surface* platform_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb) {
  SDL_Surface* prepared = sdl_prepare_picture(loaded, key_rgb);
  if (prepared != nullptr) harness::pictures().insert(prepared);
  return prepared;
}

void platform_key_picture(SDL_Surface* picture, Uint32 key_rgb) {
  sdl_key_picture(picture, key_rgb);
  if (picture != nullptr) harness::pictures().insert(picture);
}

void platform_free_picture(SDL_Surface* picture) {
  harness::pictures().erase(picture);
  SDL_FreeSurface(picture);
}

void platform_sleep(Uint32 ms) { harness::record(Call::Delay, static_cast<int>(ms)); }
