#include "shell/startup.h"

#include "base/option.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "position/attack.h"
#include "position/key.h"
#include "position/square.h"
#include "search/hash.h"
#include "shell/book.h"

void startup_tables() {
  option_init();
  square_init();
  piece_init();
  pawn_tables_init();
  value_init();
  distance_init();
  attack_init();
  key_init();
  hash_init(&hash_table);
  book_init();
}

void startup_late_tables() {
  if (option_get_bool("OwnBook")) book_open(option_get_string("BookFile"));
  startup_option_tables();
}

void startup_option_tables() {
  hash_alloc(&hash_table);
  pawn_init();
  pawn_alloc();
  material_init();
  material_alloc();
  pst_init();
  eval_init();
}
