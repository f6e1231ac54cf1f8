// The 64-square sets the board keeps beside its 16 x 16 squares, and the
// ray, line and leaper tables that read them. Bit i stands for the square
// square_from_64[i], so a1 is bit 0 and h8 bit 63.
#pragma once

#include <array>
#include <cstdint>

#include "position/square.h"

// x86-64 builds can find slider reaches by bit extraction (BMI2), chosen at
// run time; the other builds answer them by multiplication.
#if defined(__x86_64__)
#define ZORVEK_EXTRACTION 1
#endif

// Ray directions in queen_increments order: the first four lower the
// 64-index, the last four raise it.
constexpr int DIR_SOUTH_WEST = 0;
constexpr int DIR_SOUTH = 1;
constexpr int DIR_SOUTH_EAST = 2;
constexpr int DIR_WEST = 3;
constexpr int DIR_EAST = 4;
constexpr int DIR_NORTH_WEST = 5;
constexpr int DIR_NORTH = 6;
constexpr int DIR_NORTH_EAST = 7;

// One set per 64-index.
using square_sets_t = std::array<uint64_t, 64>;

// 0 for the frame squares, so a frame square is in no set.
extern const std::array<uint64_t, 256> square_bit_table;
// The squares beyond a 64-index along a direction, up to the edge.
extern const std::array<square_sets_t, 8> ray_mask;
// The first frame square beyond the last board square of a ray.
extern const std::array<std::array<int, 64>, 8> ray_edge;
// The squares strictly between two squares of one line; 0 for squares on
// no common line (and for neighbours).
extern const std::array<square_sets_t, 64> between_mask;
extern const square_sets_t knight_mask;
extern const square_sets_t king_mask;
// The squares a pawn of the colour on a 64-index attacks.
extern const std::array<square_sets_t, 2> pawn_attack_mask;
// The squares a bishop and a rook on a 64-index reach on an empty board.
extern const square_sets_t bishop_mask;
extern const square_sets_t rook_mask;
// Direction of a ray step (index step + 17), -1 for any other step.
extern const std::array<int, 35> step_direction;

inline uint64_t square_bit(int s) { return square_bit_table[s]; }
inline int set_first(uint64_t x) { return __builtin_ctzll(x); }
inline int set_last(uint64_t x) { return 63 - __builtin_clzll(x); }
inline int direction_of_step(int step) { return step_direction[step + 17]; }

// Counted by halves of the word where the build may not assume a
// population-count instruction: a library call costs more than this.
inline int set_count(uint64_t x) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
  return __builtin_popcountll(x);
#else
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (int)((x * 0x0101010101010101ull) >> 56);
#endif
}

// set_count, or the population-count instruction where the caller is
// compiled for it.
template <bool kInstruction>
[[gnu::always_inline]] inline int set_count_by(uint64_t x) {
  if constexpr (kInstruction) return __builtin_popcountll(x);
  return set_count(x);
}

constexpr uint64_t FILE_A_SET = 0x0101010101010101ull;
constexpr uint64_t FILE_H_SET = FILE_A_SET << 7;
constexpr uint64_t RANK_1_SET = 0xFFull;
constexpr uint64_t RANK_8_SET = RANK_1_SET << 56;

// The 64-index of the nearest square of a non-empty set along a ray.
inline int ray_nearest(uint64_t hits, int dir) { return dir >= DIR_EAST ? set_first(hits) : set_last(hits); }

// Whole lines at once: a rank or diagonal holds one square per file, so a
// multiplication by the b-file gathers its men onto the top rank, files b
// to g in the index's six bits; a file's inner squares are gathered the
// same way by a diagonal. The tables give the reach for each gathering.
constexpr uint64_t FILE_A_INNER = 0x0001010101010100ull;
constexpr uint64_t GATHER_FILE_B = 0x0202020202020202ull;
constexpr uint64_t GATHER_FILE_A = 0x0004081020408000ull;
// The rank, diagonal and anti-diagonal through a square, the square left out.
extern const square_sets_t rank_line;
extern const square_sets_t diagonal_line;
extern const square_sets_t anti_diagonal_line;
// [file][gathered men]: a rank's reach, copied onto every rank.
extern const std::array<std::array<uint64_t, 64>, 8> line_reach;
// [rank][gathered men]: the reach along the a-file.
extern const std::array<std::array<uint64_t, 64>, 8> file_a_reach;

inline uint64_t line_attacks(uint64_t occupied, uint64_t line, int from) {
  return line_reach[from & 7][((occupied & line) * GATHER_FILE_B) >> 58] & line;
}

inline uint64_t file_attacks(uint64_t occupied, int from) {
  int file = from & 7;
  return file_a_reach[from >> 3][(((occupied >> file) & FILE_A_INNER) * GATHER_FILE_A) >> 58] << file;
}

inline uint64_t bishop_attacks_lines(uint64_t occupied, int from) {
  return line_attacks(occupied, diagonal_line[from], from) |
         line_attacks(occupied, anti_diagonal_line[from], from);
}

