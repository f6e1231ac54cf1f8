// The page's rules-side helpers: every FEN the engine would exit on is
// refused first, and the engine's lines read back as the page shows them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { checkFen, parseInfo, playEngineMove, pvToSan, scoreText } from '../page/position.js';

test('checkFen refuses what the engine refuses and normalises the rest', () => {
  const refused = [
    '',
    'hello',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', // side to move
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1', // castling order
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1', // e3 with White to move
    'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', // nine squares
    '8/8/8/8/8/8/8/8 w - - 0 1', // no kings
    '4k3/8/8/8/8/8/8/3KK3 w - - 0 1', // two White kings
    'P3k3/8/8/8/8/8/8/4K3 w - - 0 1', // pawn on the eighth rank
    '4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1', // pawn on the first rank
    '4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1', // nine pawns
    'qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1', // seventeen Black pieces
    '4k3/4R3/8/8/8/8/8/4K3 w - - 0 1', // Black in check, White to move
    'k3r3/8/8/8/1b6/3n4/8/4K3 w - - 0 1', // three checkers
  ];
  for (const fen of refused) assert.equal(checkFen(fen).ok, false, fen);
  const accepted = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'],
    ['  4k3/8/8/8/8/8/4P3/4K3   b - -  ', '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1'], // counters left out
    ['4k3/4R3/8/8/8/8/8/4K3 b - - 3 40', '4k3/4R3/8/8/8/8/8/4K3 b - - 3 40'], // in check, to move
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'], // stalemate is a position
    ['k3r3/8/8/8/1b6/8/8/4K3 w - - 0 1', 'k3r3/8/8/8/1b6/8/8/4K3 w - - 0 1'], // double check
  ];
  for (const [text, fen] of accepted) assert.deepEqual(checkFen(text), { ok: true, fen });
});

test('a principal variation reads as numbered SAN and stops at a stale move', () => {
  const start = new Chess().fen();
  assert.equal(pvToSan(start, ['e2e4', 'e7e5', 'g1f3', 'b8c6']), '1. e4 e5 2. Nf3 Nc6');
  const black = 'r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
  assert.equal(pvToSan(black, ['g8f6', 'e1g1', 'f6e4', 'e2e4']), '3... Nf6 4. O-O Nxe4');
  assert.equal(pvToSan('4k3/P7/8/8/8/8/8/4K3 w - - 0 1', ['a7a8q']), '1. a8=Q+');
});

test('info lines give depth, score with its bound, speed and the line', () => {
  assert.deepEqual(parseInfo('info depth 4 seldepth 13 score cp -53 upperbound time 3 nodes 3002 pv g8f6 b1c3'), {
    depth: 4,
    seldepth: 13,
    score: { kind: 'cp', value: -53 },
    bound: 'upperbound',
    time: 3,
    nodes: 3002,
    pv: ['g8f6', 'b1c3'],
  });
  assert.deepEqual(parseInfo('info time 1005 nodes 1740000 nps 1731449 cpuload 1000'), { time: 1005, nodes: 1740000, nps: 1731449 });
  assert.equal(parseInfo('bestmove e2e4'), null);
  assert.equal(scoreText({ kind: 'cp', value: 35 }, true), '+0.35');
  assert.equal(scoreText({ kind: 'cp', value: 35 }, false), '-0.35');
  assert.equal(scoreText({ kind: 'mate', value: 2 }, false), '-#2');
  assert.equal(scoreText({ kind: 'mate', value: -1 }, false), '#1');
});

test('an engine move is played only when it is legal', () => {
  const game = new Chess();
  for (const bad of ['0000', 'e2e5', 'e7e5', 'e2e4x', '']) assert.equal(playEngineMove(game, bad), null, bad);
  assert.equal(playEngineMove(game, 'e2e4').san, 'e4');
  assert.equal(game.history().length, 1);
});
