// The move list: the tree with its variations in brackets, the shown move
// highlighted, marks as glyphs; a click on a move shows it.
import { markClass } from '../marks.js';
import { moveNumber, NAG_GLYPHS } from '../tree.js';
import { onNodeClick } from './pick.js';

export class MovesView {
  constructor(el, onPick) {
    this.el = el;
    onNodeClick(el, onPick);
  }

  render(tree, current) {
    const out = document.createDocumentFragment();
    const move = (parent, node, force, into) => {
      const black = parent.fen.split(' ')[1] === 'b';
      if (!black || force) {
        const num = document.createElement('span');
        num.className = 'num';
        num.textContent = moveNumber(node.ply - 1, black);
        into.append(num);
      }
      const span = document.createElement('span');
      span.className = 'move';
      span.dataset.id = node.id;
      span.dataset.uci = node.uci;
      const glyph = node.nags.map((n) => NAG_GLYPHS[n]).find(Boolean) || '';
      span.textContent = node.san + glyph;
      const mark = markClass(node.nags);
      if (mark) span.classList.add(mark);
      if (node === current) {
        span.classList.add('current');
        span.setAttribute('aria-current', 'true');
      }
      if (node.better) span.title = `Better: ${node.betterSan || node.better}`;
      into.append(span);
      if (node.comment) {
        const c = document.createElement('span');
        c.className = 'comment';
        c.textContent = node.comment;
        into.append(c);
        return true;
      }
      return false;
    };
    const line = (parent, force, into) => {
      let f = force;
      for (let n = parent; n.children.length; n = n.children[0]) {
        const [main, ...others] = n.children;
        f = move(n, main, f, into);
        for (const v of others) {
          const box = document.createElement('span');
          box.className = 'variation';
          move(n, v, true, box);
          line(v, false, box);
          into.append(box);
          f = true;
        }
      }
    };
    line(tree.root, true, out);
    this.el.replaceChildren(out);
    this.el.querySelector('.current')?.scrollIntoView?.({ block: 'nearest' });
  }
}
