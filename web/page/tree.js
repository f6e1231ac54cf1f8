// The game as a tree of moves: the main line is every node's first child,
// the other children are variations. A model only, no page: the tests run
// it under Node. Every node holds the position after its move, so a click
// anywhere shows a board without replaying the game.
import { Chess } from 'chess.js';
import { checkFen } from './position.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The number of half-moves before a position, counted from the game's start
// as its FEN says (full-move number and side to move).
export function plyOfFen(fen) {
  const f = fen.split(' ');
  return (Math.max(1, Number(f[5]) || 1) - 1) * 2 + (f[1] === 'b' ? 1 : 0);
}

// A move's number as PGN writes it: "3." for White, "3..." for Black.
export function moveNumber(ply, black) {
  return `${Math.floor(ply / 2) + 1}${black ? '...' : '.'}`;
}

// The key of a position for repetitions: placement, side, castling, en
// passant (chess.js writes the square only when a capture there is legal).
export const repetitionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

let nextId = 1;

export class GameTree {
  constructor(fen = START_FEN, headers = {}) {
    this.headers = { ...headers };
    this.root = this.makeNode(null, { fen: new Chess(fen).fen() });
  }

  makeNode(parent, fields) {
    const node = {
      id: nextId++,
      parent,
      children: [],
      san: '',
      uci: '',
      fen: '',
      comment: '',
      nags: [],
      score: null, // the engine's score of this position, side to move's view
      ...fields,
    };
    node.ply = parent ? parent.ply + 1 : plyOfFen(node.fen);
    return node;
  }

  get startFen() {
    return this.root.fen;
  }

  find(id) {
    const stack = [this.root];
    while (stack.length) {
      const n = stack.pop();
      if (n.id === id) return n;
      stack.push(...n.children);
    }
    return null;
  }

  // Plays a move (SAN, long algebraic, or { from, to, promotion }) after a
  // node: the child that already has it, or a new one (the main line when it
  // is the first, a variation otherwise). Null when it is not legal there.
  play(parent, move) {
    const game = new Chess(parent.fen);
    let m;
    try {
      if (typeof move === 'string' && /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(move)) {
        m = game.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
      } else m = game.move(move);
    } catch (e) {
      return null;
    }
    const uci = m.from + m.to + (m.promotion || '');
    const old = parent.children.find((c) => c.uci === uci);
    if (old) return old;
    const node = this.makeNode(parent, { san: m.san, uci, fen: game.fen(), captured: !!m.captured });
    parent.children.push(node);
    return node;
  }

  // The nodes from the root to node, both included.
  path(node) {
    const out = [];
    for (let n = node; n; n = n.parent) out.push(n);
    return out.reverse();
  }

  // The main line after node (node not included).
  mainline(node = this.root) {
    const out = [];
    for (let n = node.children[0]; n; n = n.children[0]) out.push(n);
    return out;
  }

  // The moves up to node, long algebraic, for `position fen … moves …`.
  uciPath(node) {
    return this.path(node)
      .slice(1)
      .map((n) => n.uci);
  }

  inMainline(node) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return false;
    return true;
  }

  // The variation holding node becomes the main line of its branch point.
  promote(node) {
    let n = node;
    while (n.parent && n.parent.children[0] === n) n = n.parent;
    if (!n.parent) return false;
    const siblings = n.parent.children;
    siblings.splice(siblings.indexOf(n), 1);
    siblings.unshift(n);
    return true;
  }

  // Takes node and everything after it out; returns its parent.
  remove(node) {
    if (!node.parent) return node;
    const siblings = node.parent.children;
    siblings.splice(siblings.indexOf(node), 1);
    return node.parent;
  }

  // How the game stands at node: the ending that applies, or null. A draw
  // by repetition looks at the path, the others at the position alone.
  ending(node) {
    const game = new Chess(node.fen);
    if (game.isCheckmate()) return { kind: 'checkmate', result: game.turn() === 'w' ? '0-1' : '1-0' };
    if (game.isStalemate()) return { kind: 'stalemate', result: '1/2-1/2' };
    if (game.isInsufficientMaterial()) return { kind: 'insufficient material', result: '1/2-1/2' };
    const key = repetitionKey(node.fen);
    let seen = 0;
    for (const n of this.path(node)) if (repetitionKey(n.fen) === key) seen++;
    if (seen >= 3) return { kind: 'threefold repetition', result: '1/2-1/2' };
    if (Number(node.fen.split(' ')[4]) >= 100) return { kind: 'fifty-move rule', result: '1/2-1/2' };
    return null;
  }
}

