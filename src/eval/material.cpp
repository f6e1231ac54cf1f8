#include "eval/material.h"

#include <cstring>

namespace {

// Piece counts of one colour.
struct material_side_t {
  int pawns, knights, bishops, rooks, queens;
};

inline int material_pieces(const material_side_t& s) { return s.knights + s.bishops + s.rooks + s.queens; }
// Counts in minor pieces, so rook and knight weigh 3; material_major below counts in rooks, so its
// limit of 2 admits two rooks or one queen.
inline int material_side_weight(const material_side_t& s) {
  return s.knights + s.bishops + 2 * s.rooks + 4 * s.queens;
}
inline int material_major(const material_side_t& s) { return s.rooks + 2 * s.queens; }
inline bool material_only_two_knights(const material_side_t& s) {
  return s.knights == 2 && s.bishops == 0 && s.rooks == 0 && s.queens == 0;
}

// A colour's counts packed one nibble each (P, N, B, R, Q) so an ending is
// recognised by comparing two numbers.
constexpr int material_code(int p, int n, int b, int r, int q) {
  // Bishop and pawn give 1 + 256 = 257. Kings are left out, so a bare king is 0.
  return p | (n << 4) | (b << 8) | (r << 12) | (q << 16);
}
// A colour has at most 16 men, so no count overflows its nibble.
inline int material_code(const material_side_t& s) {
  return material_code(s.pawns, s.knights, s.bishops, s.rooks, s.queens);
}

constexpr int M_K = material_code(0, 0, 0, 0, 0);
constexpr int M_P = material_code(1, 0, 0, 0, 0);
constexpr int M_N = material_code(0, 1, 0, 0, 0);
constexpr int M_B = material_code(0, 0, 1, 0, 0);
constexpr int M_R = material_code(0, 0, 0, 1, 0);
constexpr int M_Q = material_code(0, 0, 0, 0, 1);
constexpr int M_BP = material_code(1, 0, 1, 0, 0);
constexpr int M_NP = material_code(1, 1, 0, 0, 0);
constexpr int M_RP = material_code(1, 0, 0, 1, 0);

struct material_kind_case_t {
  int white, black, kind;
};

// Matching is exact and by colour: an ending with unequal sides needs a row for each way round,
// and one extra pawn on either side makes it MAT_NONE.
constexpr material_kind_case_t material_kinds[] = {
    {M_K, M_K, MAT_KK},     {M_B, M_K, MAT_KBK},    {M_K, M_B, MAT_KKB},    {M_N, M_K, MAT_KNK},
    {M_K, M_N, MAT_KKN},    {M_P, M_K, MAT_KPK},    {M_K, M_P, MAT_KKP},    {M_Q, M_Q, MAT_KQKQ},
    {M_Q, M_P, MAT_KQKP},   {M_P, M_Q, MAT_KPKQ},   {M_R, M_R, MAT_KRKR},   {M_R, M_P, MAT_KRKP},
    {M_P, M_R, MAT_KPKR},   {M_B, M_B, MAT_KBKB},   {M_B, M_P, MAT_KBKP},   {M_P, M_B, MAT_KPKB},
    {M_BP, M_K, MAT_KBPK},  {M_K, M_BP, MAT_KKBP},  {M_N, M_N, MAT_KNKN},   {M_N, M_P, MAT_KNKP},
    {M_P, M_N, MAT_KPKN},   {M_NP, M_K, MAT_KNPK},  {M_K, M_NP, MAT_KKNP},  {M_RP, M_R, MAT_KRPKR},
    {M_R, M_RP, MAT_KRKRP}, {M_BP, M_B, MAT_KBPKB}, {M_B, M_BP, MAT_KBKBP},
};

int material_kind_of(const material_side_t side[2]) {
  int white = material_code(side[WHITE]);
  int black = material_code(side[BLACK]);
  for (const material_kind_case_t& k : material_kinds) {
    if (k.white == white && k.black == black) return k.kind;
  }
  return MAT_NONE;
}

// How much of a score in favour of "me" survives, in sixteenths: 16 keeps it whole, 0 means this
// side cannot be credited with winning chances. With 2, a lead of 320 shrinks to 40.
int material_scale_of(const material_side_t& me, const material_side_t& opp) {
  if (me.pawns == 0) {
    if (material_side_weight(me) == 1) return 0;
    // Two knights cannot force mate on a bare king, but a defending pawn can supply the move that
    // avoids stalemate, hence the 1.
    if (material_only_two_knights(me)) {
      return material_pieces(opp) == 0 && opp.pawns >= 1 ? 1 : 0;
    }
    // Must come before the general test below, which would see a lead of 2 - 1 = 1 and return 2.
    if (me.bishops == 2 && me.knights == 0 && me.rooks == 0 && me.queens == 0 && opp.knights == 1 &&
        opp.bishops == 0 && opp.rooks == 0 && opp.queens == 0) {
      return 8;
    }
    // A lead of one minor piece or less rarely wins without pawns: rook against knight is 2 - 1
    // and gives 2, while rook against bare king is 2 - 0 and keeps 16.
    if (material_side_weight(me) - material_side_weight(opp) <= 1 && material_major(me) <= 2) {
      return 2;
    }
    return 16;
  }
  if (me.pawns == 1) {
    bool small = material_side_weight(me) == 1 || material_only_two_knights(me);
    // The defender may give a minor piece for the last pawn, so equal weight already halves the
    // score: rook and pawn against two minors is 2 <= 2 and gives 8.
    if (opp.knights + opp.bishops > 0) {
      if (small) return 4;
      if (material_side_weight(me) <= material_side_weight(opp) && material_major(me) <= 2) {
        return 8;
      }
      return 16;
    }
    if (opp.rooks > 0) {
      if (small) return 4;
      // Strictly less here, unlike above: rook and pawn against a lone rook is 2 against 2 and
      // keeps 16.
      if (material_side_weight(me) < material_side_weight(opp) && material_major(me) <= 2) {
        return 8;
      }
      return 16;
    }
  }
  return 16;
}

int material_side_flags_of(const material_side_t& me, const material_side_t& opp) {
  int flags = 0;
  // Holds for pawns with any number of bishops, even none; the colour of the bishops is not known
  // here.
  if (me.pawns >= 1 && me.knights == 0 && me.rooks == 0 && me.queens == 0) {
    flags |= MAT_SIDE_WRONG_BISHOP;
    if (me.bishops <= 1 && material_pieces(opp) >= 1) flags |= MAT_SIDE_LONE_PAWN;
  }
  if (me.knights == 1 && me.pawns == 1 && me.bishops == 0 && me.rooks == 0 && me.queens == 0 &&
      material_pieces(opp) >= 1) {
    flags |= MAT_SIDE_KNIGHT_PAWN;
  }
  // The flag belongs to the side whose king is in danger, so it is the opponent who must have a
  // queen and at least one more piece.
  if (opp.queens >= 1 && material_pieces(opp) >= 2) flags |= MAT_SIDE_KING_SAFETY;
  return flags;
}

}  // namespace

