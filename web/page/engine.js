// The page's side of the worker: one UCI line per message each way. A line
// starting with "fatal: " is the engine's fatal message; after it, or after
// any error of the worker, the worker is gone and a fresh one is started.
export const FATAL_PREFIX = 'fatal: ';

export class Engine {
  constructor(url, handlers) {
    this.url = url;
    this.handlers = handlers; // onLine(line), onReady(), onDead(reason)
    this.worker = null;
    this.ready = false;
    this.generation = 0;
    this.failures = 0; // deaths in a row before an engine got ready
    this.start();
  }

  start() {
    const generation = ++this.generation;
    this.ready = false;
    this.startedAt = performance.now();
    const worker = new Worker(this.url);
    this.worker = worker;
    worker.onmessage = (event) => {
      if (generation !== this.generation) return;
      const line = String(event.data);
      if (line.startsWith(FATAL_PREFIX)) {
        this.died(line.slice(FATAL_PREFIX.length));
        return;
      }
      if (line === 'uciok' && !this.ready) {
        this.uciokAt = performance.now();
        this.send('isready');
        return;
      }
      if (line === 'readyok' && !this.ready) {
        this.ready = true;
        this.failures = 0;
        clearTimeout(this.startTimer);
        this.handlers.onReady();
        return;
      }
      this.handlers.onLine(line);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (generation === this.generation) this.died(event.message || 'the worker failed');
    };
    // A worker that cannot even answer `uci` is as good as dead.
    this.startTimer = setTimeout(() => {
      if (generation === this.generation && !this.ready) this.died('no answer to uci');
    }, 15000);
    worker.postMessage('uci');
  }

  send(line) {
    if (this.worker) this.worker.postMessage(line);
  }

  died(reason) {
    clearTimeout(this.startTimer);
    if (!this.ready) this.failures++;
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.ready = false;
    this.generation++;
    this.handlers.onDead(reason);
    // A worker that cannot start (a missing file, say) is retried ever more
    // slowly rather than in a tight loop.
    const delay = this.failures === 0 ? 0 : Math.min(30000, 500 * 2 ** this.failures);
    setTimeout(() => this.start(), delay);
  }
}
