#include "position/attack.h"

#include <array>
#include <cstring>

#include "position/occupancy.h"

namespace {

struct delta_tables_t {
  std::array<int, 239> mask;
  std::array<int, 239> line_step;
  std::array<int, 239> step;
  std::array<int, 35> step_mask;
};

constexpr delta_tables_t delta_tables = [] {
  delta_tables_t t{};
  t.mask[15 + 119] |= WHITE_PAWN_FLAG;
  t.mask[17 + 119] |= WHITE_PAWN_FLAG;
  t.mask[-15 + 119] |= BLACK_PAWN_FLAG;
  t.mask[-17 + 119] |= BLACK_PAWN_FLAG;
  for (const int* x = knight_increments; *x != 0; x++) {
    t.mask[*x + 119] |= KNIGHT_FLAG;
    t.step[*x + 119] = *x;
  }
  const struct {
    const int* increments;
    int flag;
  } sliders[2] = {{bishop_increments, BISHOP_FLAG}, {rook_increments, ROOK_FLAG}};
  for (const auto& slider : sliders) {
    for (const int* d = slider.increments; *d != 0; d++) {
      for (int k = 1; k <= 7; k++) {
        t.mask[k * *d + 119] |= slider.flag;
        t.line_step[k * *d + 119] = *d;
        t.step[k * *d + 119] = *d;
      }
      t.step_mask[*d + 17] = slider.flag;
    }
  }
  for (const int* d = king_increments; *d != 0; d++) t.mask[*d + 119] |= KING_FLAG;
  return t;
}();

}  // namespace

constexpr std::array<int, 239> delta_mask = delta_tables.mask;
constexpr std::array<int, 239> delta_line_step = delta_tables.line_step;
constexpr std::array<int, 239> delta_step = delta_tables.step;
constexpr std::array<int, 35> step_mask = delta_tables.step_mask;

namespace {

// Whether a man of colour c among `live` attacks s when the board holds
// `occupied`; neither set need be the board's own.
inline bool attacked_by(const board_t* board, int s, int c, uint64_t occupied, uint64_t live) {
  int i = square_to_64[s];
  const uint64_t* kinds = board->kind_set;
  if ((pawn_attack_mask[c ^ 1][i] & kinds[WHITE_PAWN_12 + c] & live) != 0) return true;
  if ((knight_mask[i] & kinds[WHITE_KNIGHT_12 + c] & live) != 0) return true;
  if ((king_mask[i] & kinds[WHITE_KING_12 + c] & live) != 0) return true;
  uint64_t queens = kinds[WHITE_QUEEN_12 + c];
  uint64_t sliders = ((bishop_mask[i] & (kinds[WHITE_BISHOP_12 + c] | queens)) |
                      (rook_mask[i] & (kinds[WHITE_ROOK_12 + c] | queens))) &
                     live;
  for (; sliders != 0; sliders &= sliders - 1) {
    if ((between_mask[i][set_first(sliders)] & occupied) == 0) return true;
  }
  return false;
}

}  // namespace

bool attack_is_square_attacked(const board_t* board, int s, int c) {
  return attacked_by(board, s, c, board->occupied, ~0ull);
}

bool attack_is_square_attacked_after(const board_t* board, int s, int c, int emptied_a, int emptied_b,
                                     int filled) {
  uint64_t emptied = square_bit(emptied_a) | square_bit(emptied_b);
  return attacked_by(board, s, c, (board->occupied & ~emptied) | square_bit(filled), ~emptied);
}

bool attack_line_is_empty(const board_t* board, int from, int to) {
  return (between_mask[square_to_64[from]][square_to_64[to]] & board->occupied) == 0;
}

bool attack_is_pinned(const board_t* board, int s, int c) {
  int k = board->piece_list[c][0];
  int d = delta_line_step[k - s + 119];
  if (d == 0) return false;
  if ((between_mask[square_to_64[s]][square_to_64[k]] & board->occupied) != 0) return false;
  int p = board->squares[ray_blocker(board->occupied, s, direction_of_step(-d))];
  return (p & colour_flag(c ^ 1)) != 0 && (p & step_mask[d + 17]) != 0;
}