// ---- PGN ----

export const NAG_GLYPHS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };
const GLYPH_NAGS = Object.fromEntries(Object.entries(NAG_GLYPHS).map(([n, g]) => [g, Number(n)]));
const HEADER_ORDER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];

// A score (side to move's view) as `[%eval …]` writes it: pawns from White's
// view, or #N for a mate (negative when Black mates).
export function evalText(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if (score.kind === 'mate') return `#${score.value * sign}`;
  return ((score.value * sign) / 100).toFixed(2);
}

export function parseEvalText(text, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  const m = /^#(-?\d+)$/.exec(text);
  if (m) return { kind: 'mate', value: Number(m[1]) * sign };
  const v = Number(text);
  return Number.isFinite(v) ? { kind: 'cp', value: Math.round(v * 100) * sign } : null;
}

function commentOf(node) {
  const parts = [];
  if (node.score) parts.push(`[%eval ${evalText(node.score, node.fen.split(' ')[1] === 'w')}]`);
  if (node.comment) parts.push(node.comment);
  return parts.join(' ');
}

// The tree as PGN: headers, then the moves with variations, NAGs and
// comments, lines of at most 80 columns.
// options: result, endComment (the reason the game ended, in words), bare
// (no headers but the start position: for links).
export function writePgn(tree, options = {}) {
  const result = options.result || tree.headers.Result || '*';
  const headers = options.bare ? {} : { ...tree.headers, Result: result };
  if (tree.startFen !== START_FEN) {
    headers.SetUp = '1';
    headers.FEN = tree.startFen;
  }
  const keys = [...HEADER_ORDER.filter((k) => k in headers), ...Object.keys(headers).filter((k) => !HEADER_ORDER.includes(k))];
  const head = keys.map((k) => `[${k} "${String(headers[k]).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"]`).join('\n');

  const tokens = [];
  const comment = (text) => {
    if (text) tokens.push(`{ ${text.replace(/}/g, ')')} }`);
  };
  const move = (node, forceNumber) => {
    const black = node.parent.fen.split(' ')[1] === 'b';
    let t = node.san;
    const glyphs = node.nags.filter((n) => NAG_GLYPHS[n]);
    if (glyphs.length) t += NAG_GLYPHS[glyphs[0]];
    if (!black) tokens.push(`${moveNumber(node.ply - 1, false)} ${t}`);
    else tokens.push(forceNumber ? `${moveNumber(node.ply - 1, true)} ${t}` : t);
    for (const n of node.nags) if (!NAG_GLYPHS[n] || n !== glyphs[0]) tokens.push(`$${n}`);
    const c = commentOf(node);
    comment(c);
    return c !== '' || node.nags.some((n) => !NAG_GLYPHS[n]);
  };
  // The line from parent on: each main move, then its alternatives.
  const line = (parent, forceNumber) => {
    let force = forceNumber;
    for (let n = parent; n.children.length; n = n.children[0]) {
      const [main, ...others] = n.children;
      force = move(main, force) || false;
      for (const v of others) {
        tokens.push('(');
        comment(v.pre);
        move(v, true);
        line(v, false);
        tokens.push(')');
        force = true;
      }
    }
  };
  comment(tree.root.comment);
  line(tree.root, true);
  comment(options.endComment);
  tokens.push(result);

  const lines = [];
  let current = '';
  for (const t of tokens.join(' ').replace(/\( /g, '(').replace(/ \)/g, ')').split(' ')) {
    if (current && current.length + 1 + t.length > 80) {
      lines.push(current);
      current = t;
    } else current = current ? `${current} ${t}` : t;
  }
  if (current) lines.push(current);
  return head ? `${head}\n\n${lines.join('\n')}\n` : `${lines.join('\n')}\n`;
}

export class PgnError extends Error {
  constructor(line, reason) {
    super(`Line ${line}: ${reason}`);
    this.line = line;
    this.reason = reason;
  }
}

