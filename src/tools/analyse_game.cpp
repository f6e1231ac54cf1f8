// One game of a batch: checked, searched position by position as a GUI asks
// an engine, and written as records or as annotated PGN.
#include <cmath>
#include <cstdio>

#include "position/attack.h"
#include "position/count.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "tools/analyse.h"
#include "tools/record.h"
#include "tools/san.h"

namespace {

bool name_matches(const std::string* tag, const std::string& player) {
  // A game without the name tag never matches, so a player filter selects none of that side's
  // positions.
  if (tag == nullptr) return false;
  // Case-insensitive containment: "Smith" finds "Smith, John".
  std::string a, b;
  // tolower is undefined for negative values, so the cast is needed for names with bytes above 127
  // where char is signed.
  for (char c : *tag) a += (char)tolower((unsigned char)c);
  for (char c : player) b += (char)tolower((unsigned char)c);
  return a.find(b) != std::string::npos;
}

std::string move_number_text(int fullmove, bool white) {
  return std::to_string(fullmove) + (white ? "." : "...");
}

// A score from White's view as [%eval] writes it: pawns with two decimals,
// or #N / #-N.
std::string eval_text(const analyse_result_t& r, bool white_to_move) {
  char buf[32];
  if (r.score.mate) {
    int n = white_to_move ? r.score.value : -r.score.value;
    snprintf(buf, sizeof(buf), "#%d", n);
  } else {
    int cp = white_to_move ? r.score.value : -r.score.value;
    // The sign is printed apart because integer division drops it for small scores: -35 gives "-",
    // 35 / 100 = 0 and 35 % 100 = 35, so "-0.35".
    snprintf(buf, sizeof(buf), "%s%d.%02d", cp < 0 ? "-" : "", std::abs(cp) / 100, std::abs(cp) % 100);
  }
  return buf;
}

// Looks for the side-to-move field with its surrounding spaces; the piece placement before it
// holds no spaces, so it cannot match there.
bool side_is_white(const std::string& fen) { return fen.find(" w ") != std::string::npos; }

// Reads the last field of the FEN, so the text must end with the full-move number, as START_FEN
// and board_to_fen are expected to supply it.
int fullmove_of(const std::string& fen) {
  size_t at = fen.rfind(' ');
  return atoi(fen.c_str() + at + 1);
}

// The mover's score after a move: the next position's, negated; a move that
// mates counts as a mate for the mover, one that stalemates as a draw.
bool score_after(const analyse_game_t& game, size_t next, uci_score_t* score) {
  const analyse_result_t& r = game.results[next];
  if (r.has_score) {
    *score = {r.score.mate, -r.score.value};
    return true;
  }
  // No score but a best move means there is nothing to judge by, so the caller gets false. Without
  // a best move the game ended here, and the board is set up only to tell mate from stalemate. The
  // caller must have checked that this position was selected, since an unsearched one holds just a
  // blank result.
  if (r.best != move_none) return false;
  board_t board;
  board_from_fen(&board, game.positions[next].fen.c_str());
  *score = board_in_check(&board) ? uci_score_t{true, 1} : uci_score_t{false, 0};
  return true;
}

}  // namespace

// The first positive limit wins, in the order nodes, movetime, depth; the others are ignored.
// Depth is the fallback and is not checked.
std::string analyse_go_line(const analyse_budget_t& budget) {
  if (budget.nodes > 0) return "go nodes " + std::to_string(budget.nodes);
  if (budget.movetime > 0) return "go movetime " + std::to_string(budget.movetime);
  return "go depth " + std::to_string(budget.depth);
}

// Tests the limits in the same order as analyse_go_line, so the record names the limit the search
// really ran with. Keep the two in step.
std::string analyse_budget_json(const analyse_budget_t& budget) {
  if (budget.nodes > 0) return "{\"nodes\":" + std::to_string(budget.nodes) + "}";
  if (budget.movetime > 0) return "{\"movetime\":" + std::to_string(budget.movetime) + "}";
  return "{\"depth\":" + std::to_string(budget.depth) + "}";
}

