// A search of a test's own: its own context on its own table (sized from
// `Hash` as the engine's is), reading no input, its protocol lines
// silenced while it lives. Nothing process-wide is reset or borrowed.
#pragma once

#include "base/console.h"
#include "base/util.h"
#include "search/context.h"
#include "search/hash.h"
#include "search/state.h"

class test_search_t {
 public:
  test_search_t() {
    hash_init(&table);
    hash_alloc(&table);
    ctx = (search_context_t*)my_malloc(sizeof(search_context_t));
    search_context_init(ctx, &table, nullptr);
    console_ = console_installed();
    console_install(&console_silent);
  }
  ~test_search_t() {
    console_install(console_);
    my_free(ctx);
    hash_free(&table);
  }
  test_search_t(const test_search_t&) = delete;
  test_search_t& operator=(const test_search_t&) = delete;

  // A new search of `fen` to `depth` on an empty table, as bench runs one.
  void run(const char* fen, int depth);

  hash_table_t table;
  search_context_t* ctx;

 private:
  const console_t* console_;
};
