// Root, full-width and quiescence searches, and the iterative-deepening driver.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/move.h"

constexpr int HEIGHT_MAX = 255;
constexpr int DEPTH_MAX = 63;
constexpr int PV_DEPTH = -127;

void search_root_prepare(move_list_t* list, board_t* board);
int search_root_node(move_list_t* list, board_t* board, int depth);
int search_full_width(board_t* board, int alpha, int beta, int depth, int height, uint16_t* pv,
                      int node_type);
void search_store_pv(const uint16_t* pv, board_t* board);
int search_quiescence(board_t* board, int alpha, int beta, int height, uint16_t* pv);
bool lone_king_stalemated(const board_t* board);
void search_run();