// Drops the three characters "go ", so "go depth 12" becomes "depth 12".
std::string analyse_budget_text(const analyse_budget_t& budget) { return analyse_go_line(budget).substr(3); }

// Puts mates on the centipawn scale so that a nearer mate lies further from zero: mate 3 gives
// WHITE_CP_MATE - 3 and mate -2 gives -WHITE_CP_MATE + 2. The sign is then flipped when Black is
// to move.
long long analyse_white_cp(uci_score_t score, bool white_to_move) {
  long long v = score.value;
  if (score.mate) v = score.value > 0 ? WHITE_CP_MATE - score.value : -WHITE_CP_MATE - score.value;
  return white_to_move ? v : -v;
}

// Replays the source moves to fill positions, moves and start, which analyse_run_game depends on.
// A failure sets skipped and returns at once, possibly with some positions already stored, so
// readers must test skipped before using them.
void analyse_prepare(analyse_game_t* game, const analyse_config_t& config) {
  const pgn_game_t& src = game->source;
  game->positions.clear();
  game->moves.clear();
  game->results.clear();
  game->skipped.clear();
  auto skip = [&](int line, const std::string& reason) {
    game->skipped = src.file + ":" + std::to_string(line) + ": " + reason;
  };
  if (!src.error.empty()) {
    skip(src.error_line, src.error);
    return;
  }
  std::string fen = START_FEN;
  game->start = "startpos";
  if (!src.fen.empty()) {
    std::string reason;
    if (!fen_check(src.fen, &fen, &reason)) {
      skip(src.fen_line > 0 ? src.fen_line : src.line, "bad FEN: " + reason);
      return;
    }
    game->start = "fen " + fen;
  }
  board_t board;
  board_from_fen(&board, fen.c_str());
  int fullmove = fullmove_of(fen);
  const std::string* white_name = pgn_tag(src, "White");
  const std::string* black_name = pgn_tag(src, "Black");
  // Runs once more than there are moves: the last pass stores the final position with no played
  // move. N moves therefore give N + 1 positions, and the position after move i is always at i +
  // 1.
  for (size_t ply = 0;; ply++) {
    analyse_position_t pos;
    pos.ply = (int)ply;
    pos.fen = board_to_fen(&board, fullmove);
    pos.played = move_none;
    bool white = board.side_to_move == WHITE;
    // Both ply bounds are inclusive and a negative to_ply means no upper bound. The player filter
    // goes by the side to move, so it picks the positions in which that player has to choose a
    // move.
    pos.selected = (int)ply >= config.from_ply && (config.to_ply < 0 || (int)ply <= config.to_ply) &&
                   (config.player.empty() || name_matches(white ? white_name : black_name, config.player));
    if (ply < src.moves.size()) {
      const pgn_move_t& text = src.moves[ply];
      std::string reason;
      int m = san_to_move(&board, text.text, &reason);
      if (m == move_none) {
        std::string move = move_number_text(fullmove, white) + " " + text.text;
        if (reason == "illegal") {
          skip(text.line, "illegal move " + move);
        } else if (reason == "not a move") {
          skip(text.line, "not a move: " + move);
        } else {
          // Any other reason must contain a space: its first word goes before "move" and the rest,
          // with its leading space, after the move text.
          skip(text.line,
               reason.substr(0, reason.find(' ')) + " move " + move + reason.substr(reason.find(' ')));
        }
        return;
      }
      pos.played = m;
      // The SAN has to be made before the move is played, because it is written relative to the
      // position the move starts from.
      pos.played_san = move_to_san(&board, m);
      game->moves.push_back(m);
      undo_record_t undo;
      board_make_move(&board, m, &undo);
      // The number is counted here and handed to board_to_fen; it goes up only after Black's move.
      if (!white) fullmove++;
    }
    game->positions.push_back(pos);
    if (ply >= src.moves.size()) break;
  }
}

