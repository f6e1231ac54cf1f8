// The piece-square table's contents, built from the evaluation weights.
#pragma once

#include "position/psq.h"

// Fills pst from the options `Piece Activity`, `King Safety` and `Pawn Structure`.
void pst_init();
