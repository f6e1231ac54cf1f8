/*
 * Resolves captures, promotions and check evasions past the full-width horizon, so that the static
 * evaluation is taken in calmer positions. The search is a fail-soft negamax: a node tests for
 * draws, stands pat when not in check, then recurses through the quiescence picker's moves with
 * the window negated and swapped. The corner-king test serves the stand-pat step, where no move
 * list exists to reveal a stalemate.
 */
#include "eval/eval.h"
#include "eval/material.h"
#include "position/attack.h"
#include "position/legal.h"
#include "position/make.h"
#include "search/limits.h"
#include "search/picker.h"
#include "search/report.h"
#include "search/search.h"

// Expects a side to move that is not in check. The king stays on its square during the attack
// tests, which could hide a flight square behind it only from a slider already giving check. False
// does not rule out stalemate: a king outside the corners is not examined.
bool lone_king_stalemated(const board_t* board) {
  int w = board->side_to_move;
  if (board->piece_count[w] != 1 || board->pawn_count[w] != 0) return false;
  int k = board->piece_list[w][0];
  if (k != A1 && k != H1 && k != A8 && k != H8) return false;
  int enemy = colour_flag(w ^ 1);
  for (const int* d = king_increments; *d != 0; d++) {
    int t = k + *d;
    int p = board->squares[t];
    if ((p == EMPTY || (p & enemy) != 0) && !attack_is_square_attacked(board, t, w ^ 1)) return false;
  }
  return true;
}

int search_quiescence(search_context_t* ctx, board_t* board, int alpha, int beta, int height, uint16_t* pv) {
  // 1. Node entry.
  search_node_entry(ctx, height, pv);

  // 2. Draws first, also in check.
  if (board_draw_by_rule(board) || eval_known_draw(&ctx->eval.material, board)) return VALUE_DRAW;

  // 3-4. Check information; the height limit returns the evaluation even in check.
  check_info_t check;
  attack_check_info(board, &check);
  if (height == HEIGHT_MAX) return eval_position(&ctx->eval, board);

  // 5. Stand pat, unless in check.
  int best = VALUE_NONE;
  // In check, best stays VALUE_NONE until an evasion has been searched, which is how mate is
  // recognised after the loop.
  if (check.checker_count == 0) {
    if (lone_king_stalemated(board)) return VALUE_DRAW;
    int e = eval_position(&ctx->eval, board);
    best = e;
    if (e > alpha) {
      alpha = e;
      if (e >= beta) return e;
    }
  }

  // 6-7. Captures and promotions, or every evasion in check.
  move_picker_t picker;
  picker_init_qs(&picker, board, &check);
  uint16_t child_pv[PV_SIZE];
  undo_record_t undo;
  for (int m = picker_next_qs(&picker); m != move_none; m = picker_next_qs(&picker)) {
    board_make_move(board, m, &undo);
    eval_prefetch(&ctx->eval, board);
    int v = -search_quiescence(ctx, board, -beta, -alpha, height + 1, child_pv);
    board_unmake_move(board, m, &undo);
    // A move can improve best and the line without reaching alpha: with best -30 and alpha 20, a
    // score of 5 makes best 5 and leaves alpha at 20.
    if (v <= best) continue;
    best = v;
    pv_prepend(pv, m, child_pv);
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
  }

  // 8. In check with no evasion: mated here.
  if (best == VALUE_NONE) return height - VALUE_MATE;
  return best;
}
