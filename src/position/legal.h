// The legality of a pseudo-legal move and the draw rule. The generators of
// gen.h build on these; nothing here calls them.
#pragma once

#include <cstdint>

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"

bool move_is_legal(int move, const board_t* board);
// The same verdict with the side to move's pinned men given, as
// attack_pinned_set finds them: a caller testing many moves finds them once.
bool move_is_legal_with_pins(int move, const board_t* board, uint64_t pinned);
// A draw by the fifty-move rule (unless the hundredth half-move is mate) or
// by a repetition since the last capture or pawn move.
bool board_draw_by_rule(const board_t* board);
