/*
 * Works out a scale factor for each colour from the material entry and from where the pieces
 * stand. eval_scale_factors starts from the material's factors, applies the placement tests that
 * the side flags switch on, then looks up a recogniser by material kind. The recognisers do not
 * read the board: draw_square_list first rewrites it as a short list seen from the pawn's side,
 * with that side's squares first, its pawn moving up the board and its first pawn on files a to d.
 * Each recogniser therefore depends on a fixed list order and handles one orientation only.
 */
#include "eval/scale.h"

#include <array>

#include "position/attack.h"

namespace {

inline int scale_promotion_square(int s) { return square_make(square_file(s), RANK_8); }

// True when no bishop of the colour stands on a square of the given colour.
bool scale_no_bishop_on(const board_t* board, int c, int square_col) {
  int bishop = c == WHITE ? WHITE_BISHOP : BLACK_BISHOP;
  // Entry 0 is the king, so the scan starts at 1. A side with no bishop at all also gives true.
  for (const int* p = &board->piece_list[c][1]; *p != 0; p++) {
    if (board->squares[*p] == bishop && square_colour(*p) == square_col) return false;
  }
  return true;
}

// A bishop on `from` controls `target` along a diagonal unless the defending
// king `blocker` stands first on the way; nothing else on the way counts.
bool scale_bishop_reaches(int from, int target, int blocker) {
  // A bishop already standing on the target blocks the pawn there, so it counts as control.
  if (from == target) return true;
  int step = attack_delta_line_step(target - from);
  if (step == 0 || attack_step_mask(step) != BISHOP_FLAG) return false;
  // The target itself is not compared with the blocker, so a king standing on it does not break
  // the control.
  for (int s = from + step; s != target; s += step) {
    if (s == blocker) return false;
  }
  return true;
}

// Does the bishop stop the pawn anywhere on its path, promotion square included?
bool scale_bishop_stops_path(int pawn, int bishop, int king) {
  int promo = scale_promotion_square(pawn);
  // The pawn's own square is left out. From c5 the squares tried are c6, c7 and c8; from c7 only
  // c8.
  for (int s = pawn + 16; s <= promo; s += 16) {
    if (scale_bishop_reaches(bishop, s, king)) return true;
  }
  return false;
}

inline bool scale_is_knight_jump(int delta) {
  // With 16 squares to a rank, two files and one rank make 16 - 2 = 14 or 16 + 2 = 18; one file
  // and two ranks make 31 or 33.
  return delta == 14 || delta == -14 || delta == 18 || delta == -18 || delta == 31 || delta == -31 ||
         delta == 33 || delta == -33;
}

}  // namespace

// Lists the given colour's pieces, king first, then its pawns, then the other colour's in the same
// order. One slot is kept for the closing 0, and squares beyond the room are dropped.
int draw_square_list(int list[DRAW_LIST_SIZE], const board_t* board, int colour) {
  int n = 0;
  for (int k = 0; k < 2; k++) {
    int c = colour ^ k;
    for (const int* p = board->piece_list[c]; *p != 0 && n < DRAW_LIST_SIZE - 1; p++) {
      list[n++] = *p;
    }
    for (const int* p = board->pawn_list[c]; *p != 0 && n < DRAW_LIST_SIZE - 1; p++) {
      list[n++] = *p;
    }
  }
  list[n] = 0;

  int first_pawn = board->pawn_list[colour][0];
  // Without a pawn of the given colour the files stay as they are.
  bool mirror_file = first_pawn != 0 && square_file(first_pawn) >= FILE_A + 4;
  for (int i = 0; i < n; i++) {
    // All squares are mirrored alike, so distances, lines and whether two squares share a colour
    // survive. A black pawn on g2 becomes b7, and every other square moves with it.
    if (mirror_file) list[i] = square_mirror_file(list[i]);
    if (colour == BLACK) list[i] = square_mirror_rank(list[i]);
  }
  return n;
}

// List order: pawn's king, pawn, queen's king, queen. Only pawns on a7 and c7 are recognised; the
// ending is drawish when the queen's king is more than t from the promotion square.
bool drawish_kqkp(const int list[], bool queen_side_to_move) {
  int pk = list[0];
  int pawn = list[1];
  int qk = list[2];
  int queen = list[3];
  int t;

  if (pawn == A7) {
    bool like_a8 = false;
    if (pk == B7 || pk == B8) {
      // The side to move is worth one step. With the queen's king on e8, 4 from a8, it is drawish
      // if the pawn's side moves (4 > 3) but not if the queen's side does (4 > 4 fails).
      t = queen_side_to_move ? 4 : 3;
    } else if (pk == C7 || pk == C8) {
      if (queen == A8) return false;
      like_a8 = true;
    } else if (pk == A8) {
      like_a8 = true;
    } else {
      return false;
    }
    if (like_a8) {
      if (queen_side_to_move && square_file(queen) != FILE_A + 1) return false;
      t = 4;
    }
    return square_distance(qk, A8) > t;
  }

  if (pawn == C7) {
    // The far line runs from the king through c7 and beyond: a queen there
    // gives no check that gains a tempo.
    bool far_line = false;
    // King and pawn never share a square, so the step is not 0 and the walk leaves the board.
    int step = C7 - pk;
    for (int s = C7 + step; square_is_on_board(s); s += step) {
      if (s == queen) far_line = true;
    }
    if (pk == A7 || pk == A8) {
      if (queen == C8) return false;
      if (queen_side_to_move && square_file(queen) != FILE_A + 1) return false;
      t = 3;
    } else if (pk == B7 || pk == B8) {
      t = far_line ? (queen_side_to_move ? 4 : 3) : (queen_side_to_move ? 3 : 2);
    } else if (pk == D7 || pk == D8) {
      t = far_line ? (queen_side_to_move ? 5 : 4) : (queen_side_to_move ? 4 : 3);
    } else if (pk == C8) {
      t = queen_side_to_move ? 5 : 4;
    } else if (pk == E7 || pk == E8) {
      if (queen == C8) return false;
      if (queen_side_to_move && square_file(queen) != FILE_A + 3) return false;
      t = 4;
    } else {
      return false;
    }
    return square_distance(qk, C8) > t;
  }

  return false;
}

