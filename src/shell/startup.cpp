/*
 * Prepares what a search needs in two steps. startup_tables sets up the options and constant
 * tables first; startup_option_tables later turns the options' current values into table size,
 * piece-square values and evaluation state. Both startup_late_tables and startup_search end in
 * that second step.
 */
#include "shell/startup.h"

#include <mutex>

#include "base/option.h"
#include "eval/pst_fill.h"
#include "shell/book.h"

void startup_tables() {
  option_init();
  eval_tables_init();
  book_init();
}

eval_weights_t startup_weights() {
  eval_weights_t w;
  w.material = option_weight(option_get_int("Material"));
  w.piece_activity = option_weight(option_get_int("Piece Activity"));
  w.king_safety = option_weight(option_get_int("King Safety"));
  w.pawn_structure = option_weight(option_get_int("Pawn Structure"));
  w.passed_pawns = option_weight(option_get_int("Passed Pawns"));
  return w;
}

void startup_late_tables(hash_table_t* table, eval_state_t* eval) {
  // The book is the process's: records made later (tests, batch workers)
  // find it as the first one left it.
  static std::once_flag book_opened;
  // Runs for the first caller only, so a later change of OwnBook or BookFile has no effect here.
  std::call_once(book_opened, [] {
    if (option_get_bool("OwnBook")) book_open(option_get_string("BookFile"));
  });
  startup_option_tables(table, eval);
}

void startup_option_tables(hash_table_t* table, eval_state_t* eval) {
  // Read once, so the piece-square table and the evaluation state get the same weights.
  const eval_weights_t weights = startup_weights();
  if (table != nullptr) hash_alloc(table, option_get_int("Hash"));
  pst_fill(&weights);
  if (eval != nullptr) eval_state_alloc(eval, &weights);
}

void startup_search(search_context_t* ctx, hash_table_t* table) {
  hash_init(table);
  search_context_init(ctx, table);
  startup_option_tables(table, &ctx->eval);
}

void startup_search_release(search_context_t* ctx, hash_table_t* table) {
  eval_state_free(&ctx->eval);
  hash_free(table);
}
