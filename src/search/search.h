// Root, full-width and quiescence searches, and the iterative-deepening driver.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/move.h"
#include "search/context.h"

constexpr int HEIGHT_MAX = 255;
constexpr int DEPTH_MAX = 63;
constexpr int PV_DEPTH = -127;

// Node kinds of the full-width search. A cut node whose first move fails to
// cut becomes an all node; a principal-variation node's children are
// searched with null windows first and again, as principal-variation
// nodes, when they raise alpha.
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;

void search_root_prepare(search_context_t* ctx, move_list_t* list, board_t* board);
int search_root_node(search_context_t* ctx, move_list_t* list, board_t* board, int depth);
int search_full_width(search_context_t* ctx, board_t* board, int alpha, int beta, int depth, int height,
                      uint16_t* pv, int node_type);
void search_store_pv(search_context_t* ctx, const uint16_t* pv, board_t* board);
int search_quiescence(search_context_t* ctx, board_t* board, int alpha, int beta, int height, uint16_t* pv);
bool lone_king_stalemated(const board_t* board);
// Searches ctx->request.board under its limits; the result is in ctx->best.
void search_run(search_context_t* ctx);
