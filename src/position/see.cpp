#include "position/see.h"

#include "position/attack.h"
#include "position/move.h"
#include "position/occupancy.h"

namespace {

// Keeps the list ordered by piece code, greatest first, so the least
// valuable attacker is always the last entry.
inline void see_insert(attacker_list_t* list, const board_t* board, int square) {
  int code = board->squares[square];
  int i = list->count;
  while (i > 0 && board->squares[list->squares[i - 1]] < code) {
    list->squares[i] = list->squares[i - 1];
    i--;
  }
  list->squares[i] = square;
  list->count++;
}

// A slider hidden behind `from` on its line to the target joins its
// colour's list; the walk stops at the first occupied square.
inline void see_add_xray(attacker_list_t lists[2], const board_t* board, int from, int target) {
  int d = attack_delta_line_step(target - from);
  if (d == 0) return;
  int t = ray_blocker(board->occupied, from, direction_of_step(-d));
  int p = board->squares[t];
  if ((p & attack_step_mask(d)) != 0) see_insert(&lists[piece_colour(p)], board, t);
}

// The men other than pawns, of both colours, that attack the square (a
// 64-square index) directly.
inline uint64_t see_piece_attackers(const board_t* board, int i) {
  const uint64_t* kinds = board->kind_set;
  uint64_t found = (knight_mask[i] & (kinds[WHITE_KNIGHT_12] | kinds[BLACK_KNIGHT_12])) |
                   (king_mask[i] & (kinds[WHITE_KING_12] | kinds[BLACK_KING_12]));
  uint64_t queens = kinds[WHITE_QUEEN_12] | kinds[BLACK_QUEEN_12];
  uint64_t sliders = (bishop_mask[i] & (kinds[WHITE_BISHOP_12] | kinds[BLACK_BISHOP_12] | queens)) |
                     (rook_mask[i] & (kinds[WHITE_ROOK_12] | kinds[BLACK_ROOK_12] | queens));
  for (; sliders != 0; sliders &= sliders - 1) {
    int f = set_first(sliders);
    // Whether the line is clear is a coin toss; the bit goes in either way.
    found |= (uint64_t)((between_mask[i][f] & board->occupied) == 0) << f;
  }
  return found;
}

// One colour's attackers: the pieces of the set, then its pawns but the one
// on `skip`. Equal pieces must join in piece-list order, which the squares'
// order need not follow; pieces of different codes find their places in any
// order.
inline void see_add_attackers(attacker_list_t* list, const board_t* board, int square, int colour,
                              uint64_t pieces, int skip = 0) {
  const int* sq = board->squares;
  if (pieces != 0) {
    if ((pieces & (pieces - 1)) == 0) {
      see_insert(list, board, square_from_64[set_first(pieces)]);
    } else {
      int found[16];
      int k = 0;
      for (; pieces != 0; pieces &= pieces - 1) {
        int s = square_from_64[set_first(pieces)];
        int n = board->list_index[s];
        int j = k++;
        while (j > 0 && board->list_index[found[j - 1]] > n) {
          found[j] = found[j - 1];
          j--;
        }
        found[j] = s;
      }
      for (int j = 0; j < k; j++) see_insert(list, board, found[j]);
    }
  }
  int pawn = pawn_of_colour[colour];
  int behind = square - pawn_step[colour];
  if (sq[behind + 1] == pawn && behind + 1 != skip) see_insert(list, board, behind + 1);
  if (sq[behind - 1] == pawn && behind - 1 != skip) see_insert(list, board, behind - 1);
}

}  // namespace

void see_collect_attackers(attacker_list_t* list, const board_t* board, int square, int colour) {
  uint64_t pieces = see_piece_attackers(board, square_to_64[square]) & board->colour_set[colour];
  see_add_attackers(list, board, square, colour, pieces);
}

