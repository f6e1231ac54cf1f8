// Move ordering: the per-node move picker, capture scoring, killers and
// history.
#pragma once

#include <cstdint>

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"
#include "search/context.h"

// Phase codes. The end code is 0 so that a picker can never run past the end
// of its sequence, whatever the table holds.
constexpr int PHASE_END = 0;
constexpr int PHASE_EVASION = 1;
constexpr int PHASE_TABLE_MOVE = 2;
constexpr int PHASE_GOOD_CAPTURES = 3;
constexpr int PHASE_KILLERS = 4;
constexpr int PHASE_QUIET = 5;
constexpr int PHASE_BAD_CAPTURES = 6;
constexpr int PHASE_QS_EVASION = 7;
constexpr int PHASE_QS_CAPTURES = 8;

struct move_picker_t {
  int table_move;
  int killer_1;
  int killer_2;
  int phase_pos;
  int current_phase;
  int list_pos;
  // A scored list whose first move a scan finds: it is sorted only when the
  // node asks for a second.
  bool sort_later;
  board_t* board;
  const check_info_t* check;
  // The search's history counters, for the quiet moves' order.
  const uint16_t* history;
  move_list_t list;
  move_list_t deferred;
};

// Every node kind's phase sequence, each closed by PHASE_END, and where each
// sequence starts.
constexpr int phase_table[] = {
    PHASE_TABLE_MOVE, PHASE_GOOD_CAPTURES, PHASE_KILLERS,    PHASE_QUIET, PHASE_BAD_CAPTURES, PHASE_END,
    PHASE_EVASION,    PHASE_END,           PHASE_QS_EVASION, PHASE_END,   PHASE_QS_CAPTURES,  PHASE_END,
};
constexpr int phase_start_main = 0;
constexpr int phase_start_evasion = 6;
constexpr int phase_start_qs_evasion = 8;
constexpr int phase_start_qs_captures = 10;
static_assert(phase_table[phase_start_evasion] == PHASE_EVASION &&
                  phase_table[phase_start_qs_evasion] == PHASE_QS_EVASION &&
                  phase_table[phase_start_qs_captures] == PHASE_QS_CAPTURES,
              "each sequence starts where its start index says");

// Clears the killers and the history for a new search.
void ordering_init(search_context_t* ctx);

void picker_init(search_context_t* ctx, move_picker_t* picker, board_t* board, const check_info_t* check,
                 int height, int table_move);
int picker_next(move_picker_t* picker);
// The move the picker is likely to weigh next, or 0 when that is not known
// without work: a generated move of the current list, never a stored one,
// so the caller may compute its key. It may still be skipped.
int picker_peek(const move_picker_t* picker);
void picker_init_qs(move_picker_t* picker, board_t* board, const check_info_t* check);
int picker_next_qs(move_picker_t* picker);

// Both scorers expect tactical moves where they apply the capture score and
// leave lists of fewer than two moves untouched.
void picker_score_captures(move_list_t* list, const board_t* board);
void picker_score_all(const search_context_t* ctx, move_list_t* list, const board_t* board, int height,
                      int table_move);

void history_best_move(search_context_t* ctx, int move, const board_t* board, int depth, int height);

// A move's low six bits are its target's 64-square index, the column.
inline int history_index(int move, const board_t* board) {
  return piece_to_12[board->squares[move_from(move)]] * 64 + (move & 63);
}
