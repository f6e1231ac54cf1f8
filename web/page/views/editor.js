// The position editor: a free board, a palette of pieces to put or take
// away, side to move, castling rights and the en passant square; the FEN
// it makes, or why it is not a position.
import { Chessground } from 'chessground';
import { setupFen } from '../position.js';

const $ = (id) => document.getElementById(id);
const ROLES = { K: 'king', Q: 'queen', R: 'rook', B: 'bishop', N: 'knight', P: 'pawn' };
const EMPTY = '8/8/8/8/8/8/8/8';

export class EditorView {
  constructor(onUse) {
    this.el = $('editor');
    this.tool = 'move';
    this.cg = null;
    this.onUse = onUse;
  }

  // The editor's board and handlers are made at its first opening: the
  // page's start does not pay for them.
  build() {
    this.cg = Chessground($('editor-board'), {
      fen: EMPTY,
      movable: { free: true, color: 'both' },
      draggable: { deleteOnDropOff: true },
      premovable: { enabled: false },
      highlight: { lastMove: false },
      animation: { enabled: false },
      events: { change: () => this.update() },
    });
    // With a piece chosen a click puts it (or takes one away): the board
    // does not see that click, so nothing is dragged or selected.
    $('editor-board').addEventListener(
      'pointerdown',
      (e) => {
        if (this.tool === 'move') return;
        e.stopPropagation();
        e.preventDefault();
        const r = $('editor-board').getBoundingClientRect();
        let file = Math.floor(((e.clientX - r.left) / r.width) * 8);
        let rank = 7 - Math.floor(((e.clientY - r.top) / r.height) * 8);
        if (this.cg.state.orientation === 'black') {
          file = 7 - file;
          rank = 7 - rank;
        }
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8) this.put(String.fromCharCode(97 + file) + (rank + 1));
      },
      true,
    );
    $('palette').addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (!b) return;
      this.tool = b.dataset.piece;
      for (const x of $('palette').children) x.classList.toggle('chosen', x === b);
    });
    for (const id of ['editor-turn', 'castle-K', 'castle-Q', 'castle-k', 'castle-q', 'editor-ep']) {
      $(id).addEventListener('input', () => this.update());
      $(id).addEventListener('change', () => this.update());
    }
    $('editor-fen').addEventListener('change', () => this.load($('editor-fen').value));
    $('editor-start').addEventListener('click', () => this.load('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'));
    $('editor-clear').addEventListener('click', () => this.load(`${EMPTY} w - - 0 1`));
    $('editor-close').addEventListener('click', () => this.close());
    $('editor-analyse').addEventListener('click', () => this.use('analyse'));
    $('editor-play').addEventListener('click', () => this.use('play'));
  }

  open(fen) {
    if (!this.cg) this.build();
    this.el.hidden = false;
    this.load(fen);
    this.cg.redrawAll();
    this.el.scrollIntoView({ block: 'start' });
  }

  close() {
    this.el.hidden = true;
  }

  load(fen) {
    const f = String(fen).trim().split(/\s+/);
    this.cg.set({ fen: f[0] || EMPTY });
    $('editor-turn').value = f[1] === 'b' ? 'b' : 'w';
    for (const c of 'KQkq') $(`castle-${c}`).checked = (f[2] || '').includes(c);
    $('editor-ep').value = f[3] && f[3] !== '-' ? f[3] : '';
    this.update();
  }

  put(key) {
    if (this.tool === 'move') return;
    const pieces = new Map();
    pieces.set(key, this.tool ? { role: ROLES[this.tool[1]], color: this.tool[0] === 'w' ? 'white' : 'black' } : undefined);
    this.cg.setPieces(pieces);
    this.update();
  }

  fields() {
    const castling = [...'KQkq'].filter((c) => $(`castle-${c}`).checked).join('');
    return [this.cg.getFen(), $('editor-turn').value, castling, $('editor-ep').value];
  }

  update() {
    const verdict = setupFen(...this.fields());
    const [placement, turn, castling, ep] = this.fields();
    $('editor-fen').value = verdict.ok ? verdict.fen : `${placement} ${turn} ${castling || '-'} ${ep || '-'} 0 1`;
    $('editor-error').textContent = verdict.ok ? '' : verdict.error;
    $('editor-analyse').disabled = !verdict.ok;
    $('editor-play').disabled = !verdict.ok;
    this.verdict = verdict;
    return verdict;
  }

  use(how) {
    const verdict = this.update();
    if (!verdict.ok) return;
    this.close();
    this.onUse(verdict.fen, how);
  }
}