// Returns the side's best gain from taking a man worth value, or 0 when declining is better.
// Taking a rook with a pawn that is then retaken gives 500 - 100 = 400.
int see_recapture(attacker_list_t lists[2], const board_t* board, int colour, int square, int value) {
  attacker_list_t* list = &lists[colour];
  if (list->count == 0) return 0;
  int s = list->squares[--list->count];
  see_add_xray(lists, board, s, square);
  // Winning the king outweighs all else, so a king's capture that can be answered is worth nothing
  // to its side.
  if (value == 10000) return 10000;
  int a = piece_value[board->squares[s]];
  // A pawn taking on a back rank becomes a queen: 900 more gained, 1000 at stake.
  if (a == 100 && square_is_back_rank(square)) {
    a = 1000;
    value += 900;
  }
  int r = value - see_recapture(lists, board, colour ^ 1, square, a);
  return r > 0 ? r : 0;
}

namespace {

// The exchange on the move's target. With kSignOnly the answer need only
// have the right sign: once the cheapest defender's recapture alone proves
// a loss, the rest of the exchange is not played out and -1 stands in.
template <bool kSignOnly>
int see_exchange(int move, const board_t* board) {
  int from = move_from(move);
  int to = move_to(move);
  int mover = board->squares[from];
  int attacker = piece_colour(mover);
  int defender = attacker ^ 1;
  int standing = move_is_promotion(move) ? move_promote_piece(move) : mover;
  int v = piece_value[standing];

  int g = piece_value[board->squares[to]];
  if (move_is_promotion(move)) g += piece_value[standing] - 100;
  if (move_is_en_passant(move)) g += 100;

  if constexpr (kSignOnly) {
    // A defending pawn is the cheapest defender there is (the bound below
    // with a = 100), and two squares tell whether there is one.
    int pawn = pawn_of_colour[defender];
    int behind = to - pawn_step[defender];
    if (g - v + 100 < 0 && !square_is_back_rank(to) &&
        (board->squares[behind + 1] == pawn || board->squares[behind - 1] == pawn))
      return -1;
  }

  attacker_list_t lists[2];
  lists[0].count = 0;
  lists[1].count = 0;

  see_add_xray(lists, board, from, to);
  if (move_is_en_passant(move)) see_add_xray(lists, board, to ^ 16, to);

  // Both colours' pieces at once: the attacker's are wanted more often than not.
  uint64_t pieces = see_piece_attackers(board, square_to_64[to]);
  see_add_attackers(&lists[defender], board, to, defender, pieces & board->colour_set[defender]);
  if (lists[defender].count == 0) return g;

  // The defender takes the piece (worth v) with its cheapest man, worth a;
  // our best answer can win back at most a, so the defender keeps at least
  // v - a. That holds off the back ranks, where no recapture promotes (a king
  // taken on the square loses more still).
  int a = piece_value[board->squares[lists[defender].squares[lists[defender].count - 1]]];
  bool bounded = !square_is_back_rank(to);
  if constexpr (kSignOnly) {
    if (bounded && g - v + a < 0) return -1;
  }

  // The mover is committed: it stays out of its side's list, which leaves
  // the others in the order they would have had.
  attacker_list_t* own = &lists[attacker];
  see_add_attackers(own, board, to, attacker, pieces & board->colour_set[attacker] & ~square_bit(from), from);
  if constexpr (kSignOnly) {
    if (bounded && own->count == 0) {
      // Most often nothing of ours answers the defender's capture, and then
      // it keeps v, unless that capture uncovers a slider of ours.
      int s = lists[defender].squares[lists[defender].count - 1];
      int d = attack_delta_line_step(to - s);
      if (d == 0) return g - v;
      int p = board->squares[ray_blocker(board->occupied, s, direction_of_step(-d))];
      if ((p & attack_step_mask(d)) == 0 || piece_colour(p) != attacker) return g - v;
    } else if (bounded) {
      // Our cheapest answer, worth a2 (an x-ray can only make it cheaper),
      // wins at least a - a2, so the defender's first capture gains it at
      // most v - a + a2.
      int a2 = piece_value[board->squares[own->squares[own->count - 1]]];
      if (g - v + a - a2 >= 0) return 0;
    }
  }
  return g - see_recapture(lists, board, defender, to, v);
}

}  // namespace

int see_capture(int move, const board_t* board) { return see_exchange<false>(move, board); }

bool see_capture_is_losing(int move, const board_t* board) { return see_exchange<true>(move, board) < 0; }
