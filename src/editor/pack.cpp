// The pack's order: adding, removing and moving its mazes.
#include "editor/pack.h"

#include <utility>

bool pack_add(Pack& pack, const Maze& maze) {
  if (pack.mazes.size() >= max_pack_mazes) return false;
  // With maze 1 chosen of four, the new one goes in at 2 and the later ones shift by one.
  const int at = pack.chosen < 0 ? static_cast<int>(pack.mazes.size()) : pack.chosen + 1;
  pack.mazes.insert(pack.mazes.begin() + at, maze);
  pack.chosen = at;
  return true;
}

bool pack_remove(Pack& pack) {
  if (pack.chosen < 0 || pack.chosen >= static_cast<int>(pack.mazes.size())) return false;
  pack.mazes.erase(pack.mazes.begin() + pack.chosen);
  // After the erase the same index already names the next maze. Only removing the last one steps
  // back, and emptying the pack gives 0 - 1 = -1, the mark for none chosen.
  if (pack.chosen >= static_cast<int>(pack.mazes.size())) pack.chosen = static_cast<int>(pack.mazes.size()) - 1;
  return true;
}

bool pack_move(Pack& pack, int by) {
  const int to = pack.chosen + by;
  if (pack.chosen < 0 || to < 0 || to >= static_cast<int>(pack.mazes.size())) return false;
  std::swap(pack.mazes[pack.chosen], pack.mazes[to]);
  pack.chosen = to;
  return true;
}