void material_analyse(material_entry_t* out, const board_t* board) {
  const int* kc = board->kind_count;
  material_side_t side[2];
  for (int c = 0; c < 2; c++) {
    side[c].pawns = kc[WHITE_PAWN_12 + c];
    side[c].knights = kc[WHITE_KNIGHT_12 + c];
    side[c].bishops = kc[WHITE_BISHOP_12 + c];
    side[c].rooks = kc[WHITE_ROOK_12 + c];
    side[c].queens = kc[WHITE_QUEEN_12 + c];
  }
  const material_side_t& w = side[WHITE];
  const material_side_t& b = side[BLACK];

  memset(out, 0, sizeof(*out));
  int kind = material_kind_of(side);
  out->kind = (uint8_t)kind;

  // 1. The search's draw test: only endings it can settle from the squares.
  int flags = 0;
  bool heavy_or_pawn = w.pawns + b.pawns + w.rooks + b.rooks + w.queens + b.queens > 0;
  if (heavy_or_pawn) {
    if (kind == MAT_KPK || kind == MAT_KKP || kind == MAT_KBPK || kind == MAT_KKBP) {
      flags |= MAT_FLAG_DRAW_TEST;
    }
  } else {
    int minors = w.knights + w.bishops + b.knights + b.bishops;
    if (minors <= 1 || kind == MAT_KBKB) flags |= MAT_FLAG_DRAW_TEST;
  }
  // Only the counts are tested here; eval_core compares the bishops' square colours itself. It
  // reads each bishop from slot 1 of the piece list, which relies on this flag meaning that each
  // side has no other piece.
  bool lone_bishops = true;
  for (int c = 0; c < 2; c++) {
    const material_side_t& s = side[c];
    if (s.bishops != 1 || s.knights != 0 || s.rooks != 0 || s.queens != 0) lone_bishops = false;
  }
  int pawn_gap = w.pawns - b.pawns;
  if (lone_bishops && pawn_gap >= -2 && pawn_gap <= 2) flags |= MAT_FLAG_OPPOSITE_BISHOPS;
  out->flags = (uint8_t)flags;

  // 2. Side flags and scale factors.
  for (int c = 0; c < 2; c++) {
    out->side_flags[c] = (uint8_t)material_side_flags_of(side[c], side[c ^ 1]);
    out->scale[c] = (uint8_t)material_scale_of(side[c], side[c ^ 1]);
  }
  // The general rule would give these level endings 2, since a lead of 0 with a major count within
  // 2 passes its test.
  if (kind == MAT_KQKQ || kind == MAT_KRKR) {
    out->scale[WHITE] = 0;
    out->scale[BLACK] = 0;
  }

  // 3. Phase: 0 with the full set of pieces, 256 with none.
  int minors = w.knights + w.bishops + b.knights + b.bishops;
  int rooks = w.rooks + b.rooks;
  int queens = w.queens + b.queens;
  // The full set is 8 minors + 2 * 4 rooks + 4 * 2 queens = 24. Promotions can exceed it, so the
  // remainder is held at 0. Adding 12 rounds to nearest: one minor gone gives 268 / 24 = 11.
  int left = 24 - minors - 2 * rooks - 4 * queens;
  if (left < 0) left = 0;
  out->phase = (int16_t)((left * 256 + 12) / 24);

  // 4. Balances, White minus Black.
  int opening = 0;
  int endgame = 0;
  for (int c = 0; c < 2; c++) {
    const material_side_t& s = side[c];
    int sign = c == WHITE ? 1 : -1;
    int pieces = 325 * s.knights + 325 * s.bishops + 500 * s.rooks + 1000 * s.queens;
    // The pair bonus is given once, however many bishops there are: two bishops against two
    // knights come to 700 - 650 = 50.
    if (s.bishops >= 2) pieces += 50;
    opening += sign * (80 * s.pawns + pieces);
    endgame += sign * (90 * s.pawns + pieces);
  }
  // A colour has at most 15 men besides its king, so a balance stays well
  // inside 16 bits.
  out->unweighted_opening = (int16_t)opening;
  out->unweighted_endgame = (int16_t)endgame;
}

