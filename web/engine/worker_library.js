// The functions the engine's web console (worker_main.cpp) calls; the state
// they share lives in worker_pre.js.
mergeInto(LibraryManager.library, {
  web_queue_state: function () {
    if (zorvekQueue.length > 0) return 1;
    return zorvekInputEnded ? 2 : 0;
  },

  web_queue_take__deps: ['malloc'],
  web_queue_take: function () {
    var bytes = zorvekQueue.shift();
    if (bytes === undefined) return 0;
    var p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAPU8[p + bytes.length] = 0;
    return p;
  },

  web_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      zorvekTurn(function () {
        zorvekCall(wakeUp);
      });
    });
  },

  web_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (zorvekQueue.length > 0 || zorvekInputEnded) {
        wakeUp();
      } else {
        zorvekWaiting = wakeUp;
      }
    });
  },

  web_write: function (text, length) {
    var lines = UTF8ToString(text, length).split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    lines.forEach(zorvekOut);
  },

  web_write_error: function (text) {
    zorvekErr(UTF8ToString(text));
  },

  web_exit: function (status) {
    zorvekEnd(status);
    throw zorvekLeave;
  },

  web_pump_done: function () {
    zorvekBusy = false;
  },
});