// The first game of a PGN text as a tree; throws a PgnError with the line
// and the reason when the text is not a game.
export function readPgn(text) {
  const src = String(text).replace(/\r\n?/g, '\n');
  let i = 0;
  let line = 1;
  const headers = {};
  let fenLine = 0;
  const fail = (reason) => {
    throw new PgnError(line, reason);
  };
  const skipSpace = () => {
    while (i < src.length) {
      const c = src[i];
      if (c === '\n') {
        line++;
        i++;
        if (src[i] === '%') while (i < src.length && src[i] !== '\n') i++;
      } else if (c === ' ' || c === '\t') i++;
      else if (c === ';') while (i < src.length && src[i] !== '\n') i++;
      else break;
    }
  };
  // Headers.
  for (;;) {
    skipSpace();
    if (src[i] !== '[') break;
    const end = src.indexOf('\n', i);
    const text = src.slice(i, end < 0 ? src.length : end).trim();
    const m = /^\[([A-Za-z0-9_]+)\s*"((?:[^"\\]|\\.)*)"\s*\]$/.exec(text);
    if (!m) fail(`a header is not of the form [Name "value"]: ${text.slice(0, 40)}`);
    headers[m[1]] = m[2].replace(/\\(.)/g, '$1');
    if (m[1] === 'FEN') fenLine = line;
    i = end < 0 ? src.length : end;
  }
  const start = headers.FEN ? checkFen(headers.FEN) : { ok: true, fen: START_FEN };
  if (!start.ok) {
    line = fenLine;
    fail(`the FEN header is not a position the engine can take: ${start.error}`);
  }
  const tree = new GameTree(start.fen, headers);
  delete tree.headers.FEN;
  delete tree.headers.SetUp;

  let current = tree.root; // the node the next move follows
  let last = null; // the last move read on this line
  let pre = '';
  const stack = [];
  let result = null;
  while (i < src.length) {
    skipSpace();
    if (i >= src.length) break;
    const c = src[i];
    if (c === '{') {
      const start = line;
      const end = src.indexOf('}', i);
      if (end < 0) {
        line = start;
        fail('a comment is not closed');
      }
      let body = src.slice(i + 1, end);
      for (const ch of body) if (ch === '\n') line++;
      i = end + 1;
      body = body.replace(/\s+/g, ' ').trim();
      const target = last || (current === tree.root && !stack.length ? tree.root : null);
      const ev = /\[%eval\s+([^\]\s]+)[^\]]*\]/.exec(body);
      body = body.replace(/\[%[^\]]*\]/g, '').replace(/\s+/g, ' ').trim();
      if (target) {
        if (ev && target !== tree.root) target.score = parseEvalText(ev[1], target.fen.split(' ')[1] === 'w');
        if (body) target.comment = target.comment ? `${target.comment} ${body}` : body;
      } else if (body) pre = body;
      continue;
    }
    if (c === '(') {
      if (!last) fail('a variation before any move');
      stack.push([current, last]);
      current = last.parent;
      last = null;
      i++;
      continue;
    }
    if (c === ')') {
      if (!stack.length) fail('a ")" without its "("');
      [current, last] = stack.pop();
      i++;
      continue;
    }
    const m = /^[^\s{}()[\];]+/.exec(src.slice(i, i + 100));
    if (!m) fail(`unexpected "${c}"`);
    const token = m[0];
    i += token.length;
    if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(token)) {
      if (stack.length) fail('the result inside a variation');
      result = token;
      break;
    }
    if (/^\d+\.*$/.test(token)) continue;
    if (/^\$\d+$/.test(token)) {
      if (!last) fail(`a NAG (${token}) before any move`);
      last.nags.push(Number(token.slice(1)));
      continue;
    }
    const sm = /^(\d+\.+)?(.*?)([!?]{1,2})?$/.exec(token);
    // Castling is often written with zeros.
    const san = /^0-0(-0)?[+#]?$/.test(sm[2]) ? sm[2].replace(/0/g, 'O') : sm[2];
    if (san === '') continue;
    const node = tree.play(current, san);
    if (!node) {
      const n = current.ply;
      fail(`${moveNumber(n, n % 2 === 1)} ${san} is not a legal move here`);
    }
    if (sm[3]) {
      if (!GLYPH_NAGS[sm[3]]) fail(`unknown annotation ${sm[3]}`);
      node.nags.push(GLYPH_NAGS[sm[3]]);
    }
    if (pre) {
      node.pre = pre;
      pre = '';
    }
    current = node;
    last = node;
  }
  if (stack.length) fail('a variation is not closed');
  if (result === null && tree.root.children.length === 0 && Object.keys(headers).length === 0) fail('no game found');
  tree.headers.Result = result || headers.Result || '*';
  return tree;
}
