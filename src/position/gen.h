// Pseudo-legal generators, the full legal list and the pseudo-legality of
// stored moves, built on the evasions and legality tests of legal.h.
#pragma once

#include "position/board.h"
#include "position/move.h"

void gen_pseudo_moves(move_list_t* list, const board_t* board);
void gen_tactical(move_list_t* list, const board_t* board);
void gen_quiet(move_list_t* list, const board_t* board);
void gen_all_legal_moves(move_list_t* list, const board_t* board);

// Tests of a 16-bit move from outside the generators (a table move, a
// killer): whether it is one the generators would give in this position.
bool move_is_pseudo_legal(int move, const board_t* board);
bool quiet_move_is_pseudo_legal(int move, const board_t* board);
bool move_is_generated(int move, const board_t* board);
