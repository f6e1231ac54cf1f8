#include "eval/pawn.h"

#include <array>
#include <cstring>

namespace {

struct pawn_rank_tables_t {
  std::array<int, 16> rank_bit{}, ranks_below{}, ranks_at_or_below{}, ranks_above{}, ranks_at_or_above{};
  std::array<int, 16> ranks_next_1{}, ranks_next_2{}, ranks_next_3{};
  std::array<int, 256> lowest_rank{}, highest_rank{}, rank_count{}, rank_mirror{};
  std::array<int, 256> shelter_term{}, storm_term{};
  std::array<int, 16> file_exists{};
};

constexpr pawn_rank_tables_t pawn_rank_tables = [] {
  pawn_rank_tables_t t;
  for (int r = RANK_1; r <= RANK_8; r++) t.rank_bit[r] = 1 << (r - RANK_1);
  for (int r = RANK_1; r <= RANK_8; r++) {
    for (int q = RANK_1; q <= RANK_8; q++) {
      if (q < r) t.ranks_below[r] |= t.rank_bit[q];
      if (q <= r) t.ranks_at_or_below[r] |= t.rank_bit[q];
      if (q > r) t.ranks_above[r] |= t.rank_bit[q];
      if (q >= r) t.ranks_at_or_above[r] |= t.rank_bit[q];
      if (q == r + 1) t.ranks_next_1[r] |= t.rank_bit[q];
      if (q > r && q <= r + 2) t.ranks_next_2[r] |= t.rank_bit[q];
      if (q > r && q <= r + 3) t.ranks_next_3[r] |= t.rank_bit[q];
    }
  }
  for (int m = 0; m < 256; m++) {
    t.lowest_rank[m] = RANK_8;
    t.highest_rank[m] = RANK_1;
    for (int i = 0; i < 8; i++) {
      if ((m & (1 << i)) == 0) continue;
      if (RANK_1 + i < t.lowest_rank[m]) t.lowest_rank[m] = RANK_1 + i;
      if (RANK_1 + i > t.highest_rank[m]) t.highest_rank[m] = RANK_1 + i;
      t.rank_count[m]++;
      t.rank_mirror[m] |= 1 << (7 - i);
    }
  }
  for (int m = 0; m < 256; m++) {
    int gap = RANK_8 - t.lowest_rank[m];
    t.shelter_term[m] = 36 - gap * gap;
    int advanced = t.highest_rank[m];
    t.storm_term[m] = advanced >= RANK_4 && advanced <= RANK_6 ? storm_penalty[advanced - RANK_4] : 0;
  }
  for (int f = 0; f < 16; f++) t.file_exists[f] = f >= FILE_A && f <= FILE_H ? 1 : 0;
  return t;
}();

// Shelter term of one file by the own pawn mask above the king's rank:
// 36 - (8 - d)^2 with d the rank of the nearest such pawn, 36 for none.
constexpr std::array<int, 256> shelter_term = pawn_rank_tables.shelter_term;
// Storm term of one file by the enemy's pawn mask: its most advanced pawn.
constexpr std::array<int, 256> storm_term = pawn_rank_tables.storm_term;
// 1 on the real files: a missing neighbour file adds no shelter term (the
// masks of the frame files are 0, so they add no storm either).
constexpr std::array<int, 16> file_exists = pawn_rank_tables.file_exists;

}  // namespace

constexpr std::array<int, 16> rank_bit = pawn_rank_tables.rank_bit;
constexpr std::array<int, 16> ranks_below = pawn_rank_tables.ranks_below;
constexpr std::array<int, 16> ranks_at_or_below = pawn_rank_tables.ranks_at_or_below;
constexpr std::array<int, 16> ranks_above = pawn_rank_tables.ranks_above;
constexpr std::array<int, 16> ranks_at_or_above = pawn_rank_tables.ranks_at_or_above;
constexpr std::array<int, 16> ranks_next_1 = pawn_rank_tables.ranks_next_1;
constexpr std::array<int, 16> ranks_next_2 = pawn_rank_tables.ranks_next_2;
constexpr std::array<int, 16> ranks_next_3 = pawn_rank_tables.ranks_next_3;
constexpr std::array<int, 256> lowest_rank = pawn_rank_tables.lowest_rank;
constexpr std::array<int, 256> highest_rank = pawn_rank_tables.highest_rank;
constexpr std::array<int, 256> rank_count = pawn_rank_tables.rank_count;
constexpr std::array<int, 256> rank_mirror = pawn_rank_tables.rank_mirror;

