// Check evasions: the king's steps, captures of a lone checker and blocks of
// a line check, pseudo-legal or legal. The generators of gen.h and the draw
// rule build on these.
#pragma once

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"

bool gen_escapes(move_list_t* list, const board_t* board, const check_info_t* info, bool legal, bool stop);
void gen_escapes_pseudo(move_list_t* list, const board_t* board, const check_info_t* info);
void gen_escapes_legal(move_list_t* list, const board_t* board, const check_info_t* info);
bool gen_escape_exists(const board_t* board, const check_info_t* info);
// The moves of pieces other than the king to the square (captures or
// blocks); with `stop`, only whether there is one.
bool gen_moves_to_square(move_list_t* list, const board_t* board, int square, bool legal, bool stop);
