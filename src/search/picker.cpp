// Move ordering. Moves are generated phase by phase so that a cut-off by the
// table move or a good capture never pays for the quiet-move generation.
#include "search/picker.h"

#include <cstring>

#include "position/evasion.h"
#include "position/gen.h"
#include "position/legal.h"
#include "position/see.h"

namespace {

constexpr int SCORE_TABLE_MOVE = 32766;
constexpr int SCORE_GOOD_TACTICAL = 4000;
constexpr int SCORE_BAD_TACTICAL = -28000;
constexpr int SCORE_KILLER_1 = 4;
constexpr int SCORE_KILLER_2 = 3;
constexpr int SCORE_QUIET = -24000;
constexpr int HISTORY_MAX = 16383;

// Most valuable victim first, then least valuable attacker; plain
// promotions rank below every capture.
int picker_capture_score(int move, const board_t* board) {
  if (move_is_en_passant(move)) return 5;
  int victim = board->squares[move_to(move)];
  if (victim != EMPTY) return 6 * piece_type[victim] - piece_type[board->squares[move_from(move)]] + 5;
  return piece_type[move_promote_piece(move)] - 5;
}

// The static exchange is the expensive part, so it is only asked where the
// piece values alone cannot settle the question.
bool picker_tactical_is_good(int move, const board_t* board) {
  if (move_is_en_passant(move)) return true;
  if (move_is_under_promotion(move)) return false;
  int victim = board->squares[move_to(move)];
  if (victim != EMPTY) {
    if (move_is_promotion(move)) return true;
    if (piece_value[victim] >= piece_value[board->squares[move_from(move)]]) return true;
  }
  return !see_capture_is_losing(move, board);
}

// Where the stable sort puts the first move: the first of the highest value.
inline int picker_first_best(const move_list_t* list) {
  int best = 0;
  for (int i = 1; i < list->size; i++) {
    if (list->value[i] > list->value[best]) best = i;
  }
  return best;
}

// The quiet moves scored by history and in the stable sort's order. Those
// without history, mostly the greater part, share the lowest value and keep
// generation order behind all others; only the others need sorting.
void picker_sort_quiet(move_list_t* list, const board_t* board, const uint16_t* history) {
  uint16_t rest[MOVE_LIST_SIZE];
  int n = 0, r = 0;
  for (int i = 0; i < list->size; i++) {
    int m = list->move[i];
    int h = history[history_index(m, board)];
    // Both places are written and one count advances: which one is a coin
    // toss for the branch predictor.
    rest[r] = (uint16_t)m;
    list->move[n] = (uint16_t)m;
    list->value[n] = (int16_t)(h + SCORE_QUIET);
    r += h == 0;
    n += h != 0;
  }
  int size = list->size;
  list->size = n;
  move_list_sort(list);
  list->size = size;
  for (int i = 0; i < r; i++) {
    list->move[n + i] = rest[i];
    list->value[n + i] = (int16_t)SCORE_QUIET;
  }
}

void picker_fill(move_picker_t* p, int phase) {
  move_list_t* list = &p->list;
  const board_t* board = p->board;
  p->sort_later = false;
  switch (phase) {
    case PHASE_TABLE_MOVE:
      list->size = 0;
      if (p->table_move != move_none) move_list_add(list, p->table_move);
      break;
    case PHASE_GOOD_CAPTURES:
    case PHASE_QS_CAPTURES:
      gen_tactical(list, board);
      picker_score_captures(list, board);
      // A capture often cuts at once: the rest is sorted only when asked for.
      p->sort_later = list->size >= 2;
      p->deferred.size = 0;
      break;
    case PHASE_KILLERS:
      list->size = 0;
      if (p->killer_1 != move_none) move_list_add(list, p->killer_1);
      if (p->killer_2 != move_none) move_list_add(list, p->killer_2);
      break;
    case PHASE_QUIET:
      gen_quiet(list, board);
      if (list->size >= 2) picker_sort_quiet(list, board, p->history);
      break;
    case PHASE_BAD_CAPTURES:
      move_list_copy(list, &p->deferred);
      break;
    case PHASE_QS_EVASION:
      gen_escapes_pseudo(list, board, p->check);
      if (list->size >= 2) {
        for (int i = 0; i < list->size; i++) {
          int m = list->move[i];
          int v = move_is_tactical(m, board) ? picker_capture_score(m, board) : SCORE_QUIET;
          list->value[i] = (int16_t)v;
        }
      }
      move_list_sort(list);
      break;
    default:
      list->size = 0;
      break;
  }
  p->current_phase = phase;
  p->list_pos = 0;
}

// The node's check information already holds the pins.
bool picker_legal(move_picker_t* p, int m) { return move_is_legal_with_pins(m, p->board, p->check->pinned); }

bool picker_accept(move_picker_t* p, int m) {
  const board_t* board = p->board;
  switch (p->current_phase) {
    case PHASE_EVASION:
      return true;
    case PHASE_TABLE_MOVE:
      return move_is_pseudo_legal(m, board) && picker_legal(p, m);
    case PHASE_GOOD_CAPTURES:
      if (m == p->table_move) return false;
      if (!picker_tactical_is_good(m, board)) {
        move_list_add(&p->deferred, m);
        return false;
      }
      return picker_legal(p, m);
    case PHASE_KILLERS:
      if (m == p->table_move) return false;
      return quiet_move_is_pseudo_legal(m, board) && picker_legal(p, m);
    case PHASE_QUIET:
      if (m == p->table_move || m == p->killer_1 || m == p->killer_2) return false;
      return picker_legal(p, m);
    case PHASE_BAD_CAPTURES:
    case PHASE_QS_EVASION:
      return picker_legal(p, m);
    case PHASE_QS_CAPTURES:
      // Under-promotions and losing captures never earn their place in a
      // quiescence node; en passant always counts as good.
      return picker_tactical_is_good(m, board) && picker_legal(p, m);
    default:
      return false;
  }
}

int picker_take(move_picker_t* p) {
  for (;;) {
    while (p->list_pos >= p->list.size) {
      int phase = phase_table[p->phase_pos];
      // Stay on the end code so that further calls keep answering 0.
      if (phase == PHASE_END) return move_none;
      p->phase_pos++;
      picker_fill(p, phase);
    }
    int i = p->list_pos++;
    if (p->sort_later) {
      if (i == 0) {
        i = picker_first_best(&p->list);
      } else if (i == 1) {
        // The first move handed out is the sorted list's first.
        move_list_sort(&p->list);
      }
    }
    int m = p->list.move[i];
    if (picker_accept(p, m)) return m;
  }
}

}  // namespace

