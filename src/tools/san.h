// Standard algebraic notation in and out, FEN out, and a FEN check that
// refuses everything the engine's own reader would end the process on.
#pragma once

#include <string>

#include "position/board.h"
#include "position/fen.h"

// The FEN with its fields joined by single blanks and the two counters
// filled in when missing, in *normal; false with *reason when the engine
// could not set it up (syntax, men, kings, the side not to move in check).
bool fen_check(const std::string& fen, std::string* normal, std::string* reason);

// The legal move a SAN text names (long algebraic is taken too); move_none
// with *reason ("illegal", "ambiguous: Nbd2 Nfd2", ...) otherwise.
int san_to_move(const board_t* board, const std::string& text, std::string* reason);
// The SAN of a legal move of the board, check and mate marks included.
std::string move_to_san(const board_t* board, int move);
// The FEN of a board; the full-move number is not in the board.
// Long algebraic, as UCI writes it.
std::string move_to_uci(int move);
