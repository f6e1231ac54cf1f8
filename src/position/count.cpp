#include "position/count.h"

#include <cstdint>

#include "position/occupancy.h"

namespace {

constexpr uint64_t RANK_3_SET = RANK_1_SET << 16;
constexpr uint64_t RANK_6_SET = RANK_1_SET << 40;

// One step towards the far side for each colour's pawns.
template <int kColour>
inline uint64_t pawn_advance(uint64_t x) {
  return kColour == WHITE ? x << 8 : x >> 8;
}

// The squares the colour's pawns attack, towards the lower and the higher file.
template <int kColour>
inline uint64_t pawn_takes_west(uint64_t x) {
  return kColour == WHITE ? (x & ~FILE_A_SET) << 7 : (x & ~FILE_A_SET) >> 9;
}
template <int kColour>
inline uint64_t pawn_takes_east(uint64_t x) {
  return kColour == WHITE ? (x & ~FILE_H_SET) << 9 : (x & ~FILE_H_SET) >> 7;
}

// A pawn's moves onto the last rank count once for each promotion.
template <int kColour, bool kFast>
[[gnu::always_inline]] inline int pawn_targets(uint64_t targets) {
  constexpr uint64_t last = kColour == WHITE ? RANK_8_SET : RANK_1_SET;
  return set_count_by<kFast>(targets) + 3 * set_count_by<kFast>(targets & last);
}

template <int kColour, bool kFast>
[[gnu::always_inline]] inline int count_moves(const board_t* board) {
  constexpr int w = kColour;
  constexpr int o = w ^ 1;
  constexpr uint64_t double_step_rank = w == WHITE ? RANK_3_SET : RANK_6_SET;
  const uint64_t* kinds = board->kind_set;
  uint64_t occupied = board->occupied;
  uint64_t own = board->colour_set[w];
  uint64_t enemies = board->colour_set[o];
  uint64_t empty = ~occupied;
  uint64_t king = kinds[WHITE_KING_12 + w];
  int k = set_first(king);

  uint64_t their_pawns = kinds[WHITE_PAWN_12 + o];
  uint64_t their_knights = kinds[WHITE_KNIGHT_12 + o];
  uint64_t their_diagonals = kinds[WHITE_BISHOP_12 + o] | kinds[WHITE_QUEEN_12 + o];
  uint64_t their_straights = kinds[WHITE_ROOK_12 + o] | kinds[WHITE_QUEEN_12 + o];

  // Every square the enemy attacks, seen through the king: a square behind
  // it along a checking line is no refuge.
  uint64_t through = occupied ^ king;
  uint64_t attacked = pawn_takes_west<o>(their_pawns) | pawn_takes_east<o>(their_pawns) |
                      king_mask[set_first(kinds[WHITE_KING_12 + o])];
  for (uint64_t x = their_knights; x != 0; x &= x - 1) attacked |= knight_mask[set_first(x)];
  for (uint64_t x = their_diagonals; x != 0; x &= x - 1)
    attacked |= bishop_attacks_by<kFast>(through, set_first(x));
  for (uint64_t x = their_straights; x != 0; x &= x - 1)
    attacked |= rook_attacks_by<kFast>(through, set_first(x));

  int n = set_count_by<kFast>(king_mask[k] & ~own & ~attacked);
  if ((attacked & king) == 0) {
    // Castling: the rights imply king and rook at home.
    int rights = board->castling >> (2 * w);
    constexpr int shift = w == WHITE ? 0 : 56;
    if ((rights & CASTLE_WHITE_KING) != 0 && (occupied & (0x60ull << shift)) == 0 &&
        (attacked & (0x60ull << shift)) == 0)
      n++;
    if ((rights & CASTLE_WHITE_QUEEN) != 0 && (occupied & (0x0Eull << shift)) == 0 &&
        (attacked & (0x0Cull << shift)) == 0)
      n++;
  }

  uint64_t checkers = (pawn_attack_mask[w][k] & their_pawns) | (knight_mask[k] & their_knights) |
                      (bishop_attacks_by<kFast>(occupied, k) & their_diagonals) |
                      (rook_attacks_by<kFast>(occupied, k) & their_straights);
  // Two checkers leave only the king's steps.
  if ((checkers & (checkers - 1)) != 0) return n;
  uint64_t target = ~own;
  if (checkers != 0) target = checkers | between_mask[k][set_first(checkers)];

  // Pinned men move only along the line between king and pinner; a pinned
  // knight not at all.
  uint64_t pinned = 0;
  uint64_t snipers = (bishop_mask[k] & their_diagonals) | (rook_mask[k] & their_straights);
  for (; snipers != 0; snipers &= snipers - 1) {
    int s = set_first(snipers);
    uint64_t line = between_mask[k][s];
    uint64_t blockers = line & occupied;
    if ((blockers & (blockers - 1)) != 0 || (blockers & own) == 0) continue;
    pinned |= blockers;
    uint64_t allowed = (line | (1ull << s)) & target;
    int f = set_first(blockers);
    int code = board->squares[square_from_64[f]];
    if (piece_is_pawn(code)) {
      uint64_t push = pawn_advance<w>(blockers) & empty;
      uint64_t moves =
          push | (pawn_advance<w>(push & double_step_rank) & empty) | (pawn_attack_mask[w][f] & enemies);
      n += pawn_targets<w, kFast>(moves & allowed);
    } else if ((code & SLIDER_FLAGS) != 0) {
      uint64_t reach = 0;
      if ((code & BISHOP_FLAG) != 0) reach |= bishop_attacks_by<kFast>(occupied, f);
      if ((code & ROOK_FLAG) != 0) reach |= rook_attacks_by<kFast>(occupied, f);
      n += set_count_by<kFast>(reach & allowed);
    }
  }

  uint64_t free = ~pinned;
  for (uint64_t x = kinds[WHITE_KNIGHT_12 + w] & free; x != 0; x &= x - 1)
    n += set_count_by<kFast>(knight_mask[set_first(x)] & target);
  for (uint64_t x = (kinds[WHITE_BISHOP_12 + w] | kinds[WHITE_QUEEN_12 + w]) & free; x != 0; x &= x - 1)
    n += set_count_by<kFast>(bishop_attacks_by<kFast>(occupied, set_first(x)) & target);
  for (uint64_t x = (kinds[WHITE_ROOK_12 + w] | kinds[WHITE_QUEEN_12 + w]) & free; x != 0; x &= x - 1)
    n += set_count_by<kFast>(rook_attacks_by<kFast>(occupied, set_first(x)) & target);

  uint64_t pawns = kinds[WHITE_PAWN_12 + w] & free;
  uint64_t push = pawn_advance<w>(pawns) & empty;
  uint64_t double_push = pawn_advance<w>(push & double_step_rank) & empty;
  n += pawn_targets<w, kFast>(push & target) + set_count_by<kFast>(double_push & target);
  uint64_t prey = enemies & target;
  n += pawn_targets<w, kFast>(pawn_takes_west<w>(pawns) & prey) +
       pawn_targets<w, kFast>(pawn_takes_east<w>(pawns) & prey);

  // En passant: the square is set only when a pawn can take; the board as
  // the capture leaves it says whether the king stands attacked.
  if (board->en_passant != 0) {
    int e = square_to_64[board->en_passant];
    uint64_t victim = pawn_advance<o>(1ull << e);
    uint64_t after_checks =
        (pawn_attack_mask[w][k] & their_pawns & ~victim) | (knight_mask[k] & their_knights);
    for (uint64_t x = pawn_attack_mask[o][e] & kinds[WHITE_PAWN_12 + w]; x != 0; x &= x - 1) {
      uint64_t after = (occupied ^ (x & -x) ^ victim) | (1ull << e);
      if (after_checks == 0 && (bishop_attacks_by<kFast>(after, k) & their_diagonals) == 0 &&
          (rook_attacks_by<kFast>(after, k) & their_straights) == 0)
        n++;
    }
  }
  return n;
}

template <bool kFast>
[[gnu::always_inline]] inline int count_for_side(const board_t* board) {
  return board->side_to_move == WHITE ? count_moves<WHITE, kFast>(board) : count_moves<BLACK, kFast>(board);
}

#if defined(ZORVEK_EXTRACTION)
__attribute__((target("bmi2,popcnt"))) int count_extracted(const board_t* board) {
  return count_for_side<true>(board);
}

// The filled tables mean the processor was probed and has both instructions.
inline bool count_fast_ready() { return occupancy_extraction_ready(); }
#endif

}  // namespace

int count_legal_moves(const board_t* board) {
#if defined(ZORVEK_EXTRACTION)
  if (count_fast_ready()) return count_extracted(board);
#endif
  return count_for_side<false>(board);
}

int count_legal_moves_portable(const board_t* board) { return count_for_side<false>(board); }
