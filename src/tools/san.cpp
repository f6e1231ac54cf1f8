#include "tools/san.h"

#include <cstring>
#include <vector>

#include "position/attack.h"
#include "position/count.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"

namespace {

// The board of a FEN as letters, [rank 0..7 from the 8th][file 0..7], '.'
// for empty: enough to check what the engine's reader would refuse.
struct fen_grid_t {
  // at[0][0] is a8 and at[7][7] is h1. fen_check fills all 64 squares before attackers reads any.
  char at[8][8];
};

// The men of one side that attack a square, one per line for the sliders.
int attackers(const fen_grid_t& g, int rank, int file, bool by_white) {
  // Off the board gives '\0', which matches no piece and is not '.', so it also ends the slider
  // walks below.
  auto piece = [&](int r, int f) -> char { return r < 0 || r > 7 || f < 0 || f > 7 ? '\0' : g.at[r][f]; };
  auto own = [&](char c, char kind) { return c == (by_white ? kind : (char)(kind + 'a' - 'A')); };
  static const int knight[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
  static const int king[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  int count = 0;
  for (const auto& d : knight) count += own(piece(rank + d[0], file + d[1]), 'N');
  for (const auto& d : king) count += own(piece(rank + d[0], file + d[1]), 'K');
  // Rank 0 is the 8th: a white pawn attacks from the rank below, rank + 1.
  int pawn_rank = by_white ? rank + 1 : rank - 1;
  count += own(piece(pawn_rank, file - 1), 'P') + own(piece(pawn_rank, file + 1), 'P');
  // The king's eight steps serve as the slider directions too.
  for (const auto& d : king) {
    bool diagonal = d[0] != 0 && d[1] != 0;
    int r = rank + d[0], f = file + d[1];
    while (piece(r, f) == '.') {
      r += d[0];
      f += d[1];
    }
    char c = piece(r, f);
    // Only the first man met on a line counts; a queen behind a rook on the same file adds
    // nothing.
    if (own(c, 'Q') || own(c, diagonal ? 'B' : 'R')) count++;
  }
  return count;
}

// Runs of blanks and tabs separate fields, so no field is ever empty, not even for leading or
// trailing blanks.
std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') i++;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool all_digits(const std::string& s) {
  // Nine digits at most keep the number within a 32-bit int.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The string order must match the type indices, pawn 0 to king 5; type_of_letter relies on the
// same order, shifted by one because it leaves out the pawn.
char kind_letter(int type) { return "PNBRQK"[type]; }

int type_of_letter(char c) {
  const char* p = strchr("NBRQK", c);
  // strchr also finds the terminator, so '\0' has to be ruled out by itself.
  return p == nullptr || c == '\0' ? -1 : (int)(p - "NBRQK") + 1;
}

// The kind a promotion move makes, as a type index.
int promotion_type(int m) { return ((m >> 12) & 3) + KNIGHT_TYPE; }

}  // namespace

// Sets *normal only on success and *reason only on failure. The steps build on each other: the
// board syntax fills the grid, the counts make sure each side has one king, and only then are the
// king squares looked up and tested for attacks.
bool fen_check(const std::string& fen, std::string* normal, std::string* reason) {
  std::vector<std::string> f = split_fields(fen);
  if (f.size() < 4 || f.size() > 6) {
    *reason = "a FEN has 4 to 6 fields";
    return false;
  }
  fen_grid_t g;
  int counts[256] = {};
  int rank = 0, file = 0;
  for (char c : f[0]) {
    if (c == '/') {
      // A slash is taken only after a full rank, and not after the eighth, so rank stays a valid
      // index.
      if (file != 8 || rank == 7) {
        *reason = "a FEN rank that is not 8 squares";
        return false;
      }
      rank++;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      // Tested before writing: with file at 6 a '3' would reach 9 and run past the rank.
      if (file + (c - '0') > 8) {
        *reason = "a FEN rank that is not 8 squares";
        return false;
      }
      for (int k = 0; k < c - '0'; k++) g.at[rank][file++] = '.';
    } else if (strchr("pnbrqkPNBRQK", c) != nullptr && file < 8) {
      g.at[rank][file++] = c;
      counts[(unsigned char)c]++;
    } else {
      *reason = file >= 8 ? "a FEN rank that is not 8 squares" : std::string("'") + c + "' on the FEN board";
      return false;
    }
  }
  if (rank != 7 || file != 8) {
    *reason = "a FEN board that is not 8 ranks of 8 squares";
    return false;
  }
  if (f[1] != "w" && f[1] != "b") {
    *reason = "a FEN side to move that is not w or b";
    return false;
  }
  bool white = f[1] == "w";
  if (f[2] != "-") {
    const char* order = "KQkq";
    size_t at = 0;
    for (char c : f[2]) {
      // Each search starts after the letter last matched, which enforces the order and bars
      // repeats: "Kq" passes, while "qK" fails because nothing is left after the q.
      const char* p = strchr(order + at, c);
      if (p == nullptr || c == '\0') {
        *reason = "FEN castling rights not a part of KQkq in that order";
        return false;
      }
      at = (size_t)(p - order) + 1;
    }
  }
  // The square lies behind a pawn the other side has just advanced two ranks, hence rank 6 with
  // white to move and rank 3 with black.
  if (f[3] != "-" &&
      !(f[3].size() == 2 && f[3][0] >= 'a' && f[3][0] <= 'h' && f[3][1] == (white ? '6' : '3'))) {
    *reason = "a FEN en-passant square that cannot be one";
    return false;
  }
  // Four-field FENs, as in EPD, get the counters 0 and 1.
  std::string halfmove = f.size() > 4 ? f[4] : "0";
  std::string fullmove = f.size() > 5 ? f[5] : "1";
  if (!all_digits(halfmove) || !all_digits(fullmove)) {
    *reason = "FEN move counters that are not numbers";
    return false;
  }
  for (int side = 0; side < 2; side++) {
    const char* kinds = side == 0 ? "PNBRQK" : "pnbrqk";
    int pawns = counts[(unsigned char)kinds[0]];
    int men = 0;
    for (int k = 0; k < 6; k++) men += counts[(unsigned char)kinds[k]];
    if (counts[(unsigned char)kinds[5]] != 1) {
      *reason = side == 0 ? "not one white king" : "not one black king";
      return false;
    }
    // Only the totals are limited, so promoted pieces such as a second queen pass.
    if (pawns > 8 || men > 16) {
      *reason = "more men than a side can have";
      return false;
    }
  }
  int king_rank[2] = {}, king_file[2] = {};
  for (int r = 0; r < 8; r++) {
    for (int c = 0; c < 8; c++) {
      char p = g.at[r][c];
      if ((p == 'P' || p == 'p') && (r == 0 || r == 7)) {
        *reason = "a pawn on the first or last rank";
        return false;
      }
      if (p == 'K' || p == 'k') {
        // Index 0 is white and 1 black, the same numbering as mover and other below.
        king_rank[p == 'k'] = r;
        king_file[p == 'k'] = c;
      }
    }
  }
  int mover = white ? 0 : 1;
  int other = 1 - mover;
  if (attackers(g, king_rank[other], king_file[other], mover == 0) > 0) {
    *reason = "the side not to move is in check";
    return false;
  }
  // One move can give check with the moved man and uncover another, so two checkers are allowed.
  if (attackers(g, king_rank[mover], king_file[mover], other == 0) > 2) {
    *reason = "a check by three men";
    return false;
  }
  *normal = f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + halfmove + " " + fullmove;
  return true;
}

std::string move_to_uci(int move) {
  // "0000" is the UCI null move and stands for move_none.
  char text[8] = "0000";
  if (move != move_none) move_to_text(move, text, sizeof(text));
  return text;
}

std::string move_to_san(const board_t* board, int move) {
  int from = move_from(move);
  int to = move_to(move);
  int type = piece_type[board->squares[from]];
  std::string san;
  if (move_is_castle(move)) {
    san = square_file(to) > square_file(from) ? "O-O" : "O-O-O";
  } else {
    bool capture = move_is_capture(move, board);
    if (type == PAWN_TYPE) {
      if (capture) san += file_to_char(square_file(from));
    } else {
      san += kind_letter(type);
      move_list_t legal;
      gen_all_legal_moves(&legal, board);
      bool rival = false, same_file = false, same_rank = false;
      for (int i = 0; i < legal.size; i++) {
        int m = legal.move[i];
        int f = move_from(m);
        if (f == from || move_to(m) != to || piece_type[board->squares[f]] != type) continue;
        rival = true;
        if (square_file(f) == square_file(from)) same_file = true;
        if (square_rank(f) == square_rank(from)) same_rank = true;
      }
      if (rival) {
        if (!same_file) {
          san += file_to_char(square_file(from));
        } else if (!same_rank) {
          san += rank_to_char(square_rank(from));
        } else {
          san += file_to_char(square_file(from));
          san += rank_to_char(square_rank(from));
        }
      }
    }
    if (capture) san += 'x';
    san += file_to_char(square_file(to));
    san += rank_to_char(square_rank(to));
    if (move_is_promotion(move)) {
      san += '=';
      san += kind_letter(promotion_type(move));
    }
  }
  board_t after;
  board_copy(&after, board);
  undo_record_t undo;
  board_make_move(&after, move, &undo);
  if (board_in_check(&after)) san += count_legal_moves(&after) == 0 ? '#' : '+';
  return san;
}

int san_to_move(const board_t* board, const std::string& text, std::string* reason) {
  std::string t = text;
  while (!t.empty() && (t.back() == '+' || t.back() == '#')) t.pop_back();
  if (t.size() > 4 && t.compare(t.size() - 4, 4, "e.p.") == 0) t.resize(t.size() - 4);
  move_list_t legal;
  gen_all_legal_moves(&legal, board);
  if (t == "O-O" || t == "0-0" || t == "O-O-O" || t == "0-0-0") {
    bool king_side = t.size() == 3;
    for (int i = 0; i < legal.size; i++) {
      int m = legal.move[i];
      // Both spellings, with letters or zeros, have three characters for the king side and five
      // for the queen side, so the length picks the wing.
      if (move_is_castle(m) && (square_file(move_to(m)) > square_file(move_from(m))) == king_side) return m;
    }
    *reason = "illegal";
    return move_none;
  }
  // Long algebraic, as some programs write their games.
  if ((t.size() == 4 || t.size() == 5) && t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8' &&
      t[2] >= 'a' && t[2] <= 'h' && t[3] >= '1' && t[3] <= '8' && (t.size() == 4 || strchr("qrbn", t[4]))) {
    // Tried before SAN because g1f3 has no piece letter and would be read below as a pawn move. If
    // it is not legal, the SAN reading goes on and sets the reason.
    int m = move_from_text_legal(t.c_str(), board);
    if (m != move_none) return m;
  }
  size_t i = 0;
  int type = PAWN_TYPE;
  // Only capitals name a piece: Bxc3 is a bishop's move, bxc3 a pawn's from the b-file.
  if (i < t.size() && type_of_letter(t[i]) > 0) type = type_of_letter(t[i++]);
  int promote = -1;
  size_t end = t.size();
  // The '=' is optional. For e8=Q end goes from 4 to 2, leaving e8 as the target.
  if (end >= 2 && type_of_letter(t[end - 1]) > 0 && type_of_letter(t[end - 1]) != KING_TYPE) {
    promote = type_of_letter(t[end - 1]);
    end--;
    if (end > 0 && t[end - 1] == '=') end--;
  }
  if (end < i + 2 || t[end - 2] < 'a' || t[end - 2] > 'h' || t[end - 1] < '1' || t[end - 1] > '8') {
    *reason = "not a move";
    return move_none;
  }
  int to = square_make(file_from_char(t[end - 2]), rank_from_char(t[end - 1]));
  int from_file = -1, from_rank = -1;
  // What lies between the piece letter and the target narrows the from square: a file, a rank, or
  // both in that order. In Nbxd2 the b sets from_file, and the x is skipped because it stands
  // right before the target.
  for (size_t k = i; k < end - 2; k++) {
    char c = t[k];
    if (c >= 'a' && c <= 'h' && from_file < 0 && from_rank < 0) {
      from_file = file_from_char(c);
    } else if (c >= '1' && c <= '8' && from_rank < 0) {
      from_rank = rank_from_char(c);
    } else if ((c == 'x' || c == '-' || c == ':') && k + 3 == end) {
      continue;
    } else {
      *reason = "not a move";
      return move_none;
    }
  }
  int found = move_none;
  std::string rivals;
  int count = 0;
  for (int k = 0; k < legal.size; k++) {
    int m = legal.move[k];
    int f = move_from(m);
    // Castling is left out, so Kg1 cannot be taken for O-O.
    if (move_to(m) != to || move_is_castle(m) || piece_type[board->squares[f]] != type) continue;
    if (from_file >= 0 && square_file(f) != from_file) continue;
    if (from_rank >= 0 && square_rank(f) != from_rank) continue;
    // The promotion piece must agree both ways: a bare e8 matches no promotion, and a piece letter
    // matches no ordinary move.
    if (move_is_promotion(m) ? promotion_type(m) != promote : promote >= 0) continue;
    found = m;
    count++;
    rivals += (rivals.empty() ? "" : " ") + move_to_san(board, m);
  }
  if (count == 1) return found;
  *reason = count == 0 ? "illegal" : "ambiguous (" + rivals + ")";
  return move_none;
}
