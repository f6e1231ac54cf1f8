// The board: chessground showing a node's position, the legal moves when the
// user may move, the best move as an arrow, and the promotion choice.
import { Chessground } from 'chessground';
import { Chess } from 'chess.js';

const colourName = (c) => (c === 'w' ? 'white' : 'black');

export function legalDests(fen) {
  const dests = new Map();
  for (const m of new Chess(fen).moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

export class BoardView {
  // onMove(uci) for a move made on the board.
  constructor(el, chooser, onMove) {
    this.el = el;
    this.chooser = chooser;
    this.onMove = onMove;
    this.fen = '';
    this.cg = Chessground(el, {
      coordinates: true,
      movable: { free: false, showDests: true, events: { after: (o, d) => this.moved(o, d) } },
      premovable: { enabled: false },
      highlight: { lastMove: true, check: true },
      animation: { duration: 150 },
      drawable: { enabled: true },
    });
    chooser.addEventListener('click', (e) => {
      const piece = e.target.closest('button')?.dataset.piece;
      if (piece && this.pending) this.finishPromotion(piece);
    });
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && this.pending) this.cancelPromotion();
    });
  }

  // node: the shown position; canMove: whether the user may move there.
  show(node, canMove) {
    this.cancelPromotion(false);
    const game = new Chess(node.fen);
    this.fen = node.fen;
    this.el.dataset.fen = node.fen;
    const last = node.uci ? [node.uci.slice(0, 2), node.uci.slice(2, 4)] : undefined;
    this.cg.set({
      fen: node.fen,
      turnColor: colourName(game.turn()),
      check: game.isCheck(),
      lastMove: last,
      movable: { color: canMove ? colourName(game.turn()) : undefined, dests: canMove ? legalDests(node.fen) : new Map() },
    });
  }

  arrow(uci) {
    this.el.dataset.best = uci || '';
    this.cg.setAutoShapes(uci ? [{ orig: uci.slice(0, 2), dest: uci.slice(2, 4), brush: 'paleBlue' }] : []);
  }

  get orientation() {
    return this.cg.state.orientation;
  }

  setOrientation(o) {
    if (this.cg.state.orientation !== o) this.cg.set({ orientation: o });
    this.onOrientation?.(this.orientation);
  }

  flip() {
    this.cg.toggleOrientation();
    this.onOrientation?.(this.orientation);
  }

  moved(from, to) {
    const game = new Chess(this.fen);
    const promotion = game.moves({ verbose: true }).some((m) => m.from === from && m.to === to && m.promotion);
    if (!promotion) {
      this.onMove(from + to);
      return;
    }
    // The pawn waits on its square until the piece is chosen.
    this.pending = from + to;
    const file = to.charCodeAt(0) - 97;
    const col = this.orientation === 'white' ? file : 7 - file;
    this.chooser.style.left = `${col * 12.5}%`;
    this.chooser.classList.toggle('bottom', (to[1] === '8') !== (this.orientation === 'white'));
    this.chooser.hidden = false;
    this.chooser.querySelector('button').focus();
  }

  finishPromotion(piece) {
    const move = this.pending + piece;
    this.pending = null;
    this.chooser.hidden = true;
    this.onMove(move);
  }

  cancelPromotion(redraw = true) {
    if (!this.pending) return;
    this.pending = null;
    this.chooser.hidden = true;
    if (redraw) this.cg.set({ fen: this.fen });
  }
}
