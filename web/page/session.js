// The engine session: searches one at a time, each carrying the position it
// is for (a start FEN and the moves to it) and its purpose. A search is sent
// only once the one before has given its bestmove, so every info line
// belongs to the search in flight; a cancelled search is stopped and its
// lines and answer go nowhere. Nothing here knows the page.
import { parseInfo } from './position.js';

// How long past its own limit a search may go without a bestmove before the
// worker counts as hung and is replaced.
const GRACE_MS = 5000;

let nextId = 1;

export class EngineSession {
  // engine: { ready, send(line), died(reason) }; onChange() after every
  // change of what runs (for the status line).
  constructor(engine, onChange = () => {}) {
    this.engine = engine;
    this.onChange = onChange;
    this.queue = [];
    this.running = null;
    this.lastStopLatencyMs = null;
  }

  // request: { fen, moves, go, purpose, budgetMs, onInfo(info, search),
  // onDone(bestmove, search) }. Returns the search.
  start(request) {
    const search = { id: nextId++, moves: [], budgetMs: Infinity, cancelled: false, stopSentAt: null, ...request };
    this.queue.push(search);
    this.pump();
    return search;
  }

  // A command for the engine between searches (ucinewgame, setoption).
  command(line) {
    this.queue.push({ id: nextId++, command: line });
    this.pump();
  }

  cancel(search) {
    if (!search || search.cancelled) return;
    search.cancelled = true;
    const i = this.queue.indexOf(search);
    if (i >= 0) this.queue.splice(i, 1);
    if (search === this.running && search.stopSentAt === null) {
      search.stopSentAt = performance.now();
      search.deadline = Math.min(search.deadline, search.stopSentAt + GRACE_MS);
      this.engine.send('stop');
    }
    this.onChange();
  }

  cancelAll(purpose = null) {
    for (const s of [this.running, ...this.queue]) if (s && !s.command && (!purpose || s.purpose === purpose)) this.cancel(s);
  }

  // The live search of that purpose (running or waiting), if any.
  active(purpose) {
    return [this.running, ...this.queue].find((s) => s && !s.command && !s.cancelled && s.purpose === purpose) || null;
  }

  get busy() {
    return this.running !== null || this.queue.some((s) => !s.command);
  }

  pump() {
    while (!this.running && this.engine.ready && this.queue.length) {
      const next = this.queue.shift();
      if (next.command) {
        this.engine.send(next.command);
        continue;
      }
      this.running = next;
      next.startedAt = performance.now();
      next.deadline = next.startedAt + next.budgetMs + GRACE_MS;
      this.engine.send(`position fen ${next.fen}` + (next.moves.length ? ` moves ${next.moves.join(' ')}` : ''));
      this.engine.send(`go ${next.go}`);
    }
    this.onChange();
  }

  line(text) {
    const search = this.running;
    if (!search) return;
    if (text.startsWith('bestmove ')) {
      this.running = null;
      if (search.stopSentAt !== null) this.lastStopLatencyMs = performance.now() - search.stopSentAt;
      if (!search.cancelled) search.onDone?.(text.split(' ')[1], search);
      this.pump();
      return;
    }
    if (search.cancelled) return;
    const info = parseInfo(text);
    if (info) search.onInfo?.(info, search);
  }

  // The worker is gone: what it ran is lost; a live search starts again in
  // the fresh worker, from the queue's head.
  dead() {
    const s = this.running;
    this.running = null;
    if (s && !s.cancelled) {
      s.stopSentAt = null;
      s.restarted = true;
      this.queue.unshift(s);
    }
    this.onChange();
  }

  // Called now and then: a search far past its limit means a hung worker.
  overdue() {
    return this.running !== null && performance.now() > this.running.deadline;
  }
}
