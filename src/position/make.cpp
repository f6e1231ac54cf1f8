#include "position/make.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "position/board_check.h"
#include "position/key.h"
#include "position/move.h"
#include "position/occupancy.h"
#include "position/pst_table.h"

namespace {

// A move keeps the rights that do not depend on the squares it touches.
constexpr std::array<int, 256> castle_mask = [] {
  std::array<int, 256> mask{};
  for (int& m : mask) m = CASTLE_ALL;
  // The masks of both squares of a move apply, so a rook taken at home loses its right just as one
  // that leaves does. A rook going h1xh8 clears White's and Black's king-side rights together.
  mask[A1] = CASTLE_ALL & ~CASTLE_WHITE_QUEEN;
  mask[E1] = CASTLE_ALL & ~CASTLE_WHITE;
  mask[H1] = CASTLE_ALL & ~CASTLE_WHITE_KING;
  mask[A8] = CASTLE_ALL & ~CASTLE_BLACK_QUEEN;
  mask[E8] = CASTLE_ALL & ~CASTLE_BLACK;
  mask[H8] = CASTLE_ALL & ~CASTLE_BLACK_KING;
  return mask;
}();

// The rook's part of a castling, by the king's target square; from is 0 on
// every other square.
struct castle_rook_t {
  int from;
  int to;
};

constexpr std::array<castle_rook_t, 256> castle_rook = [] {
  std::array<castle_rook_t, 256> table{};
  table[G1] = {H1, F1};
  table[C1] = {A1, D1};
  table[G8] = {H8, F8};
  table[C8] = {A8, D8};
  return table;
}();

// The record's state block is a byte copy of the board's.
constexpr size_t STATE_OFFSET = offsetof(board_t, side_to_move);
constexpr size_t STATE_BYTES = offsetof(board_t, material_hash_key) + sizeof(uint64_t) - STATE_OFFSET;
static_assert(offsetof(undo_record_t, side_to_move) == 0);
static_assert(offsetof(undo_record_t, material_hash_key) + sizeof(uint64_t) == STATE_BYTES);
static_assert(offsetof(board_t, castling) - STATE_OFFSET == offsetof(undo_record_t, castling));
static_assert(offsetof(board_t, en_passant) - STATE_OFFSET == offsetof(undo_record_t, en_passant));
static_assert(offsetof(board_t, halfmove_clock) - STATE_OFFSET == offsetof(undo_record_t, halfmove_clock));
static_assert(offsetof(board_t, psq_opening) - STATE_OFFSET == offsetof(undo_record_t, psq_opening));
static_assert(offsetof(board_t, psq_endgame) - STATE_OFFSET == offsetof(undo_record_t, psq_endgame));
static_assert(offsetof(board_t, hash_key) - STATE_OFFSET == offsetof(undo_record_t, hash_key));
static_assert(offsetof(board_t, pawn_hash_key) - STATE_OFFSET == offsetof(undo_record_t, pawn_hash_key));

inline void save_state(const board_t* board, undo_record_t* u) {
  memcpy(u, reinterpret_cast<const char*>(board) + STATE_OFFSET, STATE_BYTES);
}

// Ranks count from the pawn's own side, so a white pawn on e2 and a black one on e7 set the same
// bit, each in its own colour's file entry.
inline int pawn_bit(int s, int c) { return 1 << (square_relative_rank(s, c) - RANK_1); }

// The sums and the pawn key; the position key is board_move_key's.
inline void board_add_terms(board_t* board, int s, int p, int index12, int sign) {
  const int16_t* entry = pst[index12][square_to_64[s]];
  board->psq_opening += sign * entry[PST_OPENING];
  board->psq_endgame += sign * entry[PST_ENDGAME];
  // XOR undoes itself, so one line serves adding and removing, whatever the sign.
  if (piece_is_pawn(p)) board->pawn_hash_key ^= key_piece_square(p, s);
}

// The en-passant square a double step leaves, 0 when no enemy pawn stands
// beside its target to take it.
inline int double_step_en_passant(const board_t* board, int from, int to, int w) {
  int opponent_pawn = pawn_of_colour[w ^ 1];
  // The position key includes the en-passant file whenever a square is set. Setting it with no
  // pawn beside the target would make this position differ from the same one met later, and
  // board_draw_by_rule would miss the repetition.
  if (board->squares[to - 1] == opponent_pawn || board->squares[to + 1] == opponent_pawn)
    return (from + to) / 2;
  return 0;
}

inline bool is_double_step(int p, int from, int to) {
  return piece_is_pawn(p) && (to - from == 32 || to - from == -32);
}

// The history only has to reach back 100 plies; when it is full, the most
// recent keys move to the front so a game of any length fits.
void board_compact_history(board_t* board) {
  int from = board->history_size - HISTORY_KEEP;
  // Copying upwards from higher slots to lower ones overwrites no key still to be moved. The
  // newest key stays last, so looking back a given distance from the end finds the same key as
  // before.
  for (int i = 0; i < HISTORY_KEEP; i++) board->history[i] = board->history[from + i];
  board->history_size = HISTORY_KEEP;
}

// The list, set and count side of a removal, the square itself left alone;
// n is the man's index in its list.
template <bool update>
inline void unlist_piece(board_t* board, int s, int p, int n) {
  int c = piece_colour(p);
  bool pawn = piece_is_pawn(p);
  int* list = pawn ? board->pawn_list[c] : board->piece_list[c];
  int count = --(pawn ? board->pawn_count : board->piece_count)[c];
  for (int i = n; i < count; i++) {
    list[i] = list[i + 1];
    board->list_index[list[i]] = i;
  }
  list[count] = 0;
  if (pawn) board->pawn_file_bits[c][square_file(s)] ^= pawn_bit(s, c);
  int index12 = piece_to_12[p];
  uint64_t bit = square_bit(s);
  board->occupied ^= bit;
  board->colour_set[c] ^= bit;
  board->kind_set[index12] ^= bit;
  board->total_count--;
  int remaining = --board->kind_count[index12];
  if constexpr (update) {
    board_add_terms(board, s, p, index12, -1);
    board->material_hash_key ^= key_material_term(index12, remaining);
  }
}

template <bool update>
inline void remove_piece(board_t* board, int s, int p) {
  int n = board->list_index[s];
  board->squares[s] = EMPTY;
  board->list_index[s] = -1;
  unlist_piece<update>(board, s, p, n);
}

// A capture's victim goes after the mover has landed, as the make's last
// call: nothing of the make has to live across it.
[[gnu::noinline]] void take_victim(board_t* board, int s, int p, int n) {
  unlist_piece<true>(board, s, p, n);
}

// Later men move up to open slot n, so a man put back at its recorded slot restores the old order.
// n runs from 0 to the count, and the list needs room for the closing 0: s into slot 1 of a, b
// gives a, s, b, 0.
template <bool update>
inline void put_piece(board_t* board, int s, int p, int n) {
  int c = piece_colour(p);
  board->squares[s] = p;
  bool pawn = piece_is_pawn(p);
  int* list = pawn ? board->pawn_list[c] : board->piece_list[c];
  int count = (pawn ? board->pawn_count : board->piece_count)[c]++;
  for (int i = count; i > n; i--) {
    list[i] = list[i - 1];
    board->list_index[list[i]] = i;
  }
  list[n] = s;
  list[count + 1] = 0;
  board->list_index[s] = n;
  if (pawn) board->pawn_file_bits[c][square_file(s)] ^= pawn_bit(s, c);
  int index12 = piece_to_12[p];
  uint64_t bit = square_bit(s);
  board->occupied ^= bit;
  board->colour_set[c] ^= bit;
  board->kind_set[index12] ^= bit;
  board->total_count++;
  int before = board->kind_count[index12]++;
  if constexpr (update) {
    board_add_terms(board, s, p, index12, 1);
    board->material_hash_key ^= key_material_term(index12, before);
  }
}

// The man keeps its list slot, so shifting it back restores the list exactly. The target must
// already be empty: the XOR would clear the bit of an occupied square instead of setting it.
template <bool update>
[[gnu::always_inline]] inline void shift_piece(board_t* board, int from, int to, int p) {
  int c = piece_colour(p);
  int n = board->list_index[from];
  board->squares[from] = EMPTY;
  board->list_index[from] = -1;
  board->squares[to] = p;
  board->list_index[to] = n;
  int index12 = piece_to_12[p];
  uint64_t bits = square_bit(from) | square_bit(to);
  board->occupied ^= bits;
  board->colour_set[c] ^= bits;
  board->kind_set[index12] ^= bits;
  if (piece_is_pawn(p)) {
    board->pawn_list[c][n] = to;
    board->pawn_file_bits[c][square_file(from)] ^= pawn_bit(from, c);
    board->pawn_file_bits[c][square_file(to)] ^= pawn_bit(to, c);
  } else {
    board->piece_list[c][n] = to;
  }
  if constexpr (update) {
    board_add_terms(board, from, p, index12, -1);
    board_add_terms(board, to, p, index12, 1);
  }
}

// Castling is rare: out of line, the rook's move does not weigh on the
// registers of every other make. kKeyed: the rook's keys still go in.
template <bool kKeyed>
[[gnu::noinline]] void make_castle_rook(board_t* board, int king_to, int colour) {
  const castle_rook_t& r = castle_rook[king_to];
  if (r.from == 0) return;
  int rook = ROOK_FLAG | colour_flag(colour);
  shift_piece<true>(board, r.from, r.to, rook);
  if constexpr (kKeyed) board->hash_key ^= key_piece_square(rook, r.from) ^ key_piece_square(rook, r.to);
}

inline void restore_state(board_t* board, const undo_record_t* u) {
  memcpy(reinterpret_cast<char*>(board) + STATE_OFFSET, u, STATE_BYTES);
  board->history_size--;
}

// Out of line for the same reason as make_castle_rook; the rook goes back
// first, then the king.
[[gnu::noinline]] void unmake_castle(board_t* board, int from, int to, const undo_record_t* u) {
  const castle_rook_t& r = castle_rook[to];
  if (r.from != 0) shift_piece<false>(board, r.to, r.from, ROOK_FLAG | colour_flag(u->side_to_move));
  // The king's code is read from its target before the shift empties that square.
  shift_piece<false>(board, to, from, board->squares[to]);
  restore_state(board, u);
}

}  // namespace