namespace {

// Past the tests on the pawn's front squares, only a rook pawn's corner can
// still hold the draw.
bool kpk_rook_pawn_rule(int pawn, int wk, int bk, int prank) {
  // The callers mirror the board so that the pawn stands on files a to d, which is why the h-file
  // needs no case.
  if (square_file(pawn) != FILE_A) return false;
  if (square_distance(bk, A8) <= 1) return true;
  if (square_file(wk) != FILE_A) return false;
  // A pawn on its second rank is treated as on the third: with it on a2 and its king on the
  // a-file, a defender on c4 holds but one on c3 does not.
  int pawn_rank = prank < 3 ? 3 : prank;
  return square_file(bk) == FILE_A + 2 && square_rank(bk) - 3 > pawn_rank;
}

}  // namespace

// Expects the attacker's pawn to move up the board, one rank being +16. True is a recognised draw;
// false only means that no rule here applied.
bool kpk_is_draw(int pawn, int wk, int bk, bool defender_to_move) {
  bool attacker_to_move = !defender_to_move;
  int prank = square_rank(pawn) - 3;  // 1..8 from the attacker's side
  bool wk_behind = wk == pawn - 15 || wk == pawn - 17;
  bool wk_beside = wk == pawn - 1 || wk == pawn + 1;

  if (bk == pawn + 16) {
    if (prank <= 6) return true;
    // With pawn d7, king c6 and defender d8, the attacker to move must stalemate by Kd6 or lose
    // the pawn, while the defender to move has to give way. With the attacking king elsewhere the
    // turn counts the other way round.
    if (attacker_to_move == wk_behind) return true;
  } else if (bk == pawn + 32) {
    // The one exception is the attacker to move with pawn d6, king c6 and defender d8: d7 then
    // drives the defender out.
    if (!attacker_to_move || prank < 6 || !wk_beside) return true;
  } else if (wk_beside || ((wk == pawn + 15 || wk == pawn + 16 || wk == pawn + 17) && prank <= 4)) {
    // The defender holds the direct opposition, as with pawn d3, king d4 and defender d6. The
    // limit on the pawn's rank is there because a king on the sixth in front of its pawn generally
    // wins even when it has to move.
    if (bk == wk + 32 && attacker_to_move) return true;
  }
  return kpk_rook_pawn_rule(pawn, wk, bk, prank);
}

