// The mark of a played move by what it costs in winning chances; the rule
// and its table of cases are in docs/annotation.md.
#pragma once

// A score as UCI prints it: centipawns, or moves to mate (negative: mated).
struct uci_score_t {
  bool mate;
  int value;
};

enum move_mark_t : int { MARK_NONE, MARK_INACCURACY, MARK_MISTAKE, MARK_BLUNDER };

// The winning chances of the side the score is for, 0 to 100.
double win_percent(uci_score_t score);
// The drop in percentage points from the best line's score before the move
// to the score after it, both from the mover's view.
double win_drop(uci_score_t before, uci_score_t after);
move_mark_t move_mark(uci_score_t before, uci_score_t after);
// "??", "?", "?!" or "" for none.
const char* move_mark_nag(move_mark_t mark);
const char* move_mark_name(move_mark_t mark);
