// The piece-square table's contents, built from the evaluation weights.
#pragma once

#include "eval/weights.h"
#include "position/pst_table.h"

// Fills pst from the weights' Piece Activity, King Safety and Pawn Structure;
// a second call with the same weights changes nothing.
void pst_fill(const eval_weights_t* weights);
