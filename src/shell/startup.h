// The two halves of table initialisation: the constant tables built once at
// process start-up, and what a front-end record builds from the options at
// its one-time initialisation.
#pragma once

#include "eval/eval.h"
#include "eval/weights.h"
#include "search/context.h"
#include "search/hash.h"

// option_init, then the evaluation's processor check (which counting path
// it takes), and the book closed. Once per process, before any record.
void startup_tables();
// The five weights the options give now.
eval_weights_t startup_weights();
// The book (once per process: the first record to get here opens it), then
// startup_option_tables.
void startup_late_tables(hash_table_t* table, eval_state_t* eval);
// From the options, read once: the piece-square table filled from the
// weights, and, where given, the table sized from `Hash` and the evaluation
// state with those weights. The companion calls it, since none of its
// commands reads the book; either pointer may be null.
void startup_option_tables(hash_table_t* table, eval_state_t* eval);
// A search of the caller's own (the bench's, a test's): the context on
// `table`, reading no input and reporting nothing, with the table and the
// evaluation state set up from the options as a record's one-time
// initialisation sets up its own. Released with startup_search_release.
void startup_search(search_context_t* ctx, hash_table_t* table);
void startup_search_release(search_context_t* ctx, hash_table_t* table);
