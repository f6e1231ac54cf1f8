#include "position/occupancy.h"

#include <atomic>
#include <cstring>
#include <vector>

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

#if defined(ZORVEK_EXTRACTION)
extraction_square_t extraction_bishop[64];
extraction_square_t extraction_rook[64];

namespace {

// 5248 bishop and 102400 rook reaches: 210 KiB, filled only where used.
std::vector<uint16_t> extraction_table;

// A ray's squares short of the board's edge: a man on the edge square
// blocks nothing beyond it.
uint64_t inner_rays(int i, const int* dirs) {
  uint64_t inner = 0;
  for (int k = 0; k < 4; k++) {
    int dir = dirs[k];
    uint64_t ray = ray_mask[dir][i];
    if (ray == 0) continue;
    int last = dir >= DIR_EAST ? set_last(ray) : set_first(ray);
    inner |= ray & ~(1ull << last);
  }
  return inner;
}

__attribute__((target("bmi2"))) void extraction_fill(extraction_square_t* squares, const int* dirs,
                                                     uint64_t (*attacks)(uint64_t, int), uint16_t** next) {
  for (int i = 0; i < 64; i++) {
    extraction_square_t& s = squares[i];
    s.inner = inner_rays(i, dirs);
    s.rays = 0;
    for (int k = 0; k < 4; k++) s.rays |= ray_mask[dirs[k]][i];
    s.reach = *next;
    // Every subset of the inner squares, in the order extraction numbers them.
    uint64_t men = 0;
    do {
      (*next)[__builtin_ia32_pext_di(men, s.inner)] =
          (uint16_t)__builtin_ia32_pext_di(attacks(men, i), s.rays);
      men = (men - s.inner) & s.inner;
    } while (men != 0);
    *next += 1ull << __builtin_popcountll(s.inner);
  }
}

// Read by every capture generation, set once under the evaluation's
// std::call_once: an atomic, so that a search in another thread that has
// not allocated yet reads it without a race.
std::atomic<bool> extraction_filled{false};

}  // namespace

void occupancy_extraction_init() {
  __builtin_cpu_init();
  if (extraction_filled.load() || !__builtin_cpu_supports("bmi2")) return;
  extraction_table.assign(5248 + 102400, 0);
  uint16_t* next = extraction_table.data();
  static const int bishop_dirs[4] = {DIR_SOUTH_WEST, DIR_SOUTH_EAST, DIR_NORTH_WEST, DIR_NORTH_EAST};
  static const int rook_dirs[4] = {DIR_SOUTH, DIR_WEST, DIR_EAST, DIR_NORTH};
  extraction_fill(extraction_bishop, bishop_dirs, bishop_attacks, &next);
  extraction_fill(extraction_rook, rook_dirs, rook_attacks, &next);
  extraction_filled.store(true, std::memory_order_release);
}

bool occupancy_extraction_ready() { return extraction_filled.load(std::memory_order_acquire); }
#endif
