/*
 * Keeps the engine's settings as text in one fixed table and finds them by name, ignoring case.
 * option_init must run before any getter, because the value pointers start out null and are filled
 * from the defaults there. Setting an unknown name just returns false, while getting one ends the
 * program.
 */
#include "base/option.h"

#include "base/console.h"
#include "base/util.h"

namespace {

option_t option_table[] = {
    {"Hash", true, "16", "spin", "min 4 max 1024", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "true", "check", "", nullptr},
    {"BookFile", true, "book_small.bin", "string", "", nullptr},
    {"NullMove Pruning", true, "Fail High", "combo", "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction", true, "3", "spin", "min 1 max 3", nullptr},
    {"Verification Search", true, "Endgame", "combo", "var Always var Endgame var Never", nullptr},
    {"Verification Reduction", true, "5", "spin", "min 1 max 6", nullptr},
    {"History Pruning", true, "true", "check", "", nullptr},
    {"History Threshold", true, "60", "spin", "min 0 max 100", nullptr},
    {"Futility Pruning", true, "false", "check", "", nullptr},
    {"Futility Margin", true, "100", "spin", "min 0 max 500", nullptr},
    {"Delta Pruning", true, "false", "check", "", nullptr},
    {"Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {"Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {"Material", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {"Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {"Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

option_t* option_find(const char* name) {
  for (option_t* o = option_table; o->name != nullptr; o++) {
    if (string_equal_nocase(o->name, name)) return o;
  }
  return nullptr;
}

const option_t* option_find_or_die(const char* name) {
  const option_t* o = option_find(name);
  if (o == nullptr) console_fatal("option_get(): unknown option \"%s\"\n", name);
  return o;
}

}  // namespace

void option_init() {
  // Going through option_set gives each value its own heap copy, so a later change frees that copy
  // and not the default's literal.
  for (option_t* o = option_table; o->name != nullptr; o++) option_set(o->name, o->default_value);
}

const option_t* option_all() { return option_table; }

bool option_set(const char* name, const char* value) {
  option_t* o = option_find(name);
  if (o == nullptr) return false;
  // The text is kept as given, without consulting type or extra; the numeric and boolean getters
  // interpret it on each read.
  string_assign(o->value, value);
  return true;
}

// The pointer stays the table's own: the next option_set of the same name frees the text behind
// it.
const char* option_get(const char* name) { return option_find_or_die(name)->value; }

bool option_get_bool(const char* name) {
  const char* v = option_get(name);
  // Any other text, "on" included, reads as false.
  return string_equal_nocase(v, "true") || string_equal_nocase(v, "yes") || string_equal_nocase(v, "1");
}

// Text with no leading number, such as "abc", reads as 0.
int option_get_int(const char* name) { return string_to_int(option_get(name)); }

const char* option_get_string(const char* name) { return option_get(name); }