inline uint64_t rook_attacks_lines(uint64_t occupied, int from) {
  return line_attacks(occupied, rank_line[from], from) | file_attacks(occupied, from);
}

// Slider reaches by multiplication: the men on a square's inner rays (the
// rays less their edge squares) times the square's multiplier give, in the
// top bits, an index into the square's run of reaches, and two sets of men
// share an index only when their reaches agree. One multiplication and one
// read where the lines take two of each: the builds without extraction
// (WebAssembly, ARM) answer by them, the bench about 5 % faster as wasm.
// 107648 reaches, 841 KiB, filled before main there; other builds fill
// them only when asked (the tests).
struct multiply_square_t {
  uint64_t inner;
  uint64_t multiplier;
  const uint64_t* reach;
  int shift;
};
extern multiply_square_t multiply_bishop[64];
extern multiply_square_t multiply_rook[64];
void occupancy_multiply_init();

inline uint64_t multiply_attacks(const multiply_square_t& s, uint64_t occupied) {
  return s.reach[((occupied & s.inner) * s.multiplier) >> s.shift];
}

inline uint64_t bishop_attacks(uint64_t occupied, int from) {
#if defined(ZORVEK_EXTRACTION)
  return bishop_attacks_lines(occupied, from);
#else
  return multiply_attacks(multiply_bishop[from], occupied);
#endif
}

inline uint64_t rook_attacks(uint64_t occupied, int from) {
#if defined(ZORVEK_EXTRACTION)
  return rook_attacks_lines(occupied, from);
#else
  return multiply_attacks(multiply_rook[from], occupied);
#endif
}

// Slider reaches by bit extraction, for x86-64 processors with BMI2: the
// men on a square's inner rays, extracted, index the square's run of the
// table, which keeps each reach as its bits on the square's whole rays
// (at most 14) to be deposited back. A caller compiled for "bmi2" uses them
// once occupancy_extraction_ready() says the tables are filled; the reaches
// are the same sets as bishop_attacks' and rook_attacks'.
#if defined(ZORVEK_EXTRACTION)
struct extraction_square_t {
  uint64_t inner;
  uint64_t rays;
  const uint16_t* reach;
};
extern extraction_square_t extraction_bishop[64];
extern extraction_square_t extraction_rook[64];

// Fills the tables when the processor has BMI2 and a population count and
// runs extraction at speed (not in microcode): once, at the first evaluation state's allocation
// (eval_state_alloc), so start-up does not wait.
void occupancy_extraction_init();
bool occupancy_extraction_ready();

__attribute__((target("bmi2"))) inline uint64_t extraction_attacks(const extraction_square_t& s,
                                                                   uint64_t occupied) {
  return __builtin_ia32_pdep_di(s.reach[__builtin_ia32_pext_di(occupied, s.inner)], s.rays);
}
__attribute__((target("bmi2"))) inline uint64_t bishop_attacks_extracted(uint64_t occupied, int from) {
  return extraction_attacks(extraction_bishop[from], occupied);
}
__attribute__((target("bmi2"))) inline uint64_t rook_attacks_extracted(uint64_t occupied, int from) {
  return extraction_attacks(extraction_rook[from], occupied);
}
#endif

// The slider reaches by extraction where kExtracted says so (the caller is
// compiled for BMI2 and has seen the tables filled): the same sets.
template <bool kExtracted>
[[gnu::always_inline]] inline uint64_t bishop_attacks_by(uint64_t occupied, int from) {
#if defined(ZORVEK_EXTRACTION)
  if constexpr (kExtracted) return bishop_attacks_extracted(occupied, from);
#endif
  return bishop_attacks(occupied, from);
}

template <bool kExtracted>
[[gnu::always_inline]] inline uint64_t rook_attacks_by(uint64_t occupied, int from) {
#if defined(ZORVEK_EXTRACTION)
  if constexpr (kExtracted) return rook_attacks_extracted(occupied, from);
#endif
  return rook_attacks(occupied, from);
}

// The squares a piece other than a pawn on a 64-index attacks, the slider
// reaches by extraction where kExtracted says so.
template <bool kExtracted>
[[gnu::always_inline]] inline uint64_t piece_attacks_by(int piece, int from, uint64_t occupied) {
  switch (piece & ~3) {
    case KNIGHT_FLAG:
      return knight_mask[from];
    case BISHOP_FLAG:
      return bishop_attacks_by<kExtracted>(occupied, from);
    case ROOK_FLAG:
      return rook_attacks_by<kExtracted>(occupied, from);
    case QUEEN_FLAGS:
      return bishop_attacks_by<kExtracted>(occupied, from) | rook_attacks_by<kExtracted>(occupied, from);
    default:
      return king_mask[from];
  }
}

// The first occupied square (16 x 16) from a square along a direction, or
// the frame square past the edge when the ray holds none.
inline int ray_blocker(uint64_t occupied, int from, int dir) {
  int f = square_to_64[from];
  uint64_t hits = ray_mask[dir][f] & occupied;
  return hits != 0 ? square_from_64[ray_nearest(hits, dir)] : ray_edge[dir][f];
}
