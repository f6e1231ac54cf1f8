// Check evasions, the legality of a pseudo-legal move and the draw rule.
// The generators of gen.h build on these; nothing here calls them.
#pragma once

#include <cstdint>

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"

bool gen_escapes(move_list_t* list, const board_t* board, const check_info_t* info, bool legal, bool stop);
void gen_escapes_pseudo(move_list_t* list, const board_t* board, const check_info_t* info);
void gen_escapes_legal(move_list_t* list, const board_t* board, const check_info_t* info);
bool gen_escape_exists(const board_t* board, const check_info_t* info);
bool gen_moves_to_square(move_list_t* list, const board_t* board, int square, bool legal, bool stop);
bool move_is_legal(int move, const board_t* board);
// The same verdict with the side to move's pinned men given, as
// attack_pinned_set finds them: a caller testing many moves finds them once.
bool move_is_legal_with_pins(int move, const board_t* board, uint64_t pinned);
bool board_draw_by_rule(const board_t* board);
