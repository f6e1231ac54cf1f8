// Pawn structure table, cached by pawn key, and the rank-bit tables that read
// the board's per-file pawn masks.
#pragma once

#include <array>
#include <cstdint>

#include "eval/entry_cache.h"
#include "position/board.h"

constexpr int PAWN_FLAG_RANK_2 = 1;

struct pawn_entry_t {
  uint32_t lock;
  // Structure scores before the Pawn Structure weight, applied when they are
  // read so that a large weight cannot wrap these 16 bits.
  int16_t unweighted_opening;
  int16_t unweighted_endgame;
  uint8_t flags[2];
  uint8_t passed_files[2];
  // Front pawn of a colour whose pawns share one file that no enemy pawn
  // outflanks, in that colour's own frame (mirrored for Black); 0 otherwise.
  uint8_t lone_file_square[2];
  // The shelter penalty (pawn_shelter) of each colour's castling targets,
  // king side then queen side: it depends on the pawns alone.
  int16_t castle_shelter[2][2];
  // The shelter of each colour's king on the square it stood on when the
  // evaluation last asked, kept in the table's slot (pawn_king_shelter):
  // a king moves far less often than the search evaluates. 0: none yet.
  int16_t king_shelter[2];
  uint8_t king_square[2];
  // 0 in a slot that holds no analysis yet: a zeroed slot is no pawnless
  // position's entry.
  uint8_t filled;
};

static_assert(sizeof(pawn_entry_t) == 32, "the table's size is written out beside PAWN_TABLE_ENTRIES");

// Indexed by the pawn key; one per search (in its evaluation state).
using pawn_table_t = entry_cache_t<pawn_entry_t>;

// 16384 entries of 32 bytes, two to a cache line: 512 KiB. Pawn endings meet many structures and
// gain from them all; a middlegame search gains as much from half.
constexpr int PAWN_TABLE_ENTRIES = 16384;

// The structure scores with the Pawn Structure weight (1/256 units) applied.
inline int pawn_opening(const pawn_entry_t* p, int weight) { return p->unweighted_opening * weight / 256; }
inline int pawn_endgame(const pawn_entry_t* p, int weight) { return p->unweighted_endgame * weight / 256; }

// Indexed by relative rank index (4 = rank 1 .. 11 = rank 8), 0 outside.
extern const std::array<int, 16> rank_bit;
extern const std::array<int, 16> ranks_below;
extern const std::array<int, 16> ranks_at_or_below;
extern const std::array<int, 16> ranks_above;
extern const std::array<int, 16> ranks_at_or_above;
extern const std::array<int, 16> ranks_next_1;
extern const std::array<int, 16> ranks_next_2;
extern const std::array<int, 16> ranks_next_3;
// Indexed by an 8-bit mask; ranks are relative rank indices.
extern const std::array<int, 256> lowest_rank;
extern const std::array<int, 256> highest_rank;
extern const std::array<int, 256> rank_count;
extern const std::array<int, 256> rank_mirror;

// Passed-pawn interpolation weights by relative rank index, in 1/256 units:
// 0 up to rank 3 and on rank 8, then ranks 4 to 7.
constexpr int pawn_rank_bonus[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};
static_assert(pawn_rank_bonus[RANK_4] == 26 && pawn_rank_bonus[RANK_7] == 256, "indexed by relative rank");

constexpr int storm_penalty[3] = {10, 30, 60};

void pawn_analyse(pawn_entry_t* out, const board_t* board);
// The table's slot for the board's pawn structure, analysed there on a miss.
inline pawn_entry_t* pawn_find(pawn_table_t* table, const board_t* board) {
  return entry_cache_find<pawn_entry_t, pawn_analyse>(table, board->pawn_hash_key, board);
}
inline void pawn_prefetch(const pawn_table_t* table, uint64_t key) {
  __builtin_prefetch(&table->table[(uint32_t)key & table->mask]);
}
// The king shelter and pawn storm penalty of a king of the colour on the
// square, from the pawns alone.
int pawn_shelter(const board_t* board, int square, int colour);

// pawn_shelter of the colour's king where it stands, kept in the board's
// slot (pawn_find): a king moves far less often than the search evaluates.
inline int pawn_king_shelter(pawn_entry_t* slot, const board_t* board, int colour) {
  int king = board_king_square(board, colour);
  if (slot->king_square[colour] != king) {
    slot->king_shelter[colour] = (int16_t)pawn_shelter(board, king, colour);
    slot->king_square[colour] = (uint8_t)king;
  }
  return slot->king_shelter[colour];
}

// Interpolates from a (ranks 1-3 and 8) to b (rank 7) by the rank bonus.
inline int rank_bonus(int a, int b, int rank) { return a + ((b - a) * pawn_rank_bonus[rank] + 128) / 256; }
