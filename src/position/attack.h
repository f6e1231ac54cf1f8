// Attack tables, square attacks, pins and checkers.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"

struct check_info_t {
  int checker_count;
  int checker_square[3];
  int checker_step[3];
  // The side to move's pinned men, as attack_pinned_set finds them: the
  // same walk from the king finds checkers and pins.
  uint64_t pinned;
};

// By square difference + 119: the men that can attack along it, the step of
// the line it lies on (sliders) and the step that covers it (knights too).
extern const std::array<int, 239> delta_mask;
extern const std::array<int, 239> delta_line_step;
extern const std::array<int, 239> delta_step;
// By step + 17: the slider flag that moves by this step.
extern const std::array<int, 35> step_mask;

inline int attack_delta_mask(int delta) { return delta_mask[delta + 119]; }
inline int attack_delta_step(int delta) { return delta_step[delta + 119]; }
inline int attack_delta_line_step(int delta) { return delta_line_step[delta + 119]; }
inline int attack_step_mask(int step) { return step_mask[step + 17]; }

bool attack_is_square_attacked(const board_t* board, int square, int colour);
// The same test against the board with two squares emptied and one filled,
// as a move would leave it; men of either colour on an emptied square are gone.
bool attack_is_square_attacked_after(const board_t* board, int square, int colour, int emptied_a,
                                     int emptied_b, int filled);
bool attack_line_is_empty(const board_t* board, int from, int to);
bool attack_is_pinned(const board_t* board, int square, int colour);
// Every man of the colour that attack_is_pinned would call pinned, as a set.
uint64_t attack_pinned_set(const board_t* board, int colour);
void attack_check_info(const board_t* board, check_info_t* info);
// The number of pieces giving check, counted up to three: the set-up needs
// to see the third checker that the check record has no room for.
int attack_checker_count(const board_t* board);
// The side that just moved did not leave its own king attacked.
bool board_is_legal(const board_t* board);
bool board_in_check(const board_t* board);
