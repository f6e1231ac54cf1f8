// The engine's option table, listed by `uci` and changed by `setoption`.
#pragma once

struct option_t {
  const char* name;
  bool listed;
  const char* default_value;
  const char* type;
  const char* extra;
  char* value;
};

void option_init();
// The table, ended by an entry whose name is null; `uci` lists it.
const option_t* option_all();
bool option_set(const char* name, const char* value);
const char* option_get(const char* name);
bool option_get_bool(const char* name);
int option_get_int(const char* name);
const char* option_get_string(const char* name);

// A percentage option as a factor in 1/256 units. Computed wide and kept
// within +-32768 (128 times the default), so an absurd setting cannot
// overflow the evaluation's products; every sane value is exact.
inline int option_weight(int percent) {
  long long w = ((long long)percent * 256 + 50) / 100;
  if (w > 32768) w = 32768;
  if (w < -32768) w = -32768;
  return (int)w;
}