uint64_t attack_pinned_set(const board_t* board, int c) {
  int i = square_to_64[board->piece_list[c][0]];
  const uint64_t* kinds = board->kind_set;
  int o = c ^ 1;
  uint64_t queens = kinds[WHITE_QUEEN_12 + o];
  uint64_t snipers = (bishop_mask[i] & (kinds[WHITE_BISHOP_12 + o] | queens)) |
                     (rook_mask[i] & (kinds[WHITE_ROOK_12 + o] | queens));
  uint64_t pinned = 0;
  for (; snipers != 0; snipers &= snipers - 1) {
    uint64_t between = between_mask[i][set_first(snipers)] & board->occupied;
    if (between != 0 && (between & (between - 1)) == 0) pinned |= between & board->colour_set[c];
  }
  return pinned;
}

namespace {

// The checkers of the king of the side to move, pawns first, then in the
// opponent's piece-list order; the walk stops once it has found `most` (at
// most three, the room the record has besides the terminator's slot).
template <int most>
inline int find_checkers(const board_t* board, check_info_t* info) {
  static_assert(most <= 3, "the check record holds three squares");
  const int* sq = board->squares;
  int c = board->side_to_move;
  int o = c ^ 1;
  int k = board->piece_list[c][0];
  int i = square_to_64[k];
  const uint64_t* kinds = board->kind_set;
  int n = 0;
  // The set says whether a pawn checks; the squares then give the order.
  if ((pawn_attack_mask[c][i] & kinds[WHITE_PAWN_12 + o]) != 0) {
    int pawn = pawn_of_colour[o];
    int behind = k - pawn_step[o];
    if (sq[behind + 1] == pawn) {
      info->checker_square[n] = behind + 1;
      info->checker_step[n] = 0;
      n++;
    }
    if (sq[behind - 1] == pawn) {
      info->checker_square[n] = behind - 1;
      info->checker_step[n] = 0;
      n++;
    }
  }
  // The sets find the other checkers; the piece list then gives their
  // order. A slider on a line with the king checks with nothing between and
  // pins with exactly one man between, when that man is ours.
  uint64_t checkers =
      (knight_mask[i] & kinds[WHITE_KNIGHT_12 + o]) | (king_mask[i] & kinds[WHITE_KING_12 + o]);
  uint64_t queens = kinds[WHITE_QUEEN_12 + o];
  uint64_t snipers = (bishop_mask[i] & (kinds[WHITE_BISHOP_12 + o] | queens)) |
                     (rook_mask[i] & (kinds[WHITE_ROOK_12 + o] | queens));
  uint64_t pinned = 0;
  for (; snipers != 0; snipers &= snipers - 1) {
    int f = set_first(snipers);
    uint64_t between = between_mask[i][f] & board->occupied;
    if (between == 0) {
      checkers |= 1ull << f;
    } else if ((between & (between - 1)) == 0) {
      pinned |= between & board->colour_set[c];
    }
  }
  info->pinned = pinned;
  if (checkers == 0) return n;
  for (const int* p = board->piece_list[o] + 1; *p != 0 && checkers != 0 && n < most; p++) {
    int f = *p;
    uint64_t bit = square_bit(f);
    if ((checkers & bit) == 0) continue;
    checkers ^= bit;
    info->checker_square[n] = f;
    info->checker_step[n] = (sq[f] & SLIDER_FLAGS) != 0 ? -delta_line_step[k - f + 119] : 0;
    n++;
  }
  return n;
}

}  // namespace

void attack_check_info(const board_t* board, check_info_t* info) {
  // The set-up refuses positions with three checkers and no move can make
  // one, so two slots (plus the terminator) suffice.
  int n = find_checkers<2>(board, info);
  info->checker_count = n;
  info->checker_square[n] = 0;
  info->checker_step[n] = 0;
}

int attack_checker_count(const board_t* board) {
  check_info_t scratch;
  return find_checkers<3>(board, &scratch);
}

bool board_is_legal(const board_t* board) {
  int c = board->side_to_move;
  return !attack_is_square_attacked(board, board->piece_list[c ^ 1][0], c);
}

bool board_in_check(const board_t* board) {
  int c = board->side_to_move;
  return attack_is_square_attacked(board, board->piece_list[c][0], c ^ 1);
}