// One engine record serves the whole game, with ucinewgame sent once, so positions are searched in
// game order on the same record. A skipped game opens no engine and leaves results empty.
void analyse_run_game(analyse_game_t* game, const analyse_budget_t& budget) {
  game->results.clear();
  if (!game->skipped.empty()) return;
  analyse_engine_t* engine = analyse_engine_open();
  analyse_engine_send(engine, "ucinewgame");
  std::string go = analyse_go_line(budget);
  std::string line = "position " + game->start;
  for (const analyse_position_t& pos : game->positions) {
    if (pos.selected) {
      analyse_engine_send(engine, line);
      analyse_result_t r;
      analyse_engine_go(engine, go, &r);
      game->results.push_back(r);
    } else {
      // A blank result keeps results and positions at the same indexes; readers check selected
      // before trusting an entry.
      game->results.push_back(analyse_result_t{});
    }
    // The move is added even when the position was not searched, since later position lines need
    // the full move list. After two plies the line reads like "position startpos moves e2e4 e7e5".
    if (pos.played != move_none) {
      line += pos.ply == 0 ? " moves " : " ";
      line += move_to_uci(pos.played);
    }
  }
  analyse_engine_close(engine);
}

std::string analyse_game_jsonl(const analyse_game_t& game) {
  std::string g = std::to_string(game.index);
  if (!game.skipped.empty()) return "{\"game\":" + g + ",\"skipped\":" + json_quote(game.skipped) + "}\n";
  std::string out;
  int count = 0;
  for (size_t i = 0; i < game.positions.size(); i++) {
    const analyse_position_t& pos = game.positions[i];
    if (!pos.selected) continue;
    const analyse_result_t& r = game.results[i];
    count++;
    board_t board;
    board_from_fen(&board, pos.fen.c_str());
    bool white = board.side_to_move == WHITE;
    out += "{\"game\":" + g + ",\"ply\":" + std::to_string(pos.ply) + ",\"fen\":" + json_quote(pos.fen);
    if (pos.played != move_none) {
      out += ",\"played\":\"" + move_to_uci(pos.played) + "\",\"played_san\":" + json_quote(pos.played_san);
    }
    if (r.best != move_none) {
      out +=
          ",\"best\":\"" + move_to_uci(r.best) + "\",\"best_san\":" + json_quote(move_to_san(&board, r.best));
    } else {
      out += ",\"best\":null";
      out += count_legal_moves(&board) == 0
                 ? (board_in_check(&board) ? ",\"end\":\"checkmate\"" : ",\"end\":\"stalemate\"")
                 : "";
    }
    if (r.has_score) {
      out += std::string(",\"score\":{\"") + (r.score.mate ? "mate" : "cp") +
             "\":" + std::to_string(r.score.value) + "}";
      if (r.bound != 0) out += r.bound == 1 ? ",\"bound\":\"upper\"" : ",\"bound\":\"lower\"";
      out += ",\"white_cp\":" + std::to_string(analyse_white_cp(r.score, white));
    } else {
      out += ",\"score\":null,\"white_cp\":null";
    }
    out += ",\"depth\":" + std::to_string(r.depth) + ",\"seldepth\":" + std::to_string(r.seldepth) +
           ",\"nodes\":" + std::to_string(r.nodes) + ",\"pv\":[";
    for (size_t k = 0; k < r.pv.size(); k++) out += (k ? ",\"" : "\"") + move_to_uci(r.pv[k]) + "\"";
    out += "],\"ms\":" + std::to_string((long long)std::llround(r.ms)) + "}\n";
  }
  return out + "{\"game\":" + g + ",\"positions\":" + std::to_string(count) + "}\n";
}

