// FEN text and board set-up.
#pragma once

#include <string>

#include "position/board.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void board_from_fen(board_t* board, const char* fen);
void board_init_list(board_t* board);
// The board as FEN text, with the move number given (the board keeps none).
std::string board_to_fen(const board_t* board, int fullmove);
