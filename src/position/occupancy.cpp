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

namespace {

const int bishop_dirs[4] = {DIR_SOUTH_WEST, DIR_SOUTH_EAST, DIR_NORTH_WEST, DIR_NORTH_EAST};
const int rook_dirs[4] = {DIR_SOUTH, DIR_WEST, DIR_EAST, DIR_NORTH};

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

// By 64-index, found by scripts/find_multipliers.py: each gives every set of
// men on the inner rays an index of its own or one shared with a set of the
// same reach, in as many bits as the inner rays have squares.
constexpr uint64_t bishop_multipliers[64] = {
    0x10102002004a1420ull, 0x8020040400584008ull, 0x10510800811201c8ull, 0x5204042080000088ull,
    0x2204106880000002ull, 0x1401042004000000ull, 0x0400880410042004ull, 0x0028208200a02020ull,
    0x1500241990010e00ull, 0x8001200182020a40ull, 0x40004101030b0000ull, 0x8002041042000100ull,
    0x4010011041020038ull, 0x0000010421044000ull, 0x1500210808020a00ull, 0x8000088400880520ull,
    0x0405004010040100ull, 0x1005823210040108ull, 0x2708008102040011ull, 0x4048200404009100ull,
    0x0018104101400024ull, 0x0003000601190101ull, 0x8004803108491000ull, 0x8014241200820800ull,
    0x0006e080100c3040ull, 0x0501044a11041800ull, 0x9020300008004045ull, 0x0894080000220040ull,
    0x1001010083104000ull, 0x5004030040900080ull, 0x000400422c012400ull, 0x0002128698404812ull,
    0x1010108404900440ull, 0x0928021182084100ull, 0x2006080409020024ull, 0x1010202020180080ull,
    0xa010008200202200ull, 0x2098015100019004ull, 0x0002041440810811ull, 0x802a02020000b098ull,
    0x0009015090004060ull, 0x4000821082081001ull, 0x0100210040420800ull, 0x0800004010488a00ull,
    0x2000081104004040ull, 0x4c8e029015000082ull, 0x0420340322224842ull, 0x1298260043400210ull,
    0x0000822802400008ull, 0x00008a0101600000ull, 0x3040003412080021ull, 0x3040290220884800ull,
    0x4a1500401041004aull, 0x8010200282020781ull, 0x0020203142209091ull, 0x0070300600902110ull,
    0x0040808800b62048ull, 0x0000810400c44420ull, 0x00080400440c0441ull, 0x8340080020840411ull,
    0x0000000104208200ull, 0x0000800810d00080ull, 0x0400530411080200ull, 0x4040702400932244ull,
};
constexpr uint64_t rook_multipliers[64] = {
    0x1080004008801020ull, 0x0840092002c03000ull, 0x1900200010400900ull, 0x0880100008000480ull,
    0x4200100420080200ull, 0x8100020100080400ull, 0x0200040110886200ull, 0x0200008040220411ull,
    0x0404800084400220ull, 0x0000401000402000ull, 0x0086001081220440ull, 0x0408800800100280ull,
    0x000a001201040820ull, 0x8848800200840080ull, 0x4001000100040200ull, 0x0442000102105084ull,
    0x9080010020804100ull, 0x0040404000201009ull, 0x0000808010002009ull, 0x2200090021d00100ull,
    0x0008008008040080ull, 0x0004004002010040ull, 0x0011040008015042ull, 0x00000a0001768104ull,
    0x0000800080204009ull, 0x2010004140002001ull, 0x9800200280100080ull, 0x1000100080080080ull,
    0x0442000a00049020ull, 0x2100040080020080ull, 0x0800120400900148ull, 0x0010040a00128541ull,
    0x2800804000800030ull, 0x1010002000400041ull, 0x4000200011004100ull, 0x0610008410800800ull,
    0x0400802402800800ull, 0xc100020080800400ull, 0x0002000802000401ull, 0x0182085882000401ull,
    0x0220204000808000ull, 0x2860100040024022ull, 0x0001002004110040ull, 0x99101042000a0020ull,
    0x0004080004008080ull, 0x0010040002008080ull, 0x2012004881020004ull, 0x8300842444820011ull,
    0x0088403882010200ull, 0x0820400080210100ull, 0x0110910040a00300ull, 0x0801100280080480ull,
    0x0242009008200600ull, 0x1002000489500200ull, 0x0040800200010080ull, 0x0091800041000080ull,
    0x0000209300488001ull, 0x04c1002414824001ull, 0x020020000b001041ull, 0x7000100004200901ull,
    0x8002002004100802ull, 0x30010002084c0007ull, 0x0888221800813004ull, 0x4000002840840112ull,
};

// In zero-filled static storage: no pages are taken where nothing fills it,
// and nothing frees it under a search still running at exit.
uint64_t multiply_table[5248 + 102400];

void multiply_fill(multiply_square_t* squares, const int* dirs, const uint64_t* multipliers,
                   uint64_t (*attacks)(uint64_t, int), uint64_t** next) {
  for (int i = 0; i < 64; i++) {
    multiply_square_t& s = squares[i];
    s.inner = inner_rays(i, dirs);
    s.multiplier = multipliers[i];
    s.shift = 64 - set_count(s.inner);
    s.reach = *next;
    uint64_t men = 0;
    do {
      (*next)[(men * s.multiplier) >> s.shift] = attacks(men, i);
      men = (men - s.inner) & s.inner;
    } while (men != 0);
    *next += 1ull << set_count(s.inner);
  }
}

bool multiply_fill_all() {
  uint64_t* next = multiply_table;
  multiply_fill(multiply_bishop, bishop_dirs, bishop_multipliers, bishop_attacks_lines, &next);
  multiply_fill(multiply_rook, rook_dirs, rook_multipliers, rook_attacks_lines, &next);
  return true;
}

}  // namespace

multiply_square_t multiply_bishop[64];
multiply_square_t multiply_rook[64];

void occupancy_multiply_init() { [[maybe_unused]] static const bool filled = multiply_fill_all(); }

#if !defined(ZORVEK_EXTRACTION)
namespace {
// Ahead of every other file's initialisers, since any of them may ask for
// a reach.
struct multiply_filler_t {
  multiply_filler_t() { occupancy_multiply_init(); }
};
__attribute__((init_priority(101))) multiply_filler_t multiply_filler;
}  // namespace
#endif

#if defined(ZORVEK_EXTRACTION)
extraction_square_t extraction_bishop[64];
extraction_square_t extraction_rook[64];

namespace {

// 5248 bishop and 102400 rook reaches: 210 KiB, filled only where used.
std::vector<uint16_t> extraction_table;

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
  extraction_fill(extraction_bishop, bishop_dirs, bishop_attacks_lines, &next);
  extraction_fill(extraction_rook, rook_dirs, rook_attacks_lines, &next);
  extraction_filled.store(true, std::memory_order_release);
}

bool occupancy_extraction_ready() { return extraction_filled.load(std::memory_order_acquire); }
#endif
