#include "tools/annotation.h"

#include <algorithm>
#include <cmath>

double win_percent(uci_score_t score) {
  // A mate is as good (or bad) as the clamp's end: the page draws no line
  // above it either.
  int cp = score.mate ? (score.value > 0 ? 1000 : -1000) : std::clamp(score.value, -1000, 1000);
  return 50.0 + 50.0 * (2.0 / (1.0 + std::exp(-0.00368208 * cp)) - 1.0);
}

double win_drop(uci_score_t before, uci_score_t after) { return win_percent(before) - win_percent(after); }

move_mark_t move_mark(uci_score_t before, uci_score_t after) {
  double drop = win_drop(before, after);
  if (drop >= 15.0) return MARK_BLUNDER;
  if (drop >= 10.0) return MARK_MISTAKE;
  if (drop >= 5.0) return MARK_INACCURACY;
  return MARK_NONE;
}

const char* move_mark_nag(move_mark_t mark) {
  static const char* const nag[] = {"", "?!", "?", "??"};
  return nag[mark];
}

const char* move_mark_name(move_mark_t mark) {
  static const char* const name[] = {"none", "inaccuracy", "mistake", "blunder"};
  return name[mark];
}
