// The number of legal moves, counted from the 64-square sets alone: the
// last ply of a perft needs the number, never the moves.
#pragma once

#include "position/board.h"

// The same number as gen_legal_move_count, by bit extraction and a
// population-count instruction where the processor has them and the
// extraction tables are filled (occupancy_extraction_init).
int count_legal_moves(const board_t* board);
// The same count with the portable slider reaches and bit counting.
int count_legal_moves_portable(const board_t* board);
