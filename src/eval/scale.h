// Endgame scale factors from the actual squares, and the drawish-ending
// recognisers that only shrink the score (they never tell the search "draw").
#pragma once

#include "eval/material.h"
#include "eval/pawn.h"
#include "position/board.h"

// Up to five squares and a terminating 0.
constexpr int DRAW_LIST_SIZE = 6;

void eval_scale_factors(const board_t* board, const material_entry_t* material, const pawn_entry_t* pawn,
                        int scale[2]);
// The pawn side c's men first, then the other side's, normalised so c plays
// up the board with its pawn on files a..d. Returns the number of squares.
int draw_square_list(int list[DRAW_LIST_SIZE], const board_t* board, int colour);

bool drawish_kqkp(const int list[], bool queen_side_to_move);
bool drawish_krkp(const int list[], bool rook_side_to_move);
bool drawish_kbkp(const int list[]);
bool drawish_knkp(const int list[]);
bool drawish_knpk(const int list[]);
bool drawish_krpkr(const int list[]);
bool drawish_kbpkb(const int list[]);
