// 64-bit position, pawn and material keys.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"

constexpr int KEY_CASTLING = 768;
constexpr int KEY_EN_PASSANT = 772;
constexpr int KEY_TURN = 780;

extern const uint64_t key_random[781];
// The castling part of the position key for each set of rights.
extern const std::array<uint64_t, 16> key_castling_table;

// The castling keys are built by the compiler now; the start-up still calls
// this, and it has nothing left to do.
inline void key_init() {}

inline uint64_t key_piece_square(int piece, int square) {
  return key_random[64 * (piece_to_12[piece] ^ 1) + square_to_64[square]];
}
inline uint64_t key_en_passant(int square) { return key_random[768 + (square & 15)]; }
inline uint64_t key_turn(int colour) { return colour == WHITE ? key_random[KEY_TURN] : 0; }
inline uint64_t key_material_term(int index12, int n) { return key_random[16 * index12 + n]; }

uint64_t key_castling(int rights);
uint64_t key_position(const board_t* board);
uint64_t key_pawns(const board_t* board);
uint64_t key_material(const board_t* board);
