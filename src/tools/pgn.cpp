/*
 * Turns a stream of PGN games, or of FEN or EPD lines, into one pgn_game_t for each call of next.
 * The first line with content settles the format for the whole stream and is pushed back for
 * next_pgn or next_epd to read again. Both take their lines from read_line, whose one-line
 * pushback also returns a tag line that belongs to the following game. Bad text does not end the
 * reading: fail stores the first error in the game and next still returns true, so the caller must
 * look at error. Moves are kept as text, without a check that they are legal.
 */
#include "tools/pgn.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Gives s.size() when nothing but blanks is left, which the callers use as their test for an empty
// line.
size_t skip_blanks(const std::string& s, size_t i) {
  while (i < s.size() && is_blank(s[i])) i++;
  return i;
}

bool is_result(const std::string& t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// The dot counts as part of a token, so "12.e4" arrives as one piece and movetext splits it.
bool is_token_char(char c) {
  return !is_blank(c) && c != '{' && c != '}' && c != '(' && c != ')' && c != ';' && c != '$' && c != '[' &&
         c != ']';
}

// A line inside a comment that is plainly a tag: a comment left open would
// otherwise swallow every later game.
bool looks_like_tag_line(const std::string& line) {
  size_t i = skip_blanks(line, 0);
  if (i + 1 >= line.size() || line[i] != '[') return false;
  // A letter must follow the bracket, so an annotation such as [%clk 0:10:00] on a line of its own
  // does not pass for a tag and end the comment.
  char c = line[i + 1];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  size_t end = line.find_last_not_of(" \t");
  return line[end] == ']' && line.find('"') != std::string::npos;
}

// Tags on one line: `[Name "value"]`, any number of them. False at the first
// that is malformed.
bool parse_tags(const std::string& line, std::vector<std::pair<std::string, std::string>>* tags) {
  // On false the tags read before the malformed one stay in the list.
  size_t i = skip_blanks(line, 0);
  while (i < line.size()) {
    if (line[i] != '[') return false;
    i = skip_blanks(line, i + 1);
    size_t name_start = i;
    while (i < line.size() && (isalnum((unsigned char)line[i]) || line[i] == '_' || line[i] == '+' ||
                               line[i] == '#' || line[i] == '=' || line[i] == ':' || line[i] == '-'))
      i++;
    if (i == name_start) return false;
    std::string name = line.substr(name_start, i - name_start);
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != '"') return false;
    i++;
    std::string value;
    bool closed = false;
    while (i < line.size()) {
      char c = line[i++];
      // A backslash takes the next character literally, so \" adds a quote to the value instead of
      // ending it.
      if (c == '\\' && i < line.size()) {
        value += line[i++];
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value += c;
      }
    }
    if (!closed) return false;
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != ']') return false;
    tags->emplace_back(name, value);
    i = skip_blanks(line, i + 1);
  }
  return true;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// A cheap test of the board field alone: allowed characters and exactly seven slashes. It does not
// add up the ranks. A tag fails at "[", a move number at ".", and the result 1/2-1/2 at "-".
bool pgn_looks_like_fen(const std::string& text) {
  int slashes = 0;
  for (char c : text) {
    if (c == '/') {
      slashes++;
    } else if (!strchr("12345678pnbrqkPNBRQK", c)) {
      return false;
    }
  }
  return slashes == 7;
}

// The name must match in case, and the first of several equal tags is returned. The pointer is
// into game.tags, so it is valid until that list changes. An empty value gives a pointer, a
// missing tag nullptr.
const std::string* pgn_tag(const pgn_game_t& game, const char* name) {
  for (const auto& tag : game.tags) {
    if (tag.first == name) return &tag.second;
  }
  return nullptr;
}

pgn_reader_t::pgn_reader_t(FILE* stream, const std::string& file) : stream_(stream), file_(file) {}

bool pgn_reader_t::read_line(std::string* line) {
  // A pushed line was cleaned and digested when it was first read, so it is handed back as it is;
  // digesting it again would change the sum.
  if (have_pushed_) {
    have_pushed_ = false;
    *line = pushed_;
    line_no_ = pushed_no_;
    return true;
  }
  line->clear();
  bool any = false;
  bool too_long = false;
  int c;
  while ((c = getc(stream_)) != EOF) {
    any = true;
    // Takes in each raw byte, line ends and the bytes past the length limit included, so the
    // digest does not depend on how the line is cleaned below.
    digest_ = (digest_ ^ (unsigned char)c) * 1099511628211ULL;
    if (c == '\n') break;
    // Past the limit the bytes are still read up to the line's end but not stored, which bounds
    // the memory and keeps the line numbers right.
    if (line->size() < PGN_LINE_MAX) {
      *line += (char)c;
    } else {
      too_long = true;
    }
  }
  // A read error drops the partial line and looks like the end of input to the callers;
  // read_error_ holds the difference. A last line without a newline is returned normally.
  if (c == EOF && ferror(stream_)) {
    read_error_ = strerror(errno != 0 ? errno : EIO);
    return false;
  }
  if (!any) return false;
  line_no_++;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // A NUL byte ends nothing in PGN; as text it would cut the line short in
  // every C string it reaches, so it becomes a blank.
  for (char& ch : *line) {
    if (ch == '\0') ch = ' ';
  }
  if (too_long) {
    // Kept as a line no reader accepts, so its game reports it.
    *line = "\x01line longer than " + std::to_string(PGN_LINE_MAX) + " bytes";
  }
  return true;
}

