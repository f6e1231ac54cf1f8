// Check evasions: the king's steps, captures of a lone checker and blocks of
// a line check, pseudo-legal or legal. The generators of gen.h and the draw
// rule build on these.
#pragma once

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"

void gen_escapes_pseudo(move_list_t* list, const board_t* board, const check_info_t* info);
void gen_escapes_legal(move_list_t* list, const board_t* board, const check_info_t* info);
bool gen_escape_exists(const board_t* board, const check_info_t* info);
