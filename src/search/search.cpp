#include "search/search.h"

#include "eval/eval.h"
#include "eval/material.h"
#include "position/attack.h"
#include "position/legal.h"
#include "position/make.h"
#include "search/hash.h"
#include "search/limits.h"
#include "search/picker.h"
#include "search/report.h"

int search_full_width(search_context_t* ctx, board_t* board, int alpha, int beta, int depth, int height,
                      uint16_t* pv, int node_type) {
  // 1. The horizon belongs to the quiescence search, which counts its own node.
  if (depth <= 0) return search_quiescence(ctx, board, alpha, beta, height, pv);

  // 2. Node entry.
  search_node_entry(ctx, height, pv);

  // 3. Draws by rule or by material come before the table, so no stored
  //    bound can hide them.
  if (board_draw_by_rule(board) || eval_known_draw(&ctx->eval.material, board)) return VALUE_DRAW;

  // 4. Table probe: the move orders every node; bounds cut only outside the
  //    principal variation.
  int table_move = move_none;
  int lower_depth = HASH_NO_DEPTH, upper_depth = HASH_NO_DEPTH, lower_value = -VALUE_INF,
      upper_value = VALUE_INF;
  bool found = hash_probe(ctx->table, board->hash_key, &table_move, &lower_depth, &upper_depth, &lower_value,
                          &upper_value);
  // A non-PV window is null and lies within +-VALUE_INF: a lower bound below
  // beta is at most alpha and an upper bound above alpha is at least beta, so
  // an exact or an infinite bound cuts only through these two tests.
  if (node_type != NODE_PV && found) {
    if (lower_depth >= depth) {
      int lo = value_from_table(lower_value, height);
      if (lo >= beta) return lo;
    }
    if (upper_depth >= depth) {
      int hi = value_from_table(upper_value, height);
      if (hi <= alpha) return hi;
    }
  }

  // 5. The recursion ends at the height limit.
  if (height == HEIGHT_MAX) return eval_position(&ctx->eval, board);

  // 6. Move picker.
  check_info_t check;
  attack_check_info(board, &check);
  move_picker_t picker;
  picker_init(ctx, &picker, board, &check, height, table_move);

  // 7. Move loop with principal-variation windows.
  int entry_alpha = alpha;
  int best = VALUE_NONE;
  int best_move = move_none;
  uint16_t child_pv[PV_SIZE];
  undo_record_t undo;
  // The move last peeked at and its key, which its turn then reuses.
  int peeked = move_none;
  uint64_t peeked_key = 0;
  for (int m = picker_next(&picker); m != move_none; m = picker_next(&picker)) {
    // Where the child probes the table, its cluster is fetched while the
    // move is made; where the child is a quiescence node, which stands pat,
    // its evaluation's cache slots are fetched as soon as the move is made.
    if (depth > 1) {
      uint64_t key = m == peeked ? peeked_key : board_move_key(board, m);
      hash_prefetch(ctx->table, key);
      // The next move's cluster too: it has this move's whole subtree to
      // arrive in.
      peeked = picker_peek(&picker);
      if (peeked != move_none) {
        peeked_key = board_move_key(board, peeked);
        hash_prefetch(ctx->table, peeked_key);
      }
      board_make_move(board, m, &undo, key);
    } else {
      board_make_move(board, m, &undo);
      eval_prefetch(&ctx->eval, board);
    }
    int v;
    if (node_type != NODE_PV || best == VALUE_NONE) {
      v = -search_full_width(ctx, board, -beta, -alpha, depth - 1, height + 1, child_pv, -node_type);
    } else {
      v = -search_full_width(ctx, board, -alpha - 1, -alpha, depth - 1, height + 1, child_pv, NODE_CUT);
      if (v > alpha) {
        v = -search_full_width(ctx, board, -beta, -alpha, depth - 1, height + 1, child_pv, NODE_PV);
      }
    }
    board_unmake_move(board, m, &undo);

    if (v > best) {
      best = v;
      pv_prepend(pv, m, child_pv);
      if (v > alpha) {
        best_move = m;
        if (v >= beta) break;
        alpha = v;
      }
    }
    if (node_type == NODE_CUT) node_type = NODE_ALL;
  }

  // 8. No move: mate or stalemate, neither stored.
  if (best == VALUE_NONE) return check.checker_count != 0 ? height - VALUE_MATE : VALUE_DRAW;

  // 9. Killers and history learn from the move that raised alpha or cut off.
  if (best_move != move_none) history_best_move(ctx, best_move, board, depth, height);

  // 10. Store the result as bounds.
  int lower = best > entry_alpha ? value_to_table(best, height) : -VALUE_INF;
  int upper = best < beta ? value_to_table(best, height) : VALUE_INF;
  hash_store(ctx->table, board->hash_key, best_move, depth, lower, upper);
  return best;
}

