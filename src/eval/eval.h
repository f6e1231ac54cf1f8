// Static evaluation from the side to move's view.
#pragma once

#include <cstdint>

#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/value.h"
#include "eval/weights.h"
#include "position/board.h"

// Units a piece reaching a king's zone adds to the attack on it, by kind:
// knight and bishop 1, rook 2, queen 4.
constexpr int king_attack_unit[4] = {1, 1, 2, 4};

constexpr int king_attack_weight[16] = {0,   0,   128, 192, 224, 240, 248, 252,
                                        254, 255, 256, 256, 256, 256, 256, 256};

// Everything an evaluation writes, one per search so that searches can run
// side by side: the evaluation cache, the material and pawn tables, and the
// weights they are read with (a copy of the options' weights, which searches
// side by side share: the piece-square table filled from them is the
// process's). Caches hold functions of the position found by
// its key, so short of a key collision they change no result.
struct eval_state_t {
  eval_weights_t weights;
  // EVAL_CACHE_SLOTS scores by position key.
  uint64_t* cache;
  material_table_t material;
  pawn_table_t pawn;
};

// 8192 slots of 8 bytes: 64 KiB, small enough to stay in the core's cache.
constexpr int EVAL_CACHE_SLOTS = 8192;

// The terms of one evaluation, each already weighted and from White's view,
// as added to the opening and endgame sums. The per-colour king attack and
// shelter parts are the unweighted deductions, kept apart because they rest
// on different things: the attack on the king-zone step tables (which of a
// king's neighbours a piece reaches from where it stands), the shelter on the
// pawns alone.
struct eval_terms_t {
  int material_opening, material_endgame;
  int psq_opening, psq_endgame;
  int pawn_opening, pawn_endgame;
  int activity_opening, activity_endgame;
  int king_safety_opening;
  int passed_opening, passed_endgame;
  int pattern_opening, pattern_endgame;
  int king_attack[2];
  int king_shelter[2];
  int phase;
  int scale[2];
  // Both scale factors 0: nothing after the scale step was computed.
  bool dead_draw;
  int score;
};

// The start-up part: the processor's counting path.
void eval_tables_init();
// A state without memory.
void eval_state_reset(eval_state_t* state);
// Memory for the caches, all empty, and the weights to read them with; a
// state that has memory already keeps it and is emptied.
void eval_state_alloc(eval_state_t* state, const eval_weights_t* weights);
void eval_state_free(eval_state_t* state);

int eval_position(eval_state_t* state, const board_t* board);
// Starts fetching the evaluation cache's and the pawn table's slots for a
// board that eval_position will be asked about soon.
void eval_prefetch(const eval_state_t* state, const board_t* board);
// The same score computed afresh, bypassing the cache of eval_position.
int eval_compute(eval_state_t* state, const board_t* board);
int eval_position_terms(eval_state_t* state, const board_t* board, eval_terms_t* terms);
