// Pseudo-legal generators and the full legal list.
#pragma once

#include "position/board.h"
#include "position/move.h"

void gen_pseudo_moves(move_list_t* list, const board_t* board);
void gen_tactical(move_list_t* list, const board_t* board);
void gen_quiet(move_list_t* list, const board_t* board);
void gen_all_legal_moves(move_list_t* list, const board_t* board);
