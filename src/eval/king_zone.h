// The king-zone lists the king-safety term counts attackers with: for a
// piece kind and the difference between a king's square and a piece's, the
// displacements from the piece that end next to the king.
#pragma once

#include "position/board.h"

// By kind (0 knight, 1 bishop, 2 rook, 3 queen) and king square minus piece square + 119: up to two
// displacements, ended by 0. Built once at start-up and only read afterwards.
extern int zone_steps[4][239][3];

void king_zone_init();
