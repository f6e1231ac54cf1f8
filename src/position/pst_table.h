// The piece-square table whose sums the board keeps: make and unmake update
// them, the set-up computes them. The evaluation fills the table once from
// its weights (pst_fill) and reads the board's sums.
#pragma once

#include <cstdint>

#include "position/board.h"

constexpr int PST_OPENING = 0;
constexpr int PST_ENDGAME = 1;

// [12-index][64-index][stage]
extern int16_t pst[12][64][2];

int pst_opening_sum(const board_t* board);
int pst_endgame_sum(const board_t* board);