namespace {

// Inlined where the square is a constant (the castling targets), which
// folds the rank and file lookups away.
[[gnu::always_inline]] inline int pawn_shelter_at(const board_t* board, int square, int colour) {
  int at_or_above = ranks_at_or_above[square_relative_rank(square, colour)];
  int f = square_file(square);
  const int* own = board->pawn_file_bits[colour];
  const int* enemy = board->pawn_file_bits[colour ^ 1];
  int shelter = 2 * shelter_term[own[f] & at_or_above] +
                file_exists[f - 1] * shelter_term[own[f - 1] & at_or_above] +
                file_exists[f + 1] * shelter_term[own[f + 1] & at_or_above];
  int storm = storm_term[enemy[f - 1]] + storm_term[enemy[f]] + storm_term[enemy[f + 1]];
  // An intact wall is still charged one pawn step's worth.
  if (shelter == 0) shelter = 11;
  return shelter + storm;
}

}  // namespace

int pawn_shelter(const board_t* board, int square, int colour) {
  return pawn_shelter_at(board, square, colour);
}

void pawn_analyse(pawn_entry_t* out, const board_t* board) {
  int op[2] = {0, 0};
  int eg[2] = {0, 0};
  int file_mask[2] = {0, 0};
  memset(out, 0, sizeof(*out));

  for (int c = 0; c < 2; c++) {
    int o = c ^ 1;
    const int* mine = board->pawn_file_bits[c];
    const int* theirs = board->pawn_file_bits[o];

    for (const int* p = board->pawn_list[c]; *p != 0; p++) {
      int sq = *p;
      int f = square_file(sq);
      int r = square_relative_rank(sq, c);

      // Every mask in this colour's ranks: the enemy's are read mirrored.
      int own = mine[f];
      int own_adj = mine[f - 1] | mine[f + 1];
      int opp = rank_mirror[theirs[f]];
      int opp_adj = rank_mirror[theirs[f - 1]] | rank_mirror[theirs[f + 1]];
      int both = own | opp;

      bool doubled = (own & ranks_below[r]) != 0;
      bool isolated = own_adj == 0;
      bool open = (both & ranks_above[r]) == 0;
      bool passed = open && (opp_adj & ranks_above[r]) == 0;

      bool backward = false;
      if (!isolated) {
        if ((own_adj & ranks_at_or_below[r]) != 0) {
          backward = false;
        } else if ((own_adj & ranks_next_1[r]) != 0) {
          // The supporter is one step ahead: the pawn is backward only if it
          // cannot step up beside it safely.
          backward = (both & ranks_next_1[r]) != 0 || (opp_adj & ranks_next_2[r]) != 0;
        } else if (r == RANK_2 && (own_adj & rank_bit[RANK_4]) != 0) {
          // From its 2nd rank the pawn can still catch up with a double step.
          backward =
              (both & (rank_bit[RANK_3] | rank_bit[RANK_4])) != 0 || (opp_adj & ranks_next_3[RANK_2]) != 0;
        } else {
          backward = true;
        }
      }

      bool candidate = false;
      if (open && !passed && !isolated) {
        candidate = rank_count[own_adj & ranks_at_or_below[r]] >= rank_count[opp_adj & ranks_above[r]] &&
                    rank_count[own_adj & rank_bit[r - 1]] >= rank_count[opp_adj & ranks_next_1[r]];
      }

      if (doubled) {
        op[c] -= 10;
        eg[c] -= 20;
      }
      if (isolated) {
        op[c] -= open ? 20 : 10;
        eg[c] -= 20;
      } else if (backward) {
        op[c] -= open ? 16 : 8;
        eg[c] -= 10;
      }
      if (candidate) {
        op[c] += rank_bonus(5, 55, r);
        eg[c] += rank_bonus(10, 110, r);
      }
      if (passed) out->passed_files[c] |= (uint8_t)(1 << (f - FILE_A));
      if (r == RANK_2) out->flags[c] |= PAWN_FLAG_RANK_2;
      file_mask[c] |= 1 << (f - FILE_A);
    }
  }

  // At most 8 pawns a colour, each adding at most 110 either way.
  out->unweighted_opening = (int16_t)(op[WHITE] - op[BLACK]);
  out->unweighted_endgame = (int16_t)(eg[WHITE] - eg[BLACK]);

  for (int c = 0; c < 2; c++) {
    int m = file_mask[c];
    if (m == 0 || (m & (m - 1)) != 0) continue;
    int f = FILE_A + __builtin_ctz(m);
    int own = board->pawn_file_bits[c][f];
    int low = lowest_rank[own];
    int high = highest_rank[own];
    const int* theirs = board->pawn_file_bits[c ^ 1];
    int opp_adj = rank_mirror[theirs[f - 1]] | rank_mirror[theirs[f + 1]];
    if ((opp_adj & ranks_above[low]) != 0) continue;
    out->lone_file_square[c] = (uint8_t)square_make(f, high);
  }

  out->castle_shelter[WHITE][0] = (int16_t)pawn_shelter_at(board, G1, WHITE);
  out->castle_shelter[WHITE][1] = (int16_t)pawn_shelter_at(board, B1, WHITE);
  out->castle_shelter[BLACK][0] = (int16_t)pawn_shelter_at(board, G8, BLACK);
  out->castle_shelter[BLACK][1] = (int16_t)pawn_shelter_at(board, B8, BLACK);
}
