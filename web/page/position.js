// Rules-side helpers of the page: which pasted positions the engine may see,
// and the engine's `info` lines turned into what the page shows. Nothing here
// touches the page, so the tests run it under Node.
import { Chess, validateFen } from 'chess.js';

// The engine treats a bad FEN as fatal, so the page refuses every position it
// would refuse. Returns { ok: true, fen } with the text the engine is to get,
// or { ok: false, error }.
export function checkFen(text) {
  let fen = String(text).trim().replace(/\s+/g, ' ');
  if (fen === '') return { ok: false, error: 'Paste a position in FEN first.' };
  const fields = fen.split(' ');
  // The move counters are often left out when a FEN is copied by hand.
  if (fields.length === 4) fen += ' 0 1';
  else if (fields.length === 5) fen += ' 1';
  const verdict = validateFen(fen);
  if (!verdict.ok) return { ok: false, error: verdict.error.replace(/^Invalid FEN: /, '') };
  const [placement, , castling] = fen.split(' ');
  // The engine takes the castling letters only in this order.
  if (!/^(-|K?Q?k?q?)$/.test(castling)) return { ok: false, error: 'castling availability is invalid' };
  for (const [side, pattern] of [
    ['White', /[PNBRQK]/g],
    ['Black', /[pnbrqk]/g],
  ]) {
    const pieces = placement.match(pattern) || [];
    const pawns = pieces.filter((p) => p === 'P' || p === 'p').length;
    if (pawns > 8) return { ok: false, error: `${side} has more than eight pawns.` };
    if (pieces.length > 16) return { ok: false, error: `${side} has more than sixteen pieces.` };
  }
  let game;
  try {
    game = new Chess(fen);
  } catch (e) {
    return { ok: false, error: String(e.message || e).replace(/^Invalid FEN: /, '') };
  }
  // The side that is not to move may not stand in check: its king could be taken.
  const tokens = game.fen().split(' ');
  tokens[1] = tokens[1] === 'w' ? 'b' : 'w';
  tokens[3] = '-';
  const other = new Chess(tokens.join(' '), { skipValidation: true });
  if (other.isCheck()) {
    return { ok: false, error: 'The side not to move is in check: its king could be captured.' };
  }
  // No move can give check with three men at once.
  const [king] = game.findPiece({ type: 'k', color: game.turn() });
  if (game.attackers(king, game.turn() === 'w' ? 'b' : 'w').length >= 3) {
    return { ok: false, error: 'The king is in check from three men at once.' };
  }
  return { ok: true, fen: game.fen() };
}

// The long algebraic moves of a `pv` as SAN from fen, with move numbers;
// stops at the first move that is not legal (a stale line).
export function pvToSan(fen, moves) {
  const game = new Chess(fen);
  const parts = [];
  for (const uci of moves) {
    const fullmove = game.moveNumber();
    const white = game.turn() === 'w';
    let move;
    try {
      move = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch (e) {
      break;
    }
    if (white) parts.push(`${fullmove}. ${move.san}`);
    else parts.push(parts.length === 0 ? `${fullmove}... ${move.san}` : move.san);
  }
  return parts.join(' ');
}

// The fields of one `info` line that the page shows; null for other lines.
export function parseInfo(line) {
  if (!line.startsWith('info ')) return null;
  const words = line.split(' ');
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
    if (w === 'score') {
      info.score = { kind: words[i + 1], value: Number(words[i + 2]) };
      i += 2;
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (['depth', 'seldepth', 'time', 'nodes', 'nps', 'hashfull', 'currmovenumber'].includes(w)) {
      info[w] = Number(words[++i]);
    } else if (w === 'currmove') {
      info.currmove = words[++i];
    }
  }
  return info;
}

// A score from the engine (side to move's view) as White sees it: "+0.35",
// "-1.20", "#3", "-#2".
export function scoreText(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if (score.kind === 'mate') {
    const m = score.value * sign;
    return m > 0 ? `#${m}` : `-#${-m}`;
  }
  const v = (score.value * sign) / 100;
  return (v > 0 ? '+' : v < 0 ? '' : '') + v.toFixed(2);
}

// A long algebraic move of the engine as a legal chess.js move, or null.
export function playEngineMove(game, uci) {
  if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(uci)) return null;
  try {
    return game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch (e) {
    return null;
  }
}

// The moves of a game in long algebraic notation, for `position ... moves`.
export function uciMoves(game) {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

// A position from the editor's fields: the FEN when it is a legal position
// to start from, or why not. Castling needs the king and rook on their
// squares; an en passant square needs the pawn that just went past it.
export function setupFen(placement, turn, castling, ep) {
  const rows = placement.split('/');
  const at = (sq) => {
    const rank = 8 - Number(sq[1]);
    let file = 0;
    for (const ch of rows[rank] || '') {
      if (/\d/.test(ch)) file += Number(ch);
      else {
        if (file === sq.charCodeAt(0) - 97) return ch;
        file++;
      }
    }
    return null;
  };
  const rights = ['K', 'Q', 'k', 'q'].filter((c) => castling.includes(c)).join('') || '-';
  const needs = { K: ['e1', 'K', 'h1', 'R'], Q: ['e1', 'K', 'a1', 'R'], k: ['e8', 'k', 'h8', 'r'], q: ['e8', 'k', 'a8', 'r'] };
  for (const c of rights.replace('-', '')) {
    const [ks, k, rs, r] = needs[c];
    if (at(ks) !== k || at(rs) !== r) return { ok: false, error: `Castling ${c} needs the king on ${ks} and the rook on ${rs}.` };
  }
  let square = String(ep || '').trim().toLowerCase() || '-';
  if (square !== '-') {
    const rank = turn === 'w' ? '6' : '3';
    if (!/^[a-h][36]$/.test(square) || square[1] !== rank) return { ok: false, error: `An en passant square must be on rank ${rank} with ${turn === 'w' ? 'White' : 'Black'} to move.` };
    const pawnSq = square[0] + (turn === 'w' ? '5' : '4');
    const fromSq = square[0] + (turn === 'w' ? '7' : '2');
    if (at(pawnSq) !== (turn === 'w' ? 'p' : 'P') || at(square) || at(fromSq)) {
      return { ok: false, error: `En passant on ${square} needs a pawn on ${pawnSq} that just came from ${fromSq}.` };
    }
  }
  const verdict = checkFen(`${placement} ${turn} ${rights} ${square} 0 1`);
  if (!verdict.ok) return verdict;
  // chess.js drops an en passant square no capture can use; the editor keeps
  // what was asked for when it is sound.
  return { ok: true, fen: `${placement} ${turn} ${rights} ${square} 0 1` };
}
