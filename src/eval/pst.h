// Piece-square tables, kept summed by the board.
#pragma once

#include <cstdint>

#include "position/board.h"

constexpr int PST_OPENING = 0;
constexpr int PST_ENDGAME = 1;

// [12-index][64-index][stage]
extern int16_t pst[12][64][2];

void pst_init();
int pst_opening_sum(const board_t* board);
int pst_endgame_sum(const board_t* board);
