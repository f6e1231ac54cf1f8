// The console of the engine in a Web Worker or under Node (prepended to the
// generated loader; worker_library.js holds the functions the engine calls).
//
// Worker: every UCI line comes in as one string message (a string holding
// several lines counts as that many lines) and every line the engine prints
// goes out as one string message, without its newline. A fatal message, the
// native engine's standard error, goes out as one message per line, each
// starting with "fatal: "; the worker then closes itself, as `quit` also
// closes it.
// Node: standard input, output and error and the exit status, as natively.

var zorvekFatalPrefix = 'fatal: ';
var zorvekQueue = []; // lines (byte arrays without their line end) not yet read
var zorvekInputEnded = false;
var zorvekStarted = false; // main has run: lines can be pushed
var zorvekBusy = false; // web_pump runs, perhaps suspended inside a search
var zorvekClosed = false;
var zorvekWaiting = null; // the resume of a read waiting for a line
var zorvekLeave = { zorvekLeave: true }; // thrown by web_exit through the engine's frames
var zorvekEncoder = new TextEncoder();
var zorvekOut, zorvekErr, zorvekEnd, zorvekTurn;

function zorvekCall(f) {
  try {
    f();
  } catch (e) {
    if (e !== zorvekLeave) throw e;
  }
}

function zorvekQueueLine(bytes) {
  var n = bytes.length;
  if (n > 0 && bytes[n - 1] === 13) bytes = bytes.subarray(0, n - 1);
  zorvekQueue.push(bytes);
}

function zorvekPump() {
  if (!zorvekStarted || zorvekClosed) return;
  if (zorvekWaiting) {
    var resume = zorvekWaiting;
    zorvekWaiting = null;
    zorvekCall(resume);
    return;
  }
  if (zorvekBusy) return;
  if (zorvekQueue.length === 0 && !zorvekInputEnded) return;
  zorvekBusy = true;
  zorvekCall(function () {
    Module['_web_pump']();
  });
}

// Runs before the loader has told its environments apart.
var zorvekIsNode = typeof process === 'object' && typeof process.versions === 'object' && !!process.versions.node;

if (zorvekIsNode) {
  var zorvekFs = require('fs');
  var zorvekWriteAll = function (fd, text) {
    try {
      zorvekFs.writeSync(fd, text);
    } catch (e) {
      // The reader has gone: nobody can see a result any more.
      process.exit(0);
    }
  };
  zorvekOut = function (line) {
    zorvekWriteAll(1, line + '\n');
  };
  zorvekErr = function (text) {
    zorvekWriteAll(2, text);
  };
  zorvekEnd = function (status) {
    zorvekClosed = true;
    process.exit(status);
  };
  // One turn of the event loop: the input that arrived meanwhile is read.
  zorvekTurn = setImmediate;
  var zorvekPartial = [];
  process.stdin.on('data', function (chunk) {
    var start = 0;
    for (var i = chunk.indexOf(10); i >= 0; i = chunk.indexOf(10, start)) {
      zorvekPartial.push(chunk.subarray(start, i));
      zorvekQueueLine(new Uint8Array(Buffer.concat(zorvekPartial)));
      zorvekPartial = [];
      start = i + 1;
    }
    if (start < chunk.length) zorvekPartial.push(chunk.subarray(start));
    zorvekPump();
  });
  process.stdin.on('end', function () {
    // A last line without its line end still counts, as natively.
    if (zorvekPartial.length > 0) zorvekQueueLine(new Uint8Array(Buffer.concat(zorvekPartial)));
    zorvekPartial = [];
    zorvekInputEnded = true;
    zorvekPump();
  });
} else {
  zorvekOut = function (line) {
    postMessage(line);
  };
  zorvekErr = function (text) {
    text.split('\n').forEach(function (line) {
      if (line !== '') postMessage(zorvekFatalPrefix + line);
    });
  };
  zorvekEnd = function () {
    zorvekClosed = true;
    close();
  };
  // A message channel is not clamped as nested timers are.
  var zorvekChannel = new MessageChannel();
  var zorvekResume = null;
  zorvekChannel.port1.onmessage = function () {
    var resume = zorvekResume;
    zorvekResume = null;
    if (resume) zorvekCall(resume);
  };
  zorvekTurn = function (resume) {
    zorvekResume = resume;
    zorvekChannel.port2.postMessage(0);
  };
  self.onmessage = function (event) {
    if (typeof event.data !== 'string' || zorvekClosed) return;
    event.data.split('\n').forEach(function (line) {
      zorvekQueueLine(zorvekEncoder.encode(line));
    });
    zorvekPump();
  };
}

Module['print'] = zorvekOut;
Module['printErr'] = function (line) {
  zorvekErr(line + '\n');
};
Module['onAbort'] = function (what) {
  if (zorvekClosed) return;
  zorvekErr('abort(): ' + what + '\n');
  zorvekEnd(1);
};
Module['postRun'] = [
  function () {
    zorvekStarted = true;
    zorvekPump();
  },
];
