// The number of legal moves, counted from the 64-square sets alone: the
// last ply of a perft, and the mate test of a move's text, need the number,
// never the moves.
#pragma once

#include "position/board.h"

// The size of gen_all_legal_moves' list, by bit extraction and a
// population-count instruction where the processor has them and the
// extraction tables are filled (occupancy_extraction_init).
int count_legal_moves(const board_t* board);
// The same count with the portable slider reaches and bit counting.
int count_legal_moves_portable(const board_t* board);