void ordering_init(search_context_t* ctx) {
  memset(ctx->killers, 0, sizeof(ctx->killers));
  memset(ctx->history, 0, sizeof(ctx->history));
}

void picker_init(search_context_t* ctx, move_picker_t* picker, board_t* board, const check_info_t* check,
                 int height, int table_move) {
  picker->table_move = table_move;
  picker->killer_1 = ctx->killers[height][0];
  picker->killer_2 = ctx->killers[height][1];
  picker->board = board;
  picker->check = check;
  picker->history = ctx->history;
  picker->list_pos = 0;
  picker->sort_later = false;
  if (check->checker_count != 0) {
    // The evasions are few and all legal: generate and order them at once,
    // and leave the picker on the end code that follows them.
    gen_escapes_legal(&picker->list, board, check);
    picker_score_all(ctx, &picker->list, board, height, table_move);
    move_list_sort(&picker->list);
    picker->current_phase = phase_table[phase_start_evasion];
    picker->phase_pos = phase_start_evasion + 1;
  } else {
    picker->list.size = 0;
    picker->current_phase = PHASE_END;
    picker->phase_pos = phase_start_main;
  }
}

int picker_next(move_picker_t* picker) { return picker_take(picker); }

int picker_peek(const move_picker_t* picker) {
  int i = picker->list_pos;
  if (i >= picker->list.size) return move_none;
  switch (picker->current_phase) {
    case PHASE_EVASION:
    case PHASE_QUIET:
    case PHASE_BAD_CAPTURES:
      return picker->list.move[i];
    case PHASE_GOOD_CAPTURES:
      // The second move is known once the list is sorted.
      return picker->sort_later && i == 1 ? move_none : picker->list.move[i];
    default:
      return move_none;
  }
}

void picker_init_qs(move_picker_t* picker, board_t* board, const check_info_t* check) {
  picker->table_move = move_none;
  picker->killer_1 = move_none;
  picker->killer_2 = move_none;
  picker->board = board;
  picker->check = check;
  picker->history = nullptr;
  picker->list.size = 0;
  picker->list_pos = 0;
  picker->sort_later = false;
  picker->current_phase = PHASE_END;
  picker->phase_pos = check->checker_count != 0 ? phase_start_qs_evasion : phase_start_qs_captures;
}

int picker_next_qs(move_picker_t* picker) { return picker_take(picker); }

void picker_score_captures(move_list_t* list, const board_t* board) {
  if (list->size < 2) return;
  for (int i = 0; i < list->size; i++) {
    list->value[i] = (int16_t)picker_capture_score(list->move[i], board);
  }
}

void picker_score_all(const search_context_t* ctx, move_list_t* list, const board_t* board, int height,
                      int table_move) {
  if (list->size < 2) return;
  int killer_1 = ctx->killers[height][0];
  int killer_2 = ctx->killers[height][1];
  for (int i = 0; i < list->size; i++) {
    int m = list->move[i];
    int v;
    if (m == table_move) {
      v = SCORE_TABLE_MOVE;
    } else if (move_is_tactical(m, board)) {
      int cs = picker_capture_score(m, board);
      v = picker_tactical_is_good(m, board) ? cs + SCORE_GOOD_TACTICAL : cs + SCORE_BAD_TACTICAL;
    } else if (m == killer_1) {
      v = SCORE_KILLER_1;
    } else if (m == killer_2) {
      v = SCORE_KILLER_2;
    } else {
      v = ctx->history[history_index(m, board)] + SCORE_QUIET;
    }
    list->value[i] = (int16_t)v;
  }
}

void history_best_move(search_context_t* ctx, int move, const board_t* board, int depth, int height) {
  if (move_is_tactical(move, board)) return;

  uint16_t* killers = ctx->killers[height];
  if (move != killers[0]) {
    killers[1] = killers[0];
    killers[0] = (uint16_t)move;
  }

  uint16_t* history_score = ctx->history;
  int index = history_index(move, board);
  history_score[index] = (uint16_t)(history_score[index] + depth * depth);
  if (history_score[index] > HISTORY_MAX) {
    // Halving keeps the counters in proportion and leaves room to grow;
    // rounding up keeps every counter that was ever raised above zero.
    for (int i = 0; i < HISTORY_COUNTERS; i++) history_score[i] = (uint16_t)((history_score[i] + 1) / 2);
  }
}
