// The page's model under Node: the marking rule on every case of its table,
// the game tree and its PGN, the levels, the editor's positions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { repo } from './support.mjs';
import { markMove, winPercent, negate } from '../page/marks.js';
import { GameTree, readPgn, writePgn, PgnError } from '../page/tree.js';
import { annotate } from '../page/analysis.js';
import { LEVELS, levelGo } from '../page/levels.js';
import { setupFen } from '../page/position.js';
import { projectVersion } from '../build.mjs';

const score = (text) => {
  const [kind, value] = text.trim().split(' ');
  return { kind, value: Number(value) };
};

test('the marking rule gives every row of the table in docs/annotation.md', () => {
  const doc = readFileSync(join(repo, 'docs', 'annotation.md'), 'utf8');
  const table = doc.slice(doc.indexOf('<!-- cases: begin -->'), doc.indexOf('<!-- cases: end -->'));
  const rows = table
    .split('\n')
    .filter((l) => /^\|\s*(cp|mate)/.test(l))
    .map((l) => l.split('|').slice(1, -1).map((c) => c.trim()));
  assert.ok(rows.length >= 20, `${rows.length} rows`);
  for (const [before, after, winBefore, winAfter, drop, mark] of rows) {
    const b = score(before);
    const a = score(after);
    const got = markMove(b, a);
    const row = `${before} → ${after}`;
    assert.equal(winPercent(b).toFixed(2), winBefore, row);
    assert.equal(winPercent(a).toFixed(2), winAfter, row);
    assert.equal(got.drop.toFixed(2), drop, row);
    assert.equal(got.mark ? got.mark.name : 'none', mark, row);
  }
});

test('a tree keeps variations: a new move starts one, promote and delete reshape it', () => {
  const tree = new GameTree();
  const e4 = tree.play(tree.root, 'e4');
  const e5 = tree.play(e4, 'e5');
  assert.equal(tree.play(e4, 'e7e5'), e5, 'the same move again is the same node');
  const c5 = tree.play(e4, 'c5');
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'e5']);
  assert.equal(tree.inMainline(c5), false);
  const nf3 = tree.play(c5, 'Nf3');
  assert.equal(tree.promote(nf3), true);
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'c5', 'Nf3']);
  assert.equal(tree.remove(e5), e4);
  assert.deepEqual(e4.children, [c5]);
  assert.equal(tree.play(nf3, 'Ke2'), null, 'not a legal move');
  assert.deepEqual(tree.uciPath(nf3), ['e2e4', 'c7c5', 'g1f3']);
});