void search_store_pv(search_context_t* ctx, const uint16_t* pv, board_t* board) {
  int m = pv[0];
  if (!move_is_valid(m)) return;
  undo_record_t undo;
  board_make_move(board, m, &undo);
  search_store_pv(ctx, pv + 1, board);
  board_unmake_move(board, m, &undo);
  hash_store(ctx->table, board->hash_key, m, PV_DEPTH, -VALUE_INF, VALUE_INF);
}

namespace {

void root_new_best(search_context_t* ctx, int m, int v, int flags, int depth, const uint16_t* child_pv) {
  best_line_t& best = ctx->best;
  best.move = m;
  best.value = v;
  best.flags = flags;
  best.depth = depth;
  pv_prepend(best.pv, m, child_pv);
  search_report_best(ctx);
}

void root_set_move(search_context_t* ctx, int m, int index, int depth) {
  root_state_t& root = ctx->root;
  root.depth = depth;
  root.move = m;
  root.move_index = index;
  search_report_root_move(ctx);
}

}  // namespace

int search_root_node(search_context_t* ctx, move_list_t* list, board_t* board, int depth) {
  ctx->stats.node_count++;
  ctx->control.check_countdown--;
  if (ctx->stats.node_count >= ctx->request.node_limit) search_node_limit_reached(ctx);
  if (list->size == 0) return VALUE_NONE;

  for (int i = 0; i < list->size; i++) list->value[i] = VALUE_NONE;
  int best = VALUE_NONE;
  int alpha = -VALUE_INF;
  int n = list->size;
  uint16_t child_pv[PV_SIZE];
  undo_record_t undo;

  for (int i = 0; i < n; i++) {
    int m = list->move[i];
    root_set_move(ctx, m, i, depth);
    board_make_move(board, m, &undo);
    int v;
    if (i == 0) {
      v = -search_full_width(ctx, board, -VALUE_INF, -alpha, depth - 1, 1, child_pv, NODE_PV);
    } else {
      v = -search_full_width(ctx, board, -alpha - 1, -alpha, depth - 1, 1, child_pv, NODE_CUT);
      if (v > alpha) {
        ctx->root.limit_reached = false;
        search_report_root_move(ctx);
        v = -search_full_width(ctx, board, -VALUE_INF, -alpha, depth - 1, 1, child_pv, NODE_PV);
      }
    }
    board_unmake_move(board, m, &undo);

    if (v <= alpha) {
      list->value[i] = -VALUE_INF;
      if (i == 0) {
        root_new_best(ctx, m, v, BOUND_UPPER, depth, child_pv);
        best = v;
      } else if (v > best) {
        best = v;
      }
    } else if (v < VALUE_INF) {
      list->value[i] = (int16_t)v;
      root_new_best(ctx, m, v, BOUND_EXACT, depth, child_pv);
      alpha = v;
      best = v;
    } else {
      list->value[i] = VALUE_INF;
      if (v > best) {
        root_new_best(ctx, m, v, BOUND_LOWER, depth, child_pv);
        move_list_sort(list);
        return v;
      }
    }
  }

  // Failed-low moves share one value and keep the previous order, so the
  // new best leads the next iteration and the rest keep theirs.
  move_list_sort(list);
  if (best > -VALUE_INF && best < VALUE_INF) search_store_pv(ctx, ctx->best.pv, board);
  return best;
}

void search_root_prepare(search_context_t* ctx, move_list_t* list, board_t* board) {
  move_list_canonical_values(list);
  move_list_sort(list);
  int table_move = move_none;
  int lower_depth, upper_depth, lower_value, upper_value;
  hash_probe(ctx->table, board->hash_key, &table_move, &lower_depth, &upper_depth, &lower_value,
             &upper_value);
  picker_score_all(ctx, list, board, 0, table_move);
  move_list_sort(list);
}
