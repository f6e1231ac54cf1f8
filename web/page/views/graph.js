// The evaluation graph of the main line: White's winning chances after each
// ply, a point per ply, the marked moves coloured; a click shows the ply.
import { markClass, winPercent } from '../marks.js';
import { moveNumber } from '../tree.js';
import { onNodeClick } from './pick.js';

const NS = 'http://www.w3.org/2000/svg';

export class GraphView {
  constructor(el, onPick) {
    this.el = el;
    onNodeClick(el, onPick);
  }

  render(tree, current) {
    const nodes = tree.mainline();
    if (!nodes.some((n) => n.score)) {
      this.el.replaceChildren();
      this.el.hidden = true;
      return;
    }
    this.el.hidden = false;
    const w = 600;
    const h = 100;
    const svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
    svg.setAttribute('preserveAspectRatio', 'none');
    svg.setAttribute('role', 'img');
    const x = (i) => (nodes.length === 1 ? w / 2 : (i * w) / (nodes.length - 1));
    const y = (n) => {
      if (!n.score) return h / 2;
      const white = n.fen.split(' ')[1] === 'w';
      if (n.score.kind === 'mate' && n.score.value === 0) return white ? h : 0;
      const s = white ? n.score : { kind: n.score.kind, value: -n.score.value };
      return h - (winPercent(s) * h) / 100;
    };
    const mid = document.createElementNS(NS, 'line');
    Object.entries({ x1: 0, x2: w, y1: h / 2, y2: h / 2, class: 'mid' }).forEach(([k, v]) => mid.setAttribute(k, v));
    const area = document.createElementNS(NS, 'polygon');
    area.setAttribute('class', 'area');
    area.setAttribute('points', `0,${h} ` + nodes.map((n, i) => `${x(i).toFixed(1)},${y(n).toFixed(1)}`).join(' ') + ` ${w},${h}`);
    svg.append(area, mid);
    nodes.forEach((n, i) => {
      const c = document.createElementNS(NS, 'circle');
      c.setAttribute('cx', x(i).toFixed(1));
      c.setAttribute('cy', y(n).toFixed(1));
      c.setAttribute('r', n === current ? 5 : 3);
      c.dataset.id = n.id;
      c.dataset.ply = n.ply;
      const mark = markClass(n.nags);
      c.setAttribute('class', `point ${mark || ''} ${n === current ? 'current' : ''}`);
      const title = document.createElementNS(NS, 'title');
      title.textContent = `${moveNumber(n.ply - 1, n.ply % 2 === 0)} ${n.san}${mark ? ` (${mark})` : ''}`;
      c.append(title);
      svg.append(c);
    });
    this.el.replaceChildren(svg);
  }
}
