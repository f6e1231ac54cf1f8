// The engine's front end inside a Web Worker or under Node: the same engine as
// the native one, with its console on the JavaScript side (worker_pre.js and
// worker_library.js). The worker's message handler queues each UCI line and,
// while the engine is idle, pushes the queue through the dispatcher; during a
// search the periodic input check yields to the event loop now and then so
// that lines sent meanwhile reach the queue.
#include <emscripten.h>

#include <cstddef>
#include <cstdlib>

#include "base/console.h"
#include "search/limits.h"
#include "shell/uci.h"

extern "C" {
// 0: the queue is empty; 1: a line is queued; 2: no line is queued and input has ended.
int web_queue_state();
// The oldest queued line as a heap copy (NUL-terminated), or null if none.
char* web_queue_take();
// Suspends the engine (Asyncify) for one turn of the event loop.
void web_yield();
// Suspends the engine until a line or the end of input is queued.
void web_wait();
void web_write(const char* text, size_t length);
void web_write_error(const char* text);
[[noreturn]] void web_exit(int status);
void web_pump_done();
}

namespace {

// The search checks input every SEARCH_CHECK_INTERVAL nodes, every few
// milliseconds; a turn of the event loop costs 0.1 to 0.2 ms. At most one
// turn in 8 ms keeps the yields under 3 % of the search however fast the
// machine, and a `stop` still ends the search within about 10 ms.
constexpr double YIELD_INTERVAL_MS = 8.0;

// The worker's one engine session and its console's state: the runtime
// calls back into them between messages, so they outlive main.
uci_engine_t engine;
double last_yield_ms = 0.0;
char* current_line = nullptr;

// The pump and the search (through the engine's input hook) read only once
// a line is waiting, so the wait is not reached by them; it keeps the read
// true to the console's contract for any other caller.
bool web_read_line(char** line) {
  while (web_queue_state() == 0) web_wait();
  free(current_line);
  current_line = web_queue_take();
  if (current_line == nullptr) return false;
  *line = current_line;
  return true;
}

bool web_line_waiting() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms >= YIELD_INTERVAL_MS) {
    web_yield();
    last_yield_ms = emscripten_get_now();
  }
  return web_queue_state() != 0;
}

void web_console_exit(int status) { web_exit(status); }

const console_t web_console = {web_read_line, web_line_waiting, web_write, web_write_error, web_console_exit};

}  // namespace

// Called by the JavaScript side whenever lines are queued and the engine is
// idle; returns once the queue is empty (after any search those lines
// started), which it reports through web_pump_done.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pump() {
  while (web_queue_state() != 0) {
    char* line = nullptr;
    if (!web_read_line(&line)) web_exit(0);
    uci_handle_line(&engine, line);
  }
  web_pump_done();
}

int main() {
  console_install(&web_console);
  uci_init(&engine, &web_console);
  // The runtime stays alive: from here on, web_pump is called per message.
  return 0;
}
