// The five evaluation weights, each a factor in 1/256 units (256 is 100 %).
// The front end reads them from the options once, at its one-time
// initialisation; the evaluation and the piece-square fill take them from
// here and never read an option.
#pragma once

struct eval_weights_t {
  int material;
  int piece_activity;
  int king_safety;
  int pawn_structure;
  int passed_pawns;

  bool operator==(const eval_weights_t&) const = default;
};

constexpr eval_weights_t EVAL_WEIGHTS_DEFAULT = {256, 256, 256, 256, 256};
