// Static evaluation from the side to move's view.
#pragma once

#include <cstdint>

#include "position/board.h"

extern int piece_activity_weight;
extern int king_safety_weight;
extern int passed_pawn_weight;

extern int king_attack_unit[256];

constexpr int king_attack_weight[16] = {0,   0,   128, 192, 224, 240, 248, 252,
                                        254, 255, 256, 256, 256, 256, 256, 256};

// The terms of one evaluation, each already weighted and from White's view,
// as added to the opening and endgame sums. The per-colour king attack and
// shelter parts are the unweighted deductions, kept apart because only the
// attack count depends on direction-specific tables.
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

void eval_init();
int eval_position(const board_t* board);
// Starts fetching the evaluation cache's and the pawn table's slots for a
// board that eval_position will be asked about soon.
void eval_prefetch(const board_t* board);
// The same score computed afresh, bypassing the cache of eval_position.
int eval_compute(const board_t* board);
int eval_position_terms(const board_t* board, eval_terms_t* terms);