// List order: pawn's king, pawn, rook's king, rook. Compares the moves the pawn's side needs to
// promote with the distance of the rook's king from the promotion square.
bool drawish_krkp(const int list[], bool rook_side_to_move) {
  int pk = list[0];
  int pawn = list[1];
  int rk = list[2];
  int rook = list[3];
  bool pawn_side_to_move = !rook_side_to_move;
  int promo = scale_promotion_square(pawn);

  int d = square_distance(pawn, pk);
  if (d == 2) {
    int rank_gap = square_rank(pk) - square_rank(pawn);
    if (rank_gap < -1 || rank_gap > 1) return false;
    int middle = (square_file(pk) + square_file(pawn)) / 2;
    // A king two files from its pawn is accepted with the rook to move only if the rook stands on
    // the file between them.
    if (!pawn_side_to_move && square_file(rook) != middle) return false;
  } else if (d != 1) {
    return false;
  }

  // Example: pawn c6, king c7, rook c1 gives 2 + 1, plus 1 for the king in the pawn's way, so n =
  // 4. With the pawn's side to move n = 3, and a rook's king on g8, 4 from c8, makes it drawish.
  int n = square_distance(pawn, promo) + square_distance(pk, promo);
  if (pk == promo) n++;
  if (pk == pawn + 16) {
    if (square_file(pawn) == FILE_A) return false;
    n++;
  }
  if (square_file(rook) != square_file(pawn) && square_rank(rook) != RANK_8) n--;
  if (pawn_side_to_move) n--;
  return square_distance(rk, promo) > n;
}

bool drawish_kbkp(const int list[]) { return scale_bishop_stops_path(list[1], list[3], list[2]); }

bool drawish_knkp(const int list[]) {
  int pawn = list[1];
  int knight = list[3];
  // Against an a-pawn, control of a8 alone does not count, so the path ends at a7. A pawn already
  // on a7 leaves the loop empty and the answer false.
  int last = square_file(pawn) == FILE_A ? square_make(FILE_A, RANK_7) : scale_promotion_square(pawn);
  for (int s = pawn + 16; s <= last; s += 16) {
    if (knight == s || scale_is_knight_jump(s - knight)) return true;
  }
  return false;
}

// List order: king, knight, pawn, defending king. An h-pawn arrives here mirrored to the a-file.
bool drawish_knpk(const int list[]) { return list[2] == A7 && square_distance(list[3], A8) <= 1; }

bool drawish_krpkr(const int list[]) {
  int king = list[0];
  int rook = list[1];
  int pawn = list[2];
  int enemy_king = list[3];
  int enemy_rook = list[4];
  int promo = scale_promotion_square(pawn);

  // The pawn is on files a to d, so a greater file puts the defending rook on the wider side of
  // it.
  if (enemy_king == promo) return square_file(enemy_rook) > square_file(pawn);
  if (square_file(enemy_king) == square_file(pawn) && square_rank(enemy_king) > square_rank(pawn)) {
    return true;
  }
  if (rook == promo && square_rank(pawn) == RANK_7 && (enemy_king == G7 || enemy_king == H7) &&
      square_file(enemy_rook) == square_file(pawn)) {
    // With the defending rook on its 2nd rank, a king two squares from the pawn is still drawish
    // (2 > 1); with the rook on the 5th it is not (2 > 2 fails).
    int limit = square_rank(enemy_rook) <= RANK_3 ? 1 : 2;
    return square_distance(king, pawn) > limit;
  }
  return false;
}

bool drawish_kbpkb(const int list[]) {
  // The defending bishop can only hold the path as described if the bishops run on opposite
  // colours.
  if (square_colour(list[1]) == square_colour(list[4])) return false;
  return scale_bishop_stops_path(list[2], list[4], list[3]);
}