// There is one slot, so a line must be read back before another is pushed. The line number steps
// back with it and is restored from pushed_no_.
void pgn_reader_t::unread_line(const std::string& line) {
  have_pushed_ = true;
  pushed_ = line;
  pushed_no_ = line_no_;
  line_no_--;
}

// The first error wins, since later ones in the same game are often its consequence.
void pgn_reader_t::fail(pgn_game_t* game, int line, const std::string& reason) {
  if (!game->error.empty()) return;
  game->error_line = line;
  game->error = reason;
}

// Clears each field it fills, so the caller can reuse one object for the whole stream. False means
// that no further game could be read.
bool pgn_reader_t::next(pgn_game_t* game) {
  game->file = file_;
  game->line = 0;
  game->tags.clear();
  game->fen.clear();
  game->fen_line = 0;
  game->moves.clear();
  game->result.clear();
  game->from_epd = false;
  game->error_line = 0;
  game->error.clear();
  if (!kind_known_) {
    // The first line with content decides: a FEN board field first means
    // one position a line.
    std::string line;
    while (read_line(&line)) {
      size_t i = skip_blanks(line, 0);
      // A "%" in the first column marks a line to ignore, by the PGN standard. Blank lines do not
      // settle the format either.
      if (i == line.size() || line[0] == '%') continue;
      size_t end = i;
      while (end < line.size() && !is_blank(line[end])) end++;
      epd_ = pgn_looks_like_fen(line.substr(i, end - i));
      kind_known_ = true;
      unread_line(line);
      break;
    }
    if (!kind_known_) return false;
  }
  return epd_ ? next_epd(game) : next_pgn(game);
}

// A malformed line still returns true, with the error set, so the next call goes on with the line
// after it.
bool pgn_reader_t::next_epd(pgn_game_t* game) {
  std::string line;
  while (read_line(&line)) {
    size_t i = skip_blanks(line, 0);
    if (i == line.size() || line[0] == '%') continue;
    game->from_epd = true;
    game->line = line_no_;
    std::vector<std::string> fields;
    // Six fields are enough for a full FEN; EPD operations beyond them are not looked at.
    while (i < line.size() && fields.size() < 6) {
      size_t end = i;
      while (end < line.size() && !is_blank(line[end])) end++;
      fields.push_back(line.substr(i, end - i));
      i = skip_blanks(line, end);
    }
    if (fields.size() < 4 || !pgn_looks_like_fen(fields[0])) {
      fail(game, line_no_, "not a FEN or EPD line");
      return true;
    }
    // EPD has four fields and operations after them; a FEN line ends in
    // the two counters.
    std::string fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
    std::string fifth = fields.size() > 4 ? fields[4] : "";
    std::string sixth = fields.size() > 5 ? fields[5] : "";
    if (!sixth.empty() && sixth.back() == ';') sixth.pop_back();
    // Both counters must be plain digits. Fields ending in "4 5;" give "4 5", while "bm Qf7;" is
    // an operation and the position gets "0 1".
    if (all_digits(fifth) && all_digits(sixth)) {
      fen += " " + fifth + " " + sixth;
    } else {
      fen += " 0 1";
    }
    game->fen = fen;
    game->fen_line = line_no_;
    return true;
  }
  return false;
}

