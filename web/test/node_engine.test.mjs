// The WebAssembly builds under Node: the same search as natively (bench
// signature, reference transcripts) and the protocol while a search runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { EngineProcess, expectedBench, goldenCases, isReported, toolScript, webBuild, withoutTiming } from './support.mjs';

test('the companion under Node gives the bench signature of the history', () => {
  const out = execFileSync(process.execPath, [toolScript, 'bench'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const last = out.trim().split('\n').pop();
  const m = last.match(/^bench: nodes (\d+) time \d+ nps \d+$/);
  assert.ok(m, last);
  const expected = expectedBench();
  assert.ok(expected, 'no Bench: line in the history');
  assert.equal(Number(m[1]), expected);
});

test('the engine under Node prints the reference transcripts', async () => {
  const cases = goldenCases();
  assert.equal(cases.length, 4);
  const engine = new EngineProcess();
  engine.send('isready');
  assert.ok(await engine.readUntil('readyok'));
  const search = async (c) => {
    engine.send('ucinewgame');
    engine.send(`position fen ${c.fen}`);
    engine.send(`go depth ${c.depth}`);
    const got = await engine.readUntil('bestmove', 60000);
    assert.ok(got, `no bestmove for ${c.fen}`);
    return got.lines.filter(isReported).map(withoutTiming);
  };
  for (const c of cases) assert.deepEqual(await search(c), c.lines, c.fen);
  assert.deepEqual(await search(cases[0]), cases[0].lines, 'again after ucinewgame');
  engine.send('quit');
  assert.equal(await engine.exitCode(), 0);
});

test('isready, uci and stop are answered while a search runs; go and position are ignored', async (t) => {
  const engine = new EngineProcess();
  engine.send('position startpos moves e2e4 e7e5');
  engine.send('go infinite');
  assert.ok(await engine.readUntil('info depth 4 '));
  engine.send('isready');
  const ready = await engine.readUntil('readyok', 2000);
  assert.ok(ready, 'readyok during the search');
  assert.ok(!ready.lines.some((l) => l.startsWith('bestmove')));
  engine.send('uci');
  const uci = await engine.readUntil('uciok', 2000);
  assert.ok(uci && uci.lines.includes('id name Zorvek 2.1 Trellow'));
  // Ignored while searching, as natively: no second search follows.
  engine.send('position startpos');
  engine.send('go depth 1');
  await new Promise((done) => setTimeout(done, 200));
  const sent = performance.now();
  engine.send('stop');
  const best = await engine.readUntil('bestmove', 2000);
  assert.ok(best, 'bestmove after stop');
  const latency = best.at - sent;
  t.diagnostic(`stop to bestmove under Node: ${latency.toFixed(1)} ms`);
  assert.ok(latency < 1000, `${latency} ms`);
  assert.equal(await engine.readUntil('bestmove', 500), null, 'the ignored go started a search');
  engine.send('quit');
  assert.equal(await engine.exitCode(), 0);
});

test('ponderhit turns a ponder search into a timed one', async () => {
  const engine = new EngineProcess();
  engine.send('position startpos');
  engine.send('go ponder wtime 3000 btime 3000');
  assert.ok(await engine.readUntil('info depth 3 '));
  assert.equal(await engine.readUntil('bestmove', 300), null, 'bestmove before ponderhit');
  engine.send('ponderhit');
  assert.ok(await engine.readUntil('bestmove', 5000), 'bestmove after ponderhit');
  engine.close();
  assert.equal(await engine.exitCode(), 0);
});

test('quit and the end of input end a running search with status 0', async () => {
  for (const end of ['quit', 'close']) {
    const engine = new EngineProcess();
    engine.send('go infinite');
    assert.ok(await engine.readUntil('info depth 3 '));
    if (end === 'quit') engine.send('quit');
    else engine.close();
    assert.equal(await engine.exitCode(3000), 0, end);
  }
});

test('a fatal message goes to standard error with status 1', async () => {
  const cases = [
    ['position fen 8/8/8/8/8/8/8/8 w - - 0 1', 'board_init_list(): illegal position\n'],
    ['position fen x', 'board_from_fen(): bad FEN (pos=0)\n'],
    ['go depth', 'parse_go(): missing argument\n'],
  ];
  for (const [line, message] of cases) {
    const engine = new EngineProcess();
    engine.send(line);
    assert.equal(await engine.exitCode(), 1, line);
    assert.equal(engine.stderr, message);
  }
});

test('Hash 1024 is allocated and searched with, then given back', async () => {
  const engine = new EngineProcess();
  engine.send('setoption name Hash value 1024');
  engine.send('isready');
  assert.ok(await engine.readUntil('readyok', 60000));
  engine.send('position startpos');
  engine.send('go depth 6');
  const big = await engine.readUntil('bestmove', 60000);
  assert.ok(big && big.lines.some((l) => l.startsWith('info hashfull ')));
  engine.send('setoption name Hash value 16');
  engine.send('setoption name Hash value 1024');
  engine.send('go depth 6');
  assert.ok(await engine.readUntil('bestmove', 60000), 'search after shrinking and growing again');
  engine.send('quit');
  assert.equal(await engine.exitCode(), 0);
  assert.equal(engine.stderr, '');
});

test('every frame on the Asyncify list is a function of the linked worker', () => {
  // The list names frames by pattern; one that matches nothing means a frame
  // was folded into its caller, and wasm-opt warns about it at each build.
  const dir = join(webBuild, 'cmake', 'web');
  const patterns = readFileSync(join(dir, 'asyncify_only.txt'), 'utf8').split('\n').filter((l) => l !== '');
  const names = readFileSync(join(dir, 'zorvek-worker.symbols'), 'utf8')
    .split('\n')
    .map((l) => l.slice(l.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
  const missing = patterns.filter((p) => {
    const re = new RegExp('^' + p.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*') + '$');
    return !names.some((n) => re.test(n));
  });
  assert.deepEqual(missing, []);
});