// With update, the position key changes too; the inner template leaves it out because make_move
// takes its whole key from move_key. Without update, the lists, sets and counts still change,
// while sums and keys stay as they were.
void board_remove_piece(board_t* board, int s, int p, bool update) {
  if (update) {
    remove_piece<true>(board, s, p);
    board->hash_key ^= key_piece_square(p, s);
  } else {
    remove_piece<false>(board, s, p);
  }
}

void board_put_piece(board_t* board, int s, int p, int n, bool update) {
  if (update) {
    put_piece<true>(board, s, p, n);
    board->hash_key ^= key_piece_square(p, s);
  } else {
    put_piece<false>(board, s, p, n);
  }
}

void board_shift_piece(board_t* board, int from, int to, int p, bool update) {
  if (update) {
    shift_piece<true>(board, from, to, p);
    board->hash_key ^= key_piece_square(p, from) ^ key_piece_square(p, to);
  } else {
    shift_piece<false>(board, from, to, p);
  }
}

namespace {

// What a move takes and leaves, read once for both the key and the make.
struct move_facts_t {
  int from;
  int to;
  int piece;
  int capture_square;
  int victim;
  int rights;
  int en_passant;
};

[[gnu::always_inline]] inline move_facts_t move_facts(const board_t* board, int m) {
  move_facts_t f;
  f.from = move_from(m);
  f.to = move_to(m);
  f.piece = board->squares[f.from];
  f.capture_square = move_is_en_passant(m) ? (f.to ^ 16) : f.to;
  f.victim = board->squares[f.capture_square];
  f.rights = board->castling & castle_mask[f.from] & castle_mask[f.to];
  f.en_passant = is_double_step(f.piece, f.from, f.to)
                     ? double_step_en_passant(board, f.from, f.to, board->side_to_move)
                     : 0;
  return f;
}

[[gnu::always_inline]] inline uint64_t move_key(const board_t* board, int m, const move_facts_t& f) {
  uint64_t k = board->hash_key ^ key_random[KEY_TURN] ^ key_castling_table[board->castling ^ f.rights];
  if (board->en_passant != 0) k ^= key_en_passant(board->en_passant);
  if (f.en_passant != 0) k ^= key_en_passant(f.to);
  if (f.victim != EMPTY) k ^= key_piece_square(f.victim, f.capture_square);
  k ^= key_piece_square(f.piece, f.from) ^
       key_piece_square(move_is_promotion(m) ? move_promote_piece(m) : f.piece, f.to);
  if (move_is_castle(m)) {
    const castle_rook_t& r = castle_rook[f.to];
    if (r.from != 0) {
      int rook = board->squares[r.from];
      k ^= key_piece_square(rook, r.from) ^ key_piece_square(rook, r.to);
    }
  }
  return k;
}

// Promotions are rare too, and out of line for the same reason as castling;
// a capturing one takes its victim first.
[[gnu::noinline]] void make_promotion(board_t* board, int m, undo_record_t* u, int victim) {
  int w = u->side_to_move;
  int from = move_from(m);
  int to = move_to(m);
  if (victim != EMPTY) {
    u->captured = true;
    u->capture_square = to;
    u->capture_piece = victim;
    u->capture_pos = board->list_index[to];
    remove_piece<true>(board, to, victim);
    board->halfmove_clock = 0;
  }
  u->pawn_pos = board->list_index[from];
  remove_piece<true>(board, from, pawn_of_colour[w]);
  int q = move_promote_piece(m);
  // The new piece goes behind every piece of its own type or stronger,
  // keeping the list in descending type.
  int n = board->piece_count[w];
  while (n > 0 && board->squares[board->piece_list[w][n - 1]] < q) n--;
  put_piece<true>(board, to, q, n);
}

[[gnu::noinline]] void unmake_promotion(board_t* board, int m, const undo_record_t* u) {
  int to = move_to(m);
  remove_piece<false>(board, to, board->squares[to]);
  put_piece<false>(board, move_from(m), pawn_of_colour[u->side_to_move], u->pawn_pos);
}

// kKeyGiven: the caller computed the key already (board_move_key). Otherwise
// the key is gathered in a register alongside the board work, so the two
// share their table indices and no fact has to outlive the save. The mover
// lands before the victim leaves, so the common paths end in at most one call.
template <bool kKeyGiven>
[[gnu::always_inline]] inline void make_move(board_t* board, int m, undo_record_t* u, uint64_t key) {
  if (board->history_size >= HISTORY_SIZE) board_compact_history(board);

  const move_facts_t f = move_facts(board, m);
  int w = board->side_to_move;
  int from = f.from;
  int to = f.to;
  int p = f.piece;

  if constexpr (!kKeyGiven) {
    key = board->hash_key ^ key_random[KEY_TURN] ^ key_castling_table[board->castling ^ f.rights];
    if (board->en_passant != 0) key ^= key_en_passant(board->en_passant);
    if (f.en_passant != 0) key ^= key_en_passant(to);
  }

  save_state(board, u);
  u->captured = false;
  board->history[board->history_size++] = board->hash_key;

  board->side_to_move = w ^ 1;
  board->castling = f.rights;
  board->en_passant = f.en_passant;
  board->halfmove_clock = piece_is_pawn(p) ? 0 : board->halfmove_clock + 1;

  if (move_is_promotion(m)) {
    if constexpr (!kKeyGiven) {
      if (f.victim != EMPTY) key ^= key_piece_square(f.victim, to);
      key ^= key_piece_square(p, from) ^ key_piece_square(move_promote_piece(m), to);
    }
    board->hash_key = key;
    make_promotion(board, m, u, f.victim);
    return;
  }

  int capture_pos = 0;
  if (f.victim != EMPTY) {
    if constexpr (!kKeyGiven) key ^= key_piece_square(f.victim, f.capture_square);
    capture_pos = board->list_index[f.capture_square];
  }
  if constexpr (!kKeyGiven) key ^= key_piece_square(p, from) ^ key_piece_square(p, to);
  board->hash_key = key;
  shift_piece<true>(board, from, to, p);

  if (f.victim != EMPTY) {
    u->captured = true;
    u->capture_square = f.capture_square;
    u->capture_piece = f.victim;
    u->capture_pos = capture_pos;
    board->halfmove_clock = 0;
    if (move_is_en_passant(m)) {
      board->squares[f.capture_square] = EMPTY;
      board->list_index[f.capture_square] = -1;
    }
    take_victim(board, f.capture_square, f.victim, capture_pos);
    return;
  }

  if (move_is_castle(m)) make_castle_rook<!kKeyGiven>(board, to, w);
}

// A build with ZORVEK_BOARD_CHECK recomputes every derived field after each
// make and unmake and stops at the first wrong one.
inline void check_after(const board_t* board, int m, const char* what) {
#ifdef ZORVEK_BOARD_CHECK
  board_check_after(board, m, what);
#else
  (void)board, (void)m, (void)what;
#endif
}

[[gnu::always_inline]] inline void unmake_move(board_t* board, int m, const undo_record_t* u) {
  int from = move_from(m);
  int to = move_to(m);
  if (move_is_castle(m)) {
    unmake_castle(board, from, to, u);
    return;
  }
  if (move_is_promotion(m))
    unmake_promotion(board, m, u);
  else
    shift_piece<false>(board, to, from, board->squares[to]);

  // The captured man returns after the mover has left, because both may have stood on the target
  // square.
  if (u->captured) put_piece<false>(board, u->capture_square, u->capture_piece, u->capture_pos);
  restore_state(board, u);
}

}  // namespace

uint64_t board_move_key(const board_t* board, int m) { return move_key(board, m, move_facts(board, m)); }

void board_make_move(board_t* board, int m, undo_record_t* u) {
  make_move<false>(board, m, u, 0);
  check_after(board, m, "make");
}

void board_make_move(board_t* board, int m, undo_record_t* u, uint64_t key) {
  make_move<true>(board, m, u, key);
  check_after(board, m, "make");
}

void board_unmake_move(board_t* board, int m, const undo_record_t* u) {
  unmake_move(board, m, u);
  check_after(board, m, "unmake");
}
