// The evaluation state the tests evaluate with, built by the engine's own
// set-up from the current options. Header-only: the fuzz targets use it too.
#pragma once

#include "eval/eval.h"
#include "shell/startup.h"

// Allocated at first use with the weights the options give then.
inline eval_state_t* test_eval() {
  static eval_state_t state = [] {
    eval_state_t s;
    eval_state_reset(&s);
    startup_option_tables(nullptr, &s);
    return s;
  }();
  return &state;
}

// The weights read again from the options, the piece-square table filled
// from them and the caches emptied, so no entry computed under other
// weights survives.
inline void test_eval_rebuild() { startup_option_tables(nullptr, test_eval()); }