namespace {

// A recogniser of a small ending; the flag says whether the side without the
// pawn is to move.
using drawish_test_t = bool (*)(const int list[], bool defender_to_move);

// Each ending under its two material kinds: the pawn side of the first kind
// (the second is the same ending with the colours exchanged).
struct scale_ending_pair_t {
  int kind[2];
  int pawn_side;
  drawish_test_t drawish;
};

constexpr scale_ending_pair_t scale_endings[] = {
    {{MAT_KQKP, MAT_KPKQ}, BLACK, drawish_kqkp},
    {{MAT_KRKP, MAT_KPKR}, BLACK, drawish_krkp},
    {{MAT_KBKP, MAT_KPKB}, BLACK, [](const int list[], bool) { return drawish_kbkp(list); }},
    {{MAT_KNKP, MAT_KPKN}, BLACK, [](const int list[], bool) { return drawish_knkp(list); }},
    {{MAT_KNPK, MAT_KKNP}, WHITE, [](const int list[], bool) { return drawish_knpk(list); }},
    {{MAT_KRPKR, MAT_KRKRP}, WHITE, [](const int list[], bool) { return drawish_krpkr(list); }},
    {{MAT_KBPKB, MAT_KBKBP}, WHITE, [](const int list[], bool) { return drawish_kbpkb(list); }},
};

struct scale_ending_t {
  int pawn_side;
  // The pawn side of such a kind is just the zero default and must not be used.
  drawish_test_t drawish;  // null for every other kind
};

// MAT_KBKBP is the last kind.
constexpr int SCALE_KIND_COUNT = MAT_KBKBP + 1;

// The same table by material kind, so the evaluation looks one entry up.
constexpr std::array<scale_ending_t, SCALE_KIND_COUNT> scale_ending_by_kind = [] {
  std::array<scale_ending_t, SCALE_KIND_COUNT> t{};
  for (const scale_ending_pair_t& e : scale_endings) {
    t[e.kind[0]] = {e.pawn_side, e.drawish};
    // MAT_KQKP has Black as the pawn side, so its twin MAT_KPKQ gets White.
    t[e.kind[1]] = {e.pawn_side ^ 1, e.drawish};
  }
  return t;
}();

}  // namespace

void eval_scale_factors(const board_t* board, const material_entry_t* material, const pawn_entry_t* pawn,
                        int scale[2]) {
  scale[WHITE] = material->scale[WHITE];
  scale[BLACK] = material->scale[BLACK];

  // 1. Placement tests enabled by the material's side flags.
  for (int c = 0; c < 2; c++) {
    int flags = material->side_flags[c];
    if ((flags & (MAT_SIDE_WRONG_BISHOP | MAT_SIDE_LONE_PAWN | MAT_SIDE_KNIGHT_PAWN)) == 0) continue;
    int enemy_king = board_king_square(board, c ^ 1);
    int lone = pawn->lone_file_square[c];

    if ((flags & MAT_SIDE_WRONG_BISHOP) != 0 && lone != 0 &&
        (square_file(lone) == FILE_A || square_file(lone) == FILE_H)) {
      // The lone square is in the colour's own frame, while the enemy king and the bishops are on
      // real squares, so the promotion rank is flipped back for Black.
      int promo = square_make(square_file(lone), RANK_8 ^ rank_flip[c]);
      if (square_distance(promo, enemy_king) <= 1 && scale_no_bishop_on(board, c, square_colour(promo))) {
        scale[c] = 0;
      }
    }
    if ((flags & MAT_SIDE_LONE_PAWN) != 0 && lone != 0) {
      // Files are the same in both frames, but ranks are not: the king's rank is made relative to
      // match the lone square's.
      if (square_file(enemy_king) == square_file(lone) &&
          square_relative_rank(enemy_king, c) > square_rank(lone) &&
          scale_no_bishop_on(board, c, square_colour(enemy_king))) {
        scale[c] = 1;
      }
    }
    if ((flags & MAT_SIDE_KNIGHT_PAWN) != 0) {
      // The list is read without a test for an empty one, so this flag requires a side that has a
      // pawn.
      int p = board->pawn_list[c][0];
      int pawn_rank = square_relative_rank(p, c);
      if (square_file(enemy_king) == square_file(p) && square_relative_rank(enemy_king, c) > pawn_rank &&
          pawn_rank <= RANK_6) {
        scale[c] = 1;
      }
    }
  }

  // 2. Small endings recognised from the normalised squares.
  const scale_ending_t& ending = scale_ending_by_kind[material->kind];
  bool drawish = false;
  if (ending.drawish != nullptr) {
    int list[DRAW_LIST_SIZE];
    draw_square_list(list, board, ending.pawn_side);
    // The recognisers want to know whether the side without the pawn is to move.
    drawish = ending.drawish(list, board->side_to_move != ending.pawn_side);
  }

  if (drawish) {
    // A factor of 0 from the material stays 0; any other becomes 1, which never raises it.
    scale[WHITE] = material->scale[WHITE] == 0 ? 0 : 1;
    scale[BLACK] = material->scale[BLACK] == 0 ? 0 : 1;
    return;
  }
  // The placement tests may only lower what the material allows.
  for (int k = 0; k < 2; k++) {
    if (scale[k] > material->scale[k]) scale[k] = material->scale[k];
  }
}
