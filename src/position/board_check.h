// The board's consistency check: every derived field (lists, indices,
// counts, sets, file bits, sums and keys) recomputed from the squares and the
// state fields alone. The make tests and the fuzz targets call it after every
// move; a build with ZORVEK_BOARD_CHECK has make and unmake call it too.
#pragma once

#include <string>

#include "position/board.h"

// Empty when the board is right, else the first field that is wrong (the
// text is put together only for a failure).
std::string board_fault(const board_t* board);

// Stops the program, naming the field and the move, when the board is wrong.
void board_check_after(const board_t* board, int move, const char* what);
