// Static exchange evaluation.
#pragma once

#include "position/board.h"

// Room for every attacker an accepted position can produce, x-rays included.
constexpr int ATTACKER_LIST_SIZE = 32;

struct attacker_list_t {
  int count;
  int squares[ATTACKER_LIST_SIZE];
};

int see_capture(int move, const board_t* board);
// see_capture < 0, found with less work where the first recapture settles it.
bool see_capture_is_losing(int move, const board_t* board);
void see_collect_attackers(attacker_list_t* list, const board_t* board, int square, int colour);
int see_recapture(attacker_list_t lists[2], const board_t* board, int colour, int square, int value);
