#include "position/occupancy.h"

#include <cstring>

uint64_t square_bit_table[256];
uint64_t ray_mask[8][64];
int ray_edge[8][64];
uint64_t between_mask[64][64];
uint64_t knight_mask[64];
uint64_t king_mask[64];
uint64_t pawn_attack_mask[2][64];
uint64_t bishop_mask[64];
uint64_t rook_mask[64];
int step_direction[35];
uint64_t rank_line[64];
uint64_t diagonal_line[64];
uint64_t anti_diagonal_line[64];
uint64_t line_reach[8][64];
uint64_t file_a_reach[8][64];

namespace {

// The reach along a line of eight squares from position `at`, with `men`
// marking the occupied ones: bit i of the result is square i of the line.
int line_walk(int at, int men) {
  int reach = 0;
  for (int i = at + 1; i < 8; i++) {
    reach |= 1 << i;
    if ((men >> i) & 1) break;
  }
  for (int i = at - 1; i >= 0; i--) {
    reach |= 1 << i;
    if ((men >> i) & 1) break;
  }
  return reach;
}

}  // namespace

void occupancy_init() {
  for (int s = 0; s < 256; s++) square_bit_table[s] = 0;
  for (int i = 0; i < 64; i++) square_bit_table[square_from_64[i]] = 1ull << i;
  for (int i = 0; i < 35; i++) step_direction[i] = -1;
  for (int dir = 0; dir < 8; dir++) step_direction[queen_increments[dir] + 17] = dir;

  memset(between_mask, 0, sizeof(between_mask));
  for (int i = 0; i < 64; i++) {
    int from = square_from_64[i];
    for (int dir = 0; dir < 8; dir++) {
      int step = queen_increments[dir];
      uint64_t ray = 0;
      int t = from + step;
      for (; square_is_on_board(t); t += step) {
        between_mask[i][square_to_64[t]] = ray;
        ray |= square_bit(t);
      }
      ray_mask[dir][i] = ray;
      ray_edge[dir][i] = t;
    }
    knight_mask[i] = 0;
    for (const int* d = knight_increments; *d != 0; d++) knight_mask[i] |= square_bit(from + *d);
    king_mask[i] = 0;
    for (const int* d = king_increments; *d != 0; d++) king_mask[i] |= square_bit(from + *d);
    for (int c = WHITE; c <= BLACK; c++) {
      int ahead = from + pawn_step[c];
      pawn_attack_mask[c][i] = square_bit(ahead - 1) | square_bit(ahead + 1);
    }
    bishop_mask[i] = ray_mask[DIR_SOUTH_WEST][i] | ray_mask[DIR_SOUTH_EAST][i] | ray_mask[DIR_NORTH_WEST][i] |
                     ray_mask[DIR_NORTH_EAST][i];
    rook_mask[i] =
        ray_mask[DIR_SOUTH][i] | ray_mask[DIR_WEST][i] | ray_mask[DIR_EAST][i] | ray_mask[DIR_NORTH][i];
    rank_line[i] = ray_mask[DIR_WEST][i] | ray_mask[DIR_EAST][i];
    diagonal_line[i] = ray_mask[DIR_SOUTH_WEST][i] | ray_mask[DIR_NORTH_EAST][i];
    anti_diagonal_line[i] = ray_mask[DIR_SOUTH_EAST][i] | ray_mask[DIR_NORTH_WEST][i];
  }

  // Index bit j stands for square j + 1 of the line (files b to g, or ranks
  // 2 to 7 of the a-file); the end squares never block anything beyond them.
  for (int at = 0; at < 8; at++) {
    for (int index = 0; index < 64; index++) {
      int reach = line_walk(at, index << 1);
      line_reach[at][index] = (uint64_t)reach * 0x0101010101010101ull;
      uint64_t file = 0;
      for (int r = 0; r < 8; r++) {
        if ((reach >> r) & 1) file |= 1ull << (8 * r);
      }
      file_a_reach[at][index] = file;
    }
  }
}
