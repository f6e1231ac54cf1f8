// Games read from PGN or EPD text, one game at a time, so a file of any size
// is read in bounded memory. The reader knows the syntax only: it checks no
// move and no FEN (san.h does that, against a board).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct pgn_move_t {
  std::string text;  // as written, move number and annotation glyphs removed
  int line;
};

struct pgn_game_t {
  std::string file;
  int line;  // where the game begins
  std::vector<std::pair<std::string, std::string>> tags;
  // The FEN the game starts from; empty for the standard start.
  std::string fen;
  int fen_line;  // of its tag
  std::vector<pgn_move_t> moves;
  std::string result;  // the termination marker, empty when the game has none
  bool from_epd;
  // A syntax error ("LINE: reason" without the file); the game is skipped.
  int error_line;
  std::string error;
};

// Longer lines and games are refused as errors of their game, so a hostile
// file cannot make the reader hold more than this.
constexpr size_t PGN_LINE_MAX = 1 << 20;
constexpr size_t PGN_PLIES_MAX = 10000;

class pgn_reader_t {
 public:
  // Reads stream (not owned) under the name file, for messages.
  pgn_reader_t(FILE* stream, const std::string& file);
  // The next game; false at the end of the input (or a read error, see
  // read_error).
  bool next(pgn_game_t* game);
  // Non-empty when reading the stream failed (not at its plain end).
  const std::string& read_error() const { return read_error_; }
  // FNV-1a of every byte read so far.
  uint64_t digest() const { return digest_; }

 private:
  bool read_line(std::string* line);
  void unread_line(const std::string& line);
  bool next_pgn(pgn_game_t* game);
  bool next_epd(pgn_game_t* game);
  void movetext(pgn_game_t* game, const std::string& line, bool* ended);
  void fail(pgn_game_t* game, int line, const std::string& reason);

  FILE* stream_;
  std::string file_;
  int line_no_ = 0;
  bool have_pushed_ = false;
  std::string pushed_;
  int pushed_no_ = 0;
  bool kind_known_ = false;
  bool epd_ = false;
  std::string read_error_;
  uint64_t digest_ = 1469598103934665603ULL;
  // The movetext state across lines of one game.
  int depth_ = 0;
  bool in_comment_ = false;
  int comment_line_ = 0;
};

// The value of a tag, or null.
const std::string* pgn_tag(const pgn_game_t& game, const char* name);
// Whether a text looks like the board field of a FEN: eight ranks.
bool pgn_looks_like_fen(const std::string& text);
