// The engine panel: depth, score, nodes and speed of the first line, and up
// to three lines, each with its first move in data-move; a click on a move
// of a line plays the line up to it.
import { Chess } from 'chess.js';
import { scoreText } from '../position.js';

const $ = (id) => document.getElementById(id);

export class EnginePanel {
  constructor(onPlayLine) {
    this.list = $('engine-lines');
    this.list.addEventListener('click', (e) => {
      const m = e.target.closest('[data-index]');
      const li = e.target.closest('[data-line]');
      if (m && li && this.shown) onPlayLine(this.shown[Number(li.dataset.line)].pv.slice(0, Number(m.dataset.index) + 1));
    });
    this.shown = null;
  }

  clear(note = '') {
    for (const id of ['info-depth', 'info-score', 'info-nodes', 'info-nps']) $(id).textContent = '–';
    if (note) $('info-depth').textContent = note;
    this.list.replaceChildren();
    this.shown = null;
  }

  // lines: as LineAnalysis keeps them; fen: the position they are for.
  show(lines, fen, onlyMove) {
    const white = fen.split(' ')[1] === 'w';
    const first = lines[0];
    if (!first) return;
    $('info-depth').textContent = onlyMove ? 'only move' : first.seldepth ? `${first.depth}/${first.seldepth}` : `${first.depth}`;
    const bound = first.bound === 'lowerbound' ? ' ≥' : first.bound === 'upperbound' ? ' ≤' : '';
    $('info-score').textContent = scoreText(first.score, white) + bound;
    const nodes = lines.reduce((a, l) => Math.max(a, l?.nodes || 0), 0);
    if (nodes) $('info-nodes').textContent = nodes.toLocaleString('en');
    const nps = lines.find((l) => l?.nps)?.nps;
    if (nps) $('info-nps').textContent = `${Math.round(nps / 1000).toLocaleString('en')} kN/s`;
    this.shown = lines;
    const items = lines.map((l, k) => {
      const li = document.createElement('li');
      li.dataset.testid = 'engine-line';
      li.setAttribute('data-testid', 'engine-line');
      li.dataset.line = k;
      li.dataset.move = l.move;
      const score = document.createElement('b');
      score.textContent = scoreText(l.score, white);
      li.append(score, ' ');
      const game = new Chess(fen);
      l.pv.forEach((uci, i) => {
        const num = game.moveNumber();
        const black = game.turn() === 'b';
        let m;
        try {
          m = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
        } catch (e) {
          m = null;
        }
        if (!m) {
          li.dataset.cut = '1';
          return;
        }
        if (li.dataset.cut) return;
        if (!black || i === 0) li.append(`${num}${black ? '...' : '.'} `);
        const s = document.createElement('span');
        s.className = 'pv-move';
        s.dataset.index = i;
        s.textContent = m.san;
        li.append(s, ' ');
      });
      return li;
    });
    this.list.replaceChildren(...items);
  }
}