test('endings: mate, stalemate, dead material, fifty moves and repetition by the path', () => {
  const at = (fen) => new GameTree(fen).root;
  const kinds = [
    ['7k/6Q1/6K1/8/8/8/8/8 b - - 0 1', 'checkmate'],
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', 'stalemate'],
    ['8/8/4k3/8/8/3K4/8/8 w - - 0 1', 'insufficient material'],
    ['8/8/4k3/8/8/3KN3/8/8 w - - 0 1', 'insufficient material'],
    ['8/8/4k3/8/8/3KR3/8/8 w - - 100 80', 'fifty-move rule'],
    ['8/8/4k3/8/8/3KR3/8/8 w - - 99 80', null],
  ];
  for (const [fen, kind] of kinds) assert.equal(new GameTree(fen).ending(at(fen))?.kind ?? null, kind, fen);
  const tree = new GameTree();
  let n = tree.root;
  for (const m of ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1']) n = tree.play(n, m);
  assert.equal(tree.ending(n), null);
  n = tree.play(n, 'Ng8');
  assert.equal(tree.ending(n).kind, 'threefold repetition');
});

test('PGN: moves numbered from the FEN, Black first as "1...", lines of 80 columns', () => {
  const tree = new GameTree('rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3');
  let n = tree.play(tree.root, 'd4');
  n = tree.play(n, 'exd4');
  assert.match(writePgn(tree), /\n\n3\. d4 exd4 \*\n$/);
  const black = new GameTree('rnbqkbnr/pppp1ppp/8/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR b KQkq - 0 1');
  black.play(black.root, 'Bc5');
  assert.match(writePgn(black), /\n1\.\.\. Bc5 \*\n$/);
  const long = new GameTree();
  n = long.root;
  for (let i = 0; i < 10; i++) for (const m of ['Nf3', 'Nf6', 'Ng1', 'Ng8']) n = long.play(n, m);
  const text = writePgn(long, { result: '1/2-1/2', endComment: 'Draw by threefold repetition.' });
  for (const line of text.split('\n')) assert.ok(line.length <= 80, line);
  assert.match(text, /\{ Draw\s+by threefold repetition\. \} 1\/2-1\/2\n$/);
});

test('PGN round trip keeps variations, comments, NAGs and evaluations', () => {
  const text = `[Event "Round trip"]
[White "A"]
[Black "B"]
[Result "1-0"]

{ Opening notes } 1. e4 { [%eval 0.32] best by test } e5 (1... c5 { Sicilian } 2. Nf3 (2. c3 d5) 2... d6)
2. Nf3!? $14 Nc6 3. Bb5 a6?! (3... Nf6) 4. Ba4 Nf6?? { [%eval #3] } 1-0`;
  const tree = readPgn(text);
  const out = writePgn(tree);
  const again = readPgn(out);
  const shape = (t) => {
    const walk = (n) => ({ san: n.san, c: n.comment, nags: n.nags, s: n.score, ch: n.children.map(walk) });
    return { h: t.headers, root: walk(t.root) };
  };
  assert.deepEqual(shape(again), shape(tree));
  assert.equal(writePgn(again), out);
  assert.equal(tree.root.comment, 'Opening notes');
  const e4 = tree.root.children[0];
  assert.deepEqual(e4.score, { kind: 'cp', value: -32 }, 'Black to move: White\'s +0.32 is -32 for Black');
  assert.equal(e4.comment, 'best by test');
  assert.deepEqual(e4.children.map((c) => c.san), ['e5', 'c5']);
  assert.deepEqual(tree.mainline()[2].nags, [5, 14]);
  const nf6 = tree.mainline()[7];
  assert.deepEqual(nf6.nags, [4]);
  assert.deepEqual(nf6.score, { kind: 'mate', value: 3 }, 'White to move mates in 3');
  const flat = out.replace(/\s+/g, ' ');
  assert.match(flat, /1\. e4 \{ \[%eval 0\.32\] best by test \} 1\.\.\. e5 \(1\.\.\. c5 \{ Sicilian \} 2\. Nf3 \(2\. c3 d5\) 2\.\.\. d6\)/);
  assert.match(flat, /4\. Ba4 Nf6\?\? \{ \[%eval #3\] \} 1-0/);
});

test('a bad PGN is refused with its line and reason', () => {
  const cases = [
    ['[Event "x"]\n\n1. e4 e5\n2. Ke3 *', 4, /2\. Ke3 is not a legal move/],
    ['1. e4 (1. d4 d5 *', 1, /not closed|result inside/],
    ['1. e4 { never closed', 1, /comment is not closed/],
    ['[Event x]\n1. e4 *', 1, /header/],
    ['1. e4 e5 ) *', 1, /without its/],
    ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', 1, /FEN header/],
  ];
  for (const [text, line, reason] of cases) {
    assert.throws(
      () => readPgn(text),
      (e) => e instanceof PgnError && e.line === line && reason.test(e.reason),
      text,
    );
  }
});

test('PGN as people write it: no spaces after numbers, castling with zeros, two games', () => {
  const tree = readPgn('[Event"Club"]\n1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 4.0-0 Nf6 5.d3 0-0 1-0\n\n[Event "Next"]\n1. d4 *');
  assert.equal(tree.headers.Event, 'Club');
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5', 'O-O', 'Nf6', 'd3', 'O-O']);
  assert.equal(tree.headers.Result, '1-0');
});

test('a game of 300 plies reads and writes back the same', (t) => {
  const rules = new Chess();
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  while (rules.history().length < 300) {
    if (rules.moves().length === 0 || rules.isInsufficientMaterial()) {
      rules.undo();
      rules.undo();
      continue;
    }
    const moves = rules.moves();
    rules.move(moves[Math.floor(random() * moves.length)]);
  }
  const text = rules.pgn();
  const started = performance.now();
  const tree = readPgn(text);
  t.diagnostic(`300 plies read in ${(performance.now() - started).toFixed(1)} ms`);
  assert.equal(tree.mainline().length, 300);
  assert.equal(tree.mainline().at(-1).fen, rules.fen());
});

test('the shared analysed PGN imports unchanged, its marks agree with the rule', () => {
  const text = readFileSync(join(repo, 'tests', 'data', 'analysed.pgn'), 'utf8');
  const tree = readPgn(text);
  const line = tree.mainline();
  assert.ok(line.length > 10);
  assert.ok(tree.headers.Annotator?.startsWith('Zorvek'));
  const marked = line.filter((n) => n.nags.some((g) => [2, 4, 6].includes(g)));
  // As many marked moves as the file has marks after its moves.
  assert.equal(marked.length, (text.match(/[a-hO1-8+#=QRBNK]([?!]{1,2})[\s{]/g) || []).length);
  assert.ok(marked.length >= 1);
  for (const n of marked) assert.ok(n.parent.children.length > 1, `${n.san}: the better move as a variation`);
  // Each move's mark from the scores around it, by the same rule.
  const copy = readPgn(text);
  annotate(copy);
  copy.mainline().forEach((n, i) => {
    if (i === 0 || !n.score || !n.parent.score) return;
    const want = line[i].nags.filter((g) => [2, 4, 6].includes(g));
    assert.deepEqual(n.nags.filter((g) => [2, 4, 6].includes(g)), want, n.san);
  });
  assert.equal(writePgn(readPgn(writePgn(tree))), writePgn(tree));
});

test('whole-game marks: a hung piece is a blunder with the better move kept', () => {
  const tree = new GameTree();
  let n = tree.root;
  const scores = [-30, 35, -40, 900]; // each position's score, side to move's view
  n.score = { kind: 'cp', value: 20 };
  n.best = 'e2e4';
  for (const [i, m] of ['e4', 'e5', 'Qh5', 'Nc6'].entries()) {
    n = tree.play(n, m);
    n.score = { kind: 'cp', value: scores[i] };
    n.best = 'g7g6';
  }
  const summary = annotate(tree);
  const marks = tree.mainline().map((x) => x.mark);
  assert.deepEqual(marks, [null, null, null, 'blunder']);
  assert.equal(tree.mainline()[3].better, 'g7g6');
  assert.equal(summary.b.blunder, 1);
  assert.ok(tree.mainline()[2].children.some((c) => c.uci === 'g7g6'), 'the better move as a variation');
  assert.equal(negate({ kind: 'cp', value: 5 }).value, -5);
});

test('levels: a subset of the legal moves for the weakest, nodes or depth for all', () => {
  const legal = new Chess().moves({ verbose: true }).map((m) => m.lan);
  for (const entry of LEVELS) {
    const { go, subset } = levelGo(entry.level, legal, 'movetime 1000', () => 0.42);
    assert.match(go, entry.nodes ? new RegExp(`^nodes ${entry.nodes}`) : new RegExp(`^depth ${entry.depth}`));
    if (entry.share) {
      assert.ok(subset.length >= 2 && subset.length < legal.length);
      assert.ok(subset.every((m) => legal.includes(m)));
      assert.equal(go, `depth ${entry.depth} searchmoves ${subset.join(' ')}`);
    } else assert.equal(subset, null);
  }
  assert.equal(levelGo(9, legal, 'movetime 1000').go, 'movetime 1000');
  assert.equal(levelGo(1, ['e2e4', 'd2d4'], null).subset, null, 'two moves: both searched');
});

test('the editor accepts legal setups and says why the others are not', () => {
  const ok = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', 'w', 'KQkq', ''],
    ['4k3/8/8/3pP3/8/8/8/4K3', 'w', '', 'd6'],
    ['r3k3/8/8/8/8/8/8/4K2R', 'b', 'Kq', '-'],
  ];
  for (const f of ok) assert.equal(setupFen(...f).ok, true, f.join(' '));
  assert.equal(setupFen(...ok[1]).fen, '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1');
  const refused = [
    [['8/8/8/8/8/8/8/8', 'w', '', ''], /king/i],
    [['4k3/8/8/8/8/8/8/4K3', 'w', 'K', ''], /Castling K needs the king on e1 and the rook on h1/],
    [['4k3/8/8/8/8/8/8/R3K3', 'w', 'Q', ''], null],
    [['4k3/8/8/8/8/8/8/4K3', 'w', '', 'e6'], /needs a pawn on e5/],
    [['4k3/8/8/3pP3/8/8/8/4K3', 'w', '', 'd3'], /rank 6/],
    [['P3k3/8/8/8/8/8/8/4K3', 'w', '', ''], /pawn/i],
    [['4k3/4R3/8/8/8/8/8/4K3', 'w', '', ''], /not to move is in check/],
  ];
  for (const [f, reason] of refused) {
    const v = setupFen(...f);
    if (reason === null) assert.equal(v.ok, true, f.join(' '));
    else {
      assert.equal(v.ok, false, f.join(' '));
      assert.match(v.error, reason, f.join(' '));
    }
  }
});

test('the version shown comes from the project line of CMakeLists.txt', () => {
  assert.equal(projectVersion('project(zorvek VERSION 2.1.0 LANGUAGES CXX)'), '2.1');
  assert.equal(projectVersion('project(zorvek\n  VERSION 3.14.2)'), '3.14');
  const cmake = readFileSync(join(repo, 'CMakeLists.txt'), 'utf8');
  assert.match(cmake, new RegExp(`project\\(zorvek VERSION ${projectVersion().replace('.', '\\.')}\\.`));
  const pkg = JSON.parse(readFileSync(join(repo, 'web', 'package.json'), 'utf8'));
  assert.equal(pkg.version, undefined, 'the package carries no version of its own');
});
