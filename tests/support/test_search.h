// A search of a test's own: its own context on its own table (sized from
// `Hash` as the engine's is) with its own evaluation caches, reading no
// input and reporting to nothing unless the test installs a reporter.
// Nothing process-wide is reset or borrowed.
#pragma once

#include "base/util.h"
#include "search/context.h"
#include "search/hash.h"

class test_search_t {
 public:
  test_search_t();
  ~test_search_t();
  test_search_t(const test_search_t&) = delete;
  test_search_t& operator=(const test_search_t&) = delete;

  // A new search of `fen` to `depth` on an empty table, as bench runs one.
  void run(const char* fen, int depth);

  hash_table_t table;
  search_context_t* ctx;
};
