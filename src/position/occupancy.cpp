#include "position/occupancy.h"

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The reach along a line of eight squares from position `at`, with `men`
// marking the occupied ones: bit i of the result is square i of the line.
constexpr int line_walk(int at, int men) {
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

struct occupancy_tables_t {
  std::array<uint64_t, 256> square_bit;
  std::array<square_sets_t, 8> ray;
  std::array<std::array<int, 64>, 8> ray_edge;
  std::array<square_sets_t, 64> between;
  square_sets_t knight, king;
  std::array<square_sets_t, 2> pawn_attack;
  square_sets_t bishop, rook;
  std::array<int, 35> step_direction;
  square_sets_t rank_line, diagonal_line, anti_diagonal_line;
  std::array<std::array<uint64_t, 64>, 8> line_reach, file_a_reach;
};

constexpr occupancy_tables_t occupancy_tables = [] {
  occupancy_tables_t t{};
  for (int i = 0; i < 64; i++) t.square_bit[square_from_64[i]] = 1ull << i;
  auto bit = [&t](int s) { return t.square_bit[s]; };
  for (int i = 0; i < 35; i++) t.step_direction[i] = -1;
  for (int dir = 0; dir < 8; dir++) t.step_direction[queen_increments[dir] + 17] = dir;

  for (int i = 0; i < 64; i++) {
    int from = square_from_64[i];
    for (int dir = 0; dir < 8; dir++) {
      int step = queen_increments[dir];
      uint64_t ray = 0;
      int s = from + step;
      for (; square_is_on_board(s); s += step) {
        t.between[i][square_to_64[s]] = ray;
        ray |= bit(s);
      }
      t.ray[dir][i] = ray;
      t.ray_edge[dir][i] = s;
    }
    for (const int* d = knight_increments; *d != 0; d++) t.knight[i] |= bit(from + *d);
    for (const int* d = king_increments; *d != 0; d++) t.king[i] |= bit(from + *d);
    for (int c = WHITE; c <= BLACK; c++) {
      int ahead = from + pawn_step[c];
      t.pawn_attack[c][i] = bit(ahead - 1) | bit(ahead + 1);
    }
    t.bishop[i] = t.ray[DIR_SOUTH_WEST][i] | t.ray[DIR_SOUTH_EAST][i] | t.ray[DIR_NORTH_WEST][i] |
                  t.ray[DIR_NORTH_EAST][i];
    t.rook[i] = t.ray[DIR_SOUTH][i] | t.ray[DIR_WEST][i] | t.ray[DIR_EAST][i] | t.ray[DIR_NORTH][i];
    t.rank_line[i] = t.ray[DIR_WEST][i] | t.ray[DIR_EAST][i];
    t.diagonal_line[i] = t.ray[DIR_SOUTH_WEST][i] | t.ray[DIR_NORTH_EAST][i];
    t.anti_diagonal_line[i] = t.ray[DIR_SOUTH_EAST][i] | t.ray[DIR_NORTH_WEST][i];
  }

  // Index bit j stands for square j + 1 of the line (files b to g, or ranks
  // 2 to 7 of the a-file); the end squares never block anything beyond them.
  for (int at = 0; at < 8; at++) {
    for (int index = 0; index < 64; index++) {
      int reach = line_walk(at, index << 1);
      t.line_reach[at][index] = (uint64_t)reach * 0x0101010101010101ull;
      uint64_t file = 0;
      for (int r = 0; r < 8; r++) {
        if ((reach >> r) & 1) file |= 1ull << (8 * r);
      }
      t.file_a_reach[at][index] = file;
    }
  }
  return t;
}();

}  // namespace

constexpr std::array<uint64_t, 256> square_bit_table = occupancy_tables.square_bit;
constexpr std::array<square_sets_t, 8> ray_mask = occupancy_tables.ray;
constexpr std::array<std::array<int, 64>, 8> ray_edge = occupancy_tables.ray_edge;
constexpr std::array<square_sets_t, 64> between_mask = occupancy_tables.between;
constexpr square_sets_t knight_mask = occupancy_tables.knight;
constexpr square_sets_t king_mask = occupancy_tables.king;
constexpr std::array<square_sets_t, 2> pawn_attack_mask = occupancy_tables.pawn_attack;
constexpr square_sets_t bishop_mask = occupancy_tables.bishop;
constexpr square_sets_t rook_mask = occupancy_tables.rook;
constexpr std::array<int, 35> step_direction = occupancy_tables.step_direction;
constexpr square_sets_t rank_line = occupancy_tables.rank_line;
constexpr square_sets_t diagonal_line = occupancy_tables.diagonal_line;
constexpr square_sets_t anti_diagonal_line = occupancy_tables.anti_diagonal_line;
constexpr std::array<std::array<uint64_t, 64>, 8> line_reach = occupancy_tables.line_reach;
constexpr std::array<std::array<uint64_t, 64>, 8> file_a_reach = occupancy_tables.file_a_reach;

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
  // Every caller of the extracted paths also counts by the instruction.
  if (extraction_filled.load() || !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt"))
    return;
  // The first two generations of one x86-64 line run extraction in
  // microcode, at tens to hundreds of cycles: the lines are faster there.
  if (__builtin_cpu_is("znver1") || __builtin_cpu_is("znver2")) return;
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
