// Writes every content file of the game into one folder: pictures, slides, sounds and levels.
//
//   make_content --out DIR --levels DIR --font-sans FILE --font-sans-bold FILE
//                --font-serif FILE --font-serif-bold FILE --lame FILE
//
// Everything but the fonts is made here from code (the levels are copied from their text
// files), and the same program always writes the same bytes. Exit status 0 on success, 1 with
// a message on standard error otherwise.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

#include "content/pictures.h"
#include "content/sounds.h"
#include "content/text.h"

namespace {

constexpr int level_count = 9;

void copy_levels(const std::string& from, const std::string& to) {
  for (int n = 1; n <= level_count; ++n) {
    const std::string name = "level" + std::to_string(n) + ".txt";
    std::filesystem::copy_file(from + "/" + name, to + "/" + name, std::filesystem::copy_options::overwrite_existing);
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: make_content --out DIR --levels DIR --font-sans FILE --font-sans-bold FILE "
               "--font-serif FILE --font-serif-bold FILE --lame FILE\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* required : {"--out", "--levels", "--font-sans", "--font-sans-bold", "--font-serif", "--font-serif-bold", "--lame"}) {
    if (options[required].empty()) return usage();
  }
  if (argc % 2 != 1) return usage();
  try {
    const std::string out = options["--out"];
    std::filesystem::create_directories(out);
    set_font_files(options["--font-sans"], options["--font-sans-bold"], options["--font-serif"], options["--font-serif-bold"]);
    write_menu_pictures(out);
    write_maze_pictures(out);
    write_story_pictures(out);
    write_editor_pictures(out);
    close_fonts();
    write_sounds(out, options["--lame"]);
    copy_levels(options["--levels"], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_content: %s\n", e.what());
    return 1;
  }
  return 0;
}
