// Material table: everything derived from the piece counts alone, cached by
// material key, and the search's draw recogniser for tiny endings.
#pragma once

#include <cstdint>

#include "eval/entry_cache.h"
#include "position/board.h"

// Recognised endings; White's material is named first.
enum material_kind_t : int {
  MAT_NONE = 0,
  MAT_KK = 1,
  MAT_KBK = 2,
  MAT_KKB = 3,
  MAT_KNK = 4,
  MAT_KKN = 5,
  MAT_KPK = 6,
  MAT_KKP = 7,
  MAT_KQKQ = 8,
  MAT_KQKP = 9,
  MAT_KPKQ = 10,
  MAT_KRKR = 11,
  MAT_KRKP = 12,
  MAT_KPKR = 13,
  MAT_KBKB = 14,
  MAT_KBKP = 15,
  MAT_KPKB = 16,
  MAT_KBPK = 17,
  MAT_KKBP = 18,
  MAT_KNKN = 19,
  MAT_KNKP = 20,
  MAT_KPKN = 21,
  MAT_KNPK = 22,
  MAT_KKNP = 23,
  MAT_KRPKR = 24,
  MAT_KRKRP = 25,
  MAT_KBPKB = 26,
  MAT_KBKBP = 27,
};

// material_entry_t::flags
constexpr int MAT_FLAG_DRAW_TEST = 1;
constexpr int MAT_FLAG_OPPOSITE_BISHOPS = 2;

// material_entry_t::side_flags
constexpr int MAT_SIDE_WRONG_BISHOP = 1;
constexpr int MAT_SIDE_LONE_PAWN = 2;
constexpr int MAT_SIDE_KNIGHT_PAWN = 4;
constexpr int MAT_SIDE_KING_SAFETY = 8;

struct material_entry_t {
  uint32_t lock;
  uint8_t kind;
  uint8_t flags;
  uint8_t side_flags[2];
  uint8_t scale[2];
  int16_t phase;
  // The balances before the Material weight, which is applied when they are
  // read: weighted, a large weight would wrap these 16 bits.
  int16_t unweighted_opening;
  int16_t unweighted_endgame;
  // 0 in a slot that holds no analysis yet.
  uint8_t filled;
};

static_assert(sizeof(material_entry_t) == 20,
              "the table's size is written out beside MATERIAL_TABLE_ENTRIES");

// Indexed by the material key; one per search (in its evaluation state).
using material_table_t = entry_cache_t<material_entry_t>;

// 256 entries of 20 bytes: 5 KiB.
constexpr int MATERIAL_TABLE_ENTRIES = 256;

// The balances with the Material weight (1/256 units) applied.
inline int material_opening(const material_entry_t* m, int weight) {
  return m->unweighted_opening * weight / 256;
}
inline int material_endgame(const material_entry_t* m, int weight) {
  return m->unweighted_endgame * weight / 256;
}

void material_analyse(material_entry_t* out, const board_t* board);
// The table's slot for the board's material, analysed there on a miss.
inline const material_entry_t* material_find(material_table_t* table, const board_t* board) {
  return entry_cache_find<material_entry_t, material_analyse>(table, board->material_hash_key, board);
}
bool eval_known_draw(material_table_t* table, const board_t* board);
// Normalised: the attacker moves up the board, the pawn is on files a..d.
bool kpk_is_draw(int pawn, int wk, int bk, bool defender_to_move);
