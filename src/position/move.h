// 16-bit moves, move lists and principal variations.
#pragma once

#include <cstdint>

#include "position/square.h"

// Packs a move into 16 bits: target in bits 0 to 5, origin in bits 6 to 11, promotion piece in
// bits 12 and 13, kind in bits 14 and 15. The inline readers turn the packed 64-indices back into
// 16 x 16 squares. Lists pair a move with the value at the same index, while principal variations
// are plain arrays ended by move_none.
struct board_t;

constexpr int move_none = 0;
// Reads as a1 to d2, a step no piece can make, so it cannot collide with a real move.
constexpr int move_null = 11;

constexpr int MOVE_NORMAL = 0;
constexpr int MOVE_CASTLE = 1;
constexpr int MOVE_PROMOTION = 2;
constexpr int MOVE_EN_PASSANT = 3;

constexpr int MOVE_CASTLE_FLAG = 0x4000;
constexpr int MOVE_PROMOTION_FLAG = 0x8000;
constexpr int MOVE_EN_PASSANT_FLAG = 0xC000;
// Bits 12 and 13 index promote_kind: 0xB000 gives 3, hence 96, a queen without its colour.
constexpr int MOVE_PROMOTE_KNIGHT = 0x8000;
constexpr int MOVE_PROMOTE_BISHOP = 0x9000;
constexpr int MOVE_PROMOTE_ROOK = 0xA000;
constexpr int MOVE_PROMOTE_QUEEN = 0xB000;

constexpr int MOVE_LIST_SIZE = 256;
constexpr int PV_SIZE = 256;

// Only the first size entries count. move_list_sort also writes value[size], so a list to be
// sorted holds at most 255 moves.
struct move_list_t {
  int size;
  uint16_t move[MOVE_LIST_SIZE];
  int16_t value[MOVE_LIST_SIZE];
};

// e2 to e4 has indices 12 and 28, giving 12 * 64 + 28 = 796. Both squares must be on the board,
// since square_to_64 is -1 elsewhere.
inline int move_make(int from, int to) { return (square_to_64[from] << 6) | square_to_64[to]; }
inline int move_make_flags(int from, int to, int flags) { return move_make(from, to) | flags; }
inline int move_from(int m) { return square_from_64[(m >> 6) & 63]; }
inline int move_to(int m) { return square_from_64[m & 63]; }
inline int move_kind(int m) { return (m >> 14) & 3; }
inline bool move_is_castle(int m) { return (m & 0xC000) == MOVE_CASTLE_FLAG; }
inline bool move_is_promotion(int m) { return (m & 0xC000) == MOVE_PROMOTION_FLAG; }
inline bool move_is_en_passant(int m) { return (m & 0xC000) == MOVE_EN_PASSANT_FLAG; }
inline bool move_is_valid(int m) { return m != move_none && m != move_null; }
inline bool move_is_under_promotion(int m) { return move_is_promotion(m) && ((m >> 12) & 0xF) != 0xB; }
inline int move_promote_piece(int m) {
  // Only White promotes on rank 8, so the target rank supplies the colour.
  int colour_flag_bits = (square_rank(move_to(m)) == RANK_8) ? WHITE_FLAG : BLACK_FLAG;
  return promote_kind[(m >> 12) & 3] | colour_flag_bits;
}
// Orders by origin, then target, then promotion piece; the kind bits drop out.
inline int move_order_key(int m) { return ((m << 2) & 0x3FFC) | ((m >> 12) & 3); }

bool move_is_capture(int m, const board_t* board);
bool move_is_tactical(int m, const board_t* board);
int move_captured_piece(int m, const board_t* board);

void move_list_copy(move_list_t* dst, const move_list_t* src);
bool move_list_contains(const move_list_t* list, int m);
void move_list_sort(move_list_t* list);
void move_list_canonical_values(move_list_t* list);
void move_list_filter(move_list_t* list, const board_t* board, bool (*test)(int m, const board_t* board),
                      bool keep);
void move_list_add_promotions(move_list_t* list, int m);

inline void move_list_add(move_list_t* list, int m) { list->move[list->size++] = (uint16_t)m; }

inline void move_list_add_pawn_move(move_list_t* list, int from, int to) {
  if (square_is_back_rank(to)) {
    move_list_add_promotions(list, move_make(from, to));
  } else {
    move_list_add(list, move_make(from, to));
  }
}

void pv_copy(uint16_t* dst, const uint16_t* src);
void pv_prepend(uint16_t* dst, int m, const uint16_t* src);
