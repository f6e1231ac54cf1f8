#include "eval/pawn.h"

#include <cstring>

int rank_bit[16];
int ranks_below[16];
int ranks_at_or_below[16];
int ranks_above[16];
int ranks_at_or_above[16];
int ranks_next_1[16];
int ranks_next_2[16];
int ranks_next_3[16];
int lowest_rank[256];
int highest_rank[256];
int rank_count[256];
int rank_mirror[256];

namespace {

// Shelter term of one file by the own pawn mask above the king's rank:
// 36 - (8 - d)^2 with d the rank of the nearest such pawn, 36 for none.
int shelter_term[256];
// Storm term of one file by the enemy's pawn mask: its most advanced pawn.
int storm_term[256];
// 1 on the real files: a missing neighbour file adds no shelter term (the
// masks of the frame files are 0, so they add no storm either).
int file_exists[16];

}  // namespace

void pawn_tables_init() {
  for (int r = 0; r < 16; r++) {
    rank_bit[r] = ranks_below[r] = ranks_at_or_below[r] = 0;
    ranks_above[r] = ranks_at_or_above[r] = 0;
    ranks_next_1[r] = ranks_next_2[r] = ranks_next_3[r] = 0;
  }
  for (int r = RANK_1; r <= RANK_8; r++) {
    rank_bit[r] = 1 << (r - RANK_1);
  }
  for (int r = RANK_1; r <= RANK_8; r++) {
    for (int q = RANK_1; q <= RANK_8; q++) {
      if (q < r) ranks_below[r] |= rank_bit[q];
      if (q <= r) ranks_at_or_below[r] |= rank_bit[q];
      if (q > r) ranks_above[r] |= rank_bit[q];
      if (q >= r) ranks_at_or_above[r] |= rank_bit[q];
      if (q == r + 1) ranks_next_1[r] |= rank_bit[q];
      if (q > r && q <= r + 2) ranks_next_2[r] |= rank_bit[q];
      if (q > r && q <= r + 3) ranks_next_3[r] |= rank_bit[q];
    }
  }
  for (int m = 0; m < 256; m++) {
    lowest_rank[m] = RANK_8;
    highest_rank[m] = RANK_1;
    rank_count[m] = 0;
    rank_mirror[m] = 0;
    for (int i = 0; i < 8; i++) {
      if ((m & (1 << i)) == 0) continue;
      if (RANK_1 + i < lowest_rank[m]) lowest_rank[m] = RANK_1 + i;
      if (RANK_1 + i > highest_rank[m]) highest_rank[m] = RANK_1 + i;
      rank_count[m]++;
      rank_mirror[m] |= 1 << (7 - i);
    }
  }
  for (int m = 0; m < 256; m++) {
    int gap = RANK_8 - lowest_rank[m];
    shelter_term[m] = 36 - gap * gap;
    int advanced = highest_rank[m];
    storm_term[m] = advanced >= RANK_4 && advanced <= RANK_6 ? storm_penalty[advanced - RANK_4] : 0;
  }
  for (int f = 0; f < 16; f++) file_exists[f] = f >= FILE_A && f <= FILE_H ? 1 : 0;
}

int pawn_shelter(const board_t* board, int square, int colour) {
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

void pawn_probe(pawn_table_t* table, pawn_entry_t* out, const board_t* board) {
  entry_cache_probe<pawn_entry_t, pawn_analyse>(table, board->pawn_hash_key, out, board);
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

  for (int c = 0; c < 2; c++) {
    out->castle_shelter[c][0] = (int16_t)pawn_shelter(board, c == WHITE ? G1 : G8, c);
    out->castle_shelter[c][1] = (int16_t)pawn_shelter(board, c == WHITE ? B1 : B8, c);
  }
}
