// Long algebraic move text (e2e4, e7e8q, 0000): written from a move, read
// against a board, and principal variations written as one line.
#pragma once

#include <cstdint>

#include "position/move.h"

// False, with the text cut, when buf is too small.
bool move_to_text(int m, char* buf, int size);
// The move the text names on the board, if its squares and piece make one
// the board could hold; move_none otherwise. Legality is not tested.
int move_from_text(const char* text, const board_t* board);
// The move a long-algebraic text names when it is a legal move of the board,
// move_none otherwise.
int move_from_text_legal(const char* text, const board_t* board);
bool pv_to_text(const uint16_t* pv, char* buf, int size);
