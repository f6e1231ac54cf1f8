#include "eval/pst_fill.h"

#include <mutex>

namespace {

constexpr int centre_line[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int knight_line[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int knight_rank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int rook_file[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int king_file[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int king_rank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// 64-indices of the squares with fixed extras.
constexpr int SQ64_D3 = 19, SQ64_E3 = 20, SQ64_D4 = 27, SQ64_E4 = 28, SQ64_D5 = 35, SQ64_E5 = 36;
constexpr int SQ64_A8 = 56, SQ64_H8 = 63;

inline int pst_scale(int x, int weight) { return x * weight / 256; }

// The weights the table was last filled from. The table is the process's
// one (the board's sums read it), so records that search side by side must
// share their weights; filling it again with the same ones writes nothing.
std::mutex pst_fill_lock;
bool pst_filled = false;
eval_weights_t pst_filled_for;

void pst_fill_table(const eval_weights_t* weights) {
  int activity = weights->piece_activity;
  int king_safety = weights->king_safety;
  int structure = weights->pawn_structure;

  for (int s = 0; s < 64; s++) {
    int f = s % 8;
    int r = s / 8;
    int centre = centre_line[f] + centre_line[r];

    int pawn_op = centre_line[f] * 5;
    if (s == SQ64_D3 || s == SQ64_E3 || s == SQ64_D5 || s == SQ64_E5) pawn_op += 10;
    if (s == SQ64_D4 || s == SQ64_E4) pawn_op += 20;

    int knight_op = (knight_line[f] + knight_line[r] + knight_rank[r]) * 5;
    if (s == SQ64_A8 || s == SQ64_H8) knight_op -= 100;
    int knight_eg = (knight_line[f] + knight_line[r]) * 5;

    int bishop_op = centre * 2;
    if (f == r || f + r == 7) bishop_op += 4;
    if (r == 0) bishop_op -= 10;
    int bishop_eg = centre * 3;

    int rook_op = rook_file[f] * 3;
    int queen_op = r == 0 ? -5 : 0;
    int queen_eg = centre * 4;
    int king_op = (king_file[f] + king_rank[r]) * 10;
    int king_eg = centre * 12;

    pst[WHITE_PAWN_12][s][PST_OPENING] = (int16_t)pst_scale(pawn_op, structure);
    pst[WHITE_PAWN_12][s][PST_ENDGAME] = 0;
    pst[WHITE_KNIGHT_12][s][PST_OPENING] = (int16_t)pst_scale(knight_op, activity);
    pst[WHITE_KNIGHT_12][s][PST_ENDGAME] = (int16_t)pst_scale(knight_eg, activity);
    pst[WHITE_BISHOP_12][s][PST_OPENING] = (int16_t)pst_scale(bishop_op, activity);
    pst[WHITE_BISHOP_12][s][PST_ENDGAME] = (int16_t)pst_scale(bishop_eg, activity);
    pst[WHITE_ROOK_12][s][PST_OPENING] = (int16_t)pst_scale(rook_op, activity);
    pst[WHITE_ROOK_12][s][PST_ENDGAME] = 0;
    pst[WHITE_QUEEN_12][s][PST_OPENING] = (int16_t)pst_scale(queen_op, activity);
    pst[WHITE_QUEEN_12][s][PST_ENDGAME] = (int16_t)pst_scale(queen_eg, activity);
    pst[WHITE_KING_12][s][PST_OPENING] = (int16_t)pst_scale(king_op, king_safety);
    pst[WHITE_KING_12][s][PST_ENDGAME] = (int16_t)pst_scale(king_eg, activity);
  }

  // Black's entries are White's, mirrored by rank and negated, so the board's
  // sums are White's advantage directly.
  for (int piece = 0; piece < 12; piece += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        pst[piece + 1][s][stage] = (int16_t)-pst[piece][s ^ 56][stage];
      }
    }
  }
}

}  // namespace

void pst_fill(const eval_weights_t* weights) {
  std::lock_guard<std::mutex> guard(pst_fill_lock);
  if (pst_filled && pst_filled_for == *weights) return;
  pst_fill_table(weights);
  pst_filled_for = *weights;
  pst_filled = true;
}