// The open comment and the variation depth are members, so both carry over from one line to the
// next. ended is set when a result is met outside a variation.
void pgn_reader_t::movetext(pgn_game_t* game, const std::string& line, bool* ended) {
  size_t i = 0;
  while (i < line.size()) {
    if (in_comment_) {
      // Comments do not nest: the first "}" closes, whatever "{" came before it.
      size_t close = line.find('}', i);
      if (close == std::string::npos) return;
      in_comment_ = false;
      i = close + 1;
      continue;
    }
    char c = line[i];
    if (is_blank(c)) {
      i++;
    } else if (c == '{') {
      in_comment_ = true;
      comment_line_ = line_no_;
      i++;
    } else if (c == ';') {
      return;
    } else if (c == '(') {
      depth_++;
      i++;
    } else if (c == ')') {
      // An extra ")" is an error, but the depth stays at 0, so the moves after it are still read
      // as the main line.
      if (depth_ == 0) fail(game, line_no_, "')' without a variation to close");
      if (depth_ > 0) depth_--;
      i++;
    } else if (c == '$') {
      i++;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') i++;
    } else if (c == '\x01') {
      // The marker left by read_line for an overlong line; the text behind it becomes the error.
      // It would pass as a token character, so it has to be tested before the token branch.
      fail(game, line_no_, line.substr(1));
      return;
    } else if (!is_token_char(c)) {
      fail(game, line_no_, std::string("unexpected '") + c + "' in the moves");
      // Steps over the stray bracket or brace; without this the loop would stay on it.
      i++;
    } else {
      size_t start = i;
      while (i < line.size() && is_token_char(line[i])) i++;
      std::string token = line.substr(start, i - start);
      // Tokens in a variation are dropped before the result test, so a "1-0" inside parentheses
      // does not end the game.
      if (depth_ > 0) continue;
      if (is_result(token)) {
        game->result = token;
        *ended = true;
        return;
      }
      // A move number, "12." or "12...", alone or glued to its move.
      size_t k = 0;
      while (k < token.size() && token[k] >= '0' && token[k] <= '9') k++;
      // "12...Nf6" becomes "Nf6" and "12" becomes empty. "0-0" also starts with a digit, but no
      // dot follows, so castling written with zeros stays whole.
      if (k > 0 && (k == token.size() || token[k] == '.')) {
        while (k < token.size() && token[k] == '.') k++;
        token = token.substr(k);
      } else if (token[0] == '.') {
        token = token.substr(
            token.find_first_not_of('.') == std::string::npos ? token.size() : token.find_first_not_of('.'));
      }
      while (!token.empty() && (token.back() == '!' || token.back() == '?')) token.pop_back();
      // Nothing is left of a bare move number, of dots alone or of a separate "!?".
      if (token.empty()) continue;
      // Moves past the limit are dropped, but the reading goes on so that the end of this game is
      // still found.
      if (game->moves.size() >= PGN_PLIES_MAX) {
        fail(game, line_no_, "game longer than " + std::to_string(PGN_PLIES_MAX) + " plies");
        continue;
      }
      game->moves.push_back({token, line_no_});
    }
  }
}

bool pgn_reader_t::next_pgn(pgn_game_t* game) {
  // A game may break off inside a variation or a comment; the reset keeps that from swallowing the
  // next one.
  depth_ = 0;
  in_comment_ = false;
  bool started = false;
  bool in_moves = false;
  bool blank_after_tags = false;
  std::string line;
  while (read_line(&line)) {
    if (in_comment_) {
      // The comment is taken as broken off here, and the error names the line where it was opened.
      // The tag line goes back to start the next game.
      if (looks_like_tag_line(line)) {
        fail(game, comment_line_, "comment not closed");
        in_comment_ = false;
        unread_line(line);
        break;
      }
      bool ended = false;
      movetext(game, line, &ended);
      if (ended) break;
      continue;
    }
    // Tested after the comment branch, because a "%" at the start of a line inside a comment is
    // just text.
    if (!line.empty() && line[0] == '%') continue;
    size_t i = skip_blanks(line, 0);
    if (i == line.size()) {
      // After this a tag line starts a new game, so two tag sections with a blank line between
      // them are two games, the first without moves.
      if (started) blank_after_tags = true;
      continue;
    }
    if (line[i] == '[') {
      if (in_moves || blank_after_tags) {
        // The next game's tags: this one ended without a result.
        if (depth_ > 0) fail(game, line_no_ - 1, "variation not closed");
        unread_line(line);
        break;
      }
      if (!started) game->line = line_no_;
      started = true;
      size_t before = game->tags.size();
      if (!parse_tags(line, &game->tags)) fail(game, line_no_, "malformed tag");
      // Looks at the tags this line added, so fen_line names the line the FEN stands on.
      for (size_t k = before; k < game->tags.size(); k++) {
        if (game->tags[k].first == "FEN") game->fen_line = line_no_;
      }
      continue;
    }
    if (!started) game->line = line_no_;
    started = true;
    in_moves = true;
    bool ended = false;
    movetext(game, line, &ended);
    if (ended) {
      if (depth_ > 0) fail(game, line_no_, "variation not closed");
      break;
    }
  }
  // Nothing but blank and "%" lines was left: the end of the input, not an empty game.
  if (!started) return false;
  if (in_comment_) fail(game, comment_line_, "comment not closed");
  if (depth_ > 0) fail(game, line_no_, "variation not closed");
  const std::string* setup = pgn_tag(*game, "SetUp");
  const std::string* fen = pgn_tag(*game, "FEN");
  // A FEN tag counts without any SetUp tag; only SetUp "0" turns it off, and game->fen then stays
  // empty.
  if (fen != nullptr && (setup == nullptr || *setup != "0")) {
    game->fen = *fen;
  } else if (setup != nullptr && *setup == "1") {
    fail(game, game->line, "SetUp \"1\" without a FEN tag");
  }
  return true;
}