// Needs one result for each position, as analyse_run_game leaves them, so a skipped game must not
// be passed in.
std::string analyse_game_pgn(const analyse_game_t& game, const std::string& engine_id,
                             const analyse_budget_t& budget) {
  const pgn_game_t& src = game.source;
  std::string out;
  auto tag = [&](const std::string& name, const std::string& value) {
    std::string v;
    for (char c : value) {
      if (c == '"' || c == '\\') v += '\\';
      v += c;
    }
    out += "[" + name + " \"" + v + "\"]\n";
  };
  for (const auto& t : src.tags) {
    // These two tags are written anew below, so copies from the source would appear twice.
    if (t.first != "Annotator" && t.first != "AnalysisBudget") tag(t.first, t.second);
  }
  if (src.tags.empty() && !src.fen.empty()) {
    tag("SetUp", "1");
    // Cuts the "fen " prefix that analyse_prepare put before the checked FEN.
    tag("FEN", game.start.substr(4));
  }
  tag("Annotator", engine_id);
  tag("AnalysisBudget", analyse_budget_text(budget));
  out += "\n";
  std::string text;
  size_t column = 0;
  // Movetext lines kept under 80 columns, as export format wants.
  auto word = [&](const std::string& w) {
    // The joining space counts too: at column 70 a word of 8 still fits at 79, while one of 9
    // starts a new line. A word is never split, even if it is longer than a line.
    if (column > 0 && column + 1 + w.size() > 79) {
      text += "\n";
      column = 0;
    } else if (column > 0) {
      text += " ";
      column++;
    }
    text += w;
    column += w.size();
  };
  // Black's move gets a number such as "12..." only at the start or after a comment or variation
  // has interrupted the moves.
  bool need_number = true;
  for (size_t i = 0; i + 1 < game.positions.size(); i++) {
    const analyse_position_t& pos = game.positions[i];
    bool white = side_is_white(pos.fen);
    int fullmove = fullmove_of(pos.fen);
    if (white || need_number) word(std::to_string(fullmove) + (white ? "." : "..."));
    need_number = false;
    const analyse_result_t& before = game.results[i];
    move_mark_t mark = MARK_NONE;
    uci_score_t after;
    // A mark compares the scores on both sides of the move, so both positions must have been
    // selected and scored.
    bool have_after = game.positions[i + 1].selected && score_after(game, i + 1, &after);
    if (pos.selected && before.has_score && have_after) mark = move_mark(before.score, after);
    word(pos.played_san + move_mark_nag(mark));
    const analyse_result_t& next = game.results[i + 1];
    if (game.positions[i + 1].selected && next.has_score) {
      word("{[%eval " + eval_text(next, !white) + "]}");
      need_number = true;
    }
    if (mark != MARK_NONE && before.best != move_none && before.best != pos.played) {
      // The better move, with the line the search expects after it.
      board_t board;
      board_from_fen(&board, pos.fen.c_str());
      word("(" + std::to_string(fullmove) + (white ? "." : "...") + " " + move_to_san(&board, before.best));
      word("{[%eval " + eval_text(before, white) + "]}");
      undo_record_t undo;
      board_make_move(&board, before.best, &undo);
      bool side_white = !white;
      // The number of White's next move in the variation. If White's 12th is replaced, this starts
      // at 12 and Black's reply raises it to 13; if Black's 12th is replaced, White's next is
      // already 13.
      int number = white ? fullmove : fullmove + 1;
      // The board already has the best move played, so the rest of the line is legal on it only if
      // the line begins with that move.
      bool line_follows = !before.pv.empty() && before.pv[0] == before.best;
      for (size_t k = 1; line_follows && k < before.pv.size(); k++) {
        if (side_white) word(std::to_string(number) + ".");
        word(move_to_san(&board, before.pv[k]));
        board_make_move(&board, before.pv[k], &undo);
        if (!side_white) number++;
        side_white = !side_white;
      }
      // Appended directly, since word would put a space before the bracket; the column is
      // therefore updated by hand.
      text += ")";
      column++;
      need_number = true;
    }
  }
  word(src.result.empty() ? "*" : src.result);
  return out + text + "\n\n";
}
