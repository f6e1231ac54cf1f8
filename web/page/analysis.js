// Analysis built from single searches. Lines: one line is `go infinite`;
// two or three are searched in turn, line k with `searchmoves` leaving out
// the first moves of lines 1…k−1, each to depth d, then all to d+1.
// Whole game: each position of the main line to a fixed budget, one after
// the other, and the marks of the moves from the scores.
import { Chess } from 'chess.js';
import { markMove, negate, MARKS } from './marks.js';

const MAX_DEPTH = 60;

export function legalUci(fen) {
  return new Chess(fen).moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

export class LineAnalysis {
  // target: { fen, moves, rootFen } (rootFen: the position analysed);
  // onUpdate(lines) with lines[k] = { depth, seldepth, score, bound, pv, nodes, nps }.
  constructor(session, target, count, onUpdate) {
    this.session = session;
    this.target = target;
    this.legal = legalUci(target.rootFen);
    this.count = Math.max(1, Math.min(count, this.legal.length));
    this.onUpdate = onUpdate;
    this.lines = [];
    this.search = null;
    this.stopped = false;
    this.onlyMove = this.legal.length === 1;
  }

  start() {
    if (this.legal.length === 0) return;
    if (this.count === 1) this.go(0, 'infinite', Infinity);
    else this.round(1, 0);
  }

  go(k, go, budgetMs, done) {
    this.search = this.session.start({
      ...this.target,
      go,
      budgetMs,
      purpose: 'analyse',
      onInfo: (info) => {
        if (!info.pv || info.pv.length === 0 || !info.score) {
          if (this.lines[k] && info.nodes !== undefined) {
            this.lines[k].nodes = info.nodes;
            if (info.nps) this.lines[k].nps = info.nps;
            this.onUpdate(this.lines);
          }
          return;
        }
        // A round's search starts again from depth 1: a line keeps its
        // deeper result from the round before until the new one is as deep,
        // and a bound is shown only when the line has nothing better.
        const old = this.lines[k];
        if (old && (info.depth < old.depth || (info.bound && !old.bound && info.depth === old.depth))) return;
        let nps = info.nps;
        if (!nps && info.nodes !== undefined && info.time > 0) nps = (info.nodes * 1000) / info.time;
        this.lines[k] = { ...info, nps, move: info.pv[0] };
        this.onUpdate(this.lines);
      },
      onDone: (best) => done?.(best),
    });
  }

  round(depth, k) {
    if (this.stopped || depth > MAX_DEPTH) return;
    const excluded = new Set(this.lines.slice(0, k).map((l) => l?.move));
    const moves = this.legal.filter((m) => !excluded.has(m));
    this.go(k, `depth ${depth} searchmoves ${moves.join(' ')}`, Infinity, () => {
      // Lines in order of their scores once a round is complete.
      if (k + 1 < this.count) this.round(depth, k + 1);
      else this.round(depth + 1, 0);
    });
  }

  stop() {
    this.stopped = true;
    this.session.cancel(this.search);
  }
}

// budget: { depth } or { movetime } (ms). tree: GameTree. onProgress(done, total).
export class GameAnalysis {
  constructor(session, tree, budget, onProgress, onDone) {
    this.session = session;
    this.tree = tree;
    this.budget = budget;
    this.onProgress = onProgress;
    this.onDone = onDone;
    this.nodes = [tree.root, ...tree.mainline()];
    this.index = 0;
    this.search = null;
    this.cancelled = false;
    this.startedAt = performance.now();
  }

  start() {
    this.next();
  }

  next() {
    if (this.cancelled) return;
    this.onProgress(this.index, this.nodes.length);
    if (this.index >= this.nodes.length) {
      this.elapsedMs = performance.now() - this.startedAt;
      // The marks, then the page's redraw, each in a task of its own.
      setTimeout(() => {
        if (this.cancelled) return;
        this.summary = annotate(this.tree);
        setTimeout(() => !this.cancelled && this.onDone(this), 0);
      }, 0);
      return;
    }
    const node = this.nodes[this.index];
    const ending = this.tree.ending(node);
    if (ending && (ending.kind === 'checkmate' || ending.kind === 'stalemate')) {
      node.score = { kind: ending.kind === 'checkmate' ? 'mate' : 'cp', value: 0 };
      node.best = null;
      this.index++;
      this.next();
      return;
    }
    const go = this.budget.depth ? `depth ${this.budget.depth}` : `movetime ${this.budget.movetime}`;
    let last = null;
    this.search = this.session.start({
      fen: this.tree.startFen,
      moves: this.tree.uciPath(node),
      go,
      budgetMs: this.budget.movetime || 60000,
      purpose: 'game',
      onInfo: (info) => {
        if (info.score && info.pv && info.pv.length && !info.bound) last = info;
      },
      onDone: (best) => {
        if (last) node.score = last.score;
        node.best = best;
        node.bestPv = last?.pv || [best];
        this.index++;
        this.next();
      },
    });
  }

  cancel() {
    this.cancelled = true;
    this.session.cancel(this.search);
  }
}

// The marks of the main line's moves from the scores of its positions: the
// NAG of the mark replaces any earlier move mark, and the better move is
// kept as node.better. Returns the summary per side.
export function annotate(tree) {
  const summary = { w: { loss: 0, moves: 0 }, b: { loss: 0, moves: 0 } };
  for (const side of ['w', 'b']) for (const m of MARKS) summary[side][m.name] = 0;
  for (const node of tree.mainline()) {
    const before = node.parent.score;
    if (!before || !node.score) continue;
    const side = node.parent.fen.split(' ')[1];
    const { drop, mark } = markMove(before, negate(node.score));
    node.drop = drop;
    node.mark = mark ? mark.name : null;
    node.nags = node.nags.filter((n) => ![2, 4, 6].includes(n));
    if (mark) node.nags.unshift(mark.nag);
    node.better = mark && node.parent.best && node.parent.best !== node.uci ? node.parent.best : null;
    // The better line goes into the tree as a variation, as exports show it.
    if (node.better && !node.parent.children.some((c) => c.uci === node.better)) {
      let at = node.parent;
      for (const uci of (node.parent.bestPv || [node.better]).slice(0, 8)) {
        const next = tree.play(at, uci);
        if (!next) break;
        at = next;
      }
    }
    summary[side].moves++;
    summary[side].loss += Math.max(0, drop);
    if (mark) summary[side][mark.name]++;
  }
  for (const side of ['w', 'b']) summary[side].average = summary[side].moves ? summary[side].loss / summary[side].moves : 0;
  return summary;
}