bool eval_known_draw(material_table_t* table, const board_t* board) {
  if (board->total_count >= 5) return false;
  const material_entry_t& m = *material_find(table, board);
  if ((m.flags & MAT_FLAG_DRAW_TEST) == 0 || m.kind > MAT_KKBP) return false;

  switch (m.kind) {
    case MAT_KK:
    case MAT_KBK:
    case MAT_KKB:
    case MAT_KNK:
    case MAT_KKN:
      return true;
    case MAT_KPK: {
      int pawn = board->pawn_list[WHITE][0];
      int wk = board_king_square(board, WHITE);
      int bk = board_king_square(board, BLACK);
      if (square_file(pawn) >= FILE_A + 4) {
        pawn = square_mirror_file(pawn);
        wk = square_mirror_file(wk);
        bk = square_mirror_file(bk);
      }
      return kpk_is_draw(pawn, wk, bk, board->side_to_move == BLACK);
    }
    case MAT_KKP: {
      int pawn = square_mirror_rank(board->pawn_list[BLACK][0]);
      int bk = square_mirror_rank(board_king_square(board, BLACK));
      int wk = square_mirror_rank(board_king_square(board, WHITE));
      if (square_file(pawn) >= FILE_A + 4) {
        pawn = square_mirror_file(pawn);
        wk = square_mirror_file(wk);
        bk = square_mirror_file(bk);
      }
      return kpk_is_draw(pawn, bk, wk, board->side_to_move == WHITE);
    }
    case MAT_KBKB:
      return square_colour(board->piece_list[WHITE][1]) == square_colour(board->piece_list[BLACK][1]);
    case MAT_KBPK:
    case MAT_KKBP: {
      int c = m.kind == MAT_KBPK ? WHITE : BLACK;
      int pawn = board->pawn_list[c][0];
      int file = square_file(pawn);
      if (file != FILE_A && file != FILE_H) return false;
      int promo = square_make(file, c == WHITE ? RANK_8 : RANK_1);
      if (square_distance(board_king_square(board, c ^ 1), promo) > 1) return false;
      return square_colour(board->piece_list[c][1]) != square_colour(promo);
    }
    default:
      return false;
  }
}
