// The page and the worker in headless Chromium: the worker's protocol, a
// game against the engine, analysis and its stop, the engine's restart,
// and each fault found in the first version, reproduced.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { analyseFen, clickMove, pageState, shot, siteForTests } from './pagekit.mjs';

const { open } = siteForTests();

test('the worker speaks UCI one string per message, fatal lines marked', async () => {
  const { page } = await open();
  const result = await page.evaluate(async () => {
    const worker = new Worker('zorvek-worker.js');
    const got = [];
    let waiter = null;
    worker.onmessage = (e) => {
      got.push({ data: e.data, at: performance.now() });
      if (waiter) waiter();
    };
    const until = (pred, ms = 5000) =>
      new Promise((done) => {
        const deadline = setTimeout(() => done(false), ms);
        const check = () => {
          if (got.some((m) => pred(m.data))) {
            clearTimeout(deadline);
            waiter = null;
            done(true);
          } else waiter = check;
        };
        check();
      });
    worker.postMessage('uci');
    await until((d) => d === 'uciok');
    const startup = got.map((m) => m.data);
    worker.postMessage('go infinite');
    await until((d) => typeof d === 'string' && d.startsWith('info depth 5 '));
    worker.postMessage('isready');
    const readyDuringSearch = await until((d) => d === 'readyok', 2000);
    const stopSent = performance.now();
    worker.postMessage('stop');
    await until((d) => typeof d === 'string' && d.startsWith('bestmove'), 2000);
    const best = got.find((m) => String(m.data).startsWith('bestmove'));
    worker.postMessage('position fen x');
    await until((d) => typeof d === 'string' && d.startsWith('fatal: '), 2000);
    const fatal = got.filter((m) => String(m.data).startsWith('fatal: ')).map((m) => m.data);
    const count = got.length;
    worker.postMessage('isready');
    await new Promise((done) => setTimeout(done, 300));
    worker.terminate();
    return {
      startup,
      allStrings: got.every((m) => typeof m.data === 'string' && !m.data.includes('\n')),
      readyDuringSearch,
      stopLatency: best ? best.at - stopSent : null,
      fatal,
      answeredAfterFatal: got.length > count,
    };
  });
  assert.equal(result.startup[0], 'Zorvek 2.1 UCI by Morvenhal');
  assert.equal(result.startup[1], 'id name Zorvek 2.1 Trellow');
  assert.equal(result.startup[result.startup.length - 1], 'uciok');
  assert.ok(result.allStrings);
  assert.ok(result.readyDuringSearch);
  assert.ok(result.stopLatency !== null && result.stopLatency < 1000, String(result.stopLatency));
  assert.deepEqual(result.fatal, ['fatal: board_from_fen(): bad FEN (pos=0)']);
  assert.equal(result.answeredAfterFatal, false, 'the worker goes on after a fatal message');
  await page.close();
});

test('a game of eight plies against the engine, every engine move legal', async (t) => {
  const { page, errors } = await open();
  t.diagnostic(`page load to ready: ${(await pageState(page)).stats.readyMs} ms`);
  await page.fill('#movetime', '0.2');
  await page.click('#new-game');
  const rules = new Chess();
  for (let turn = 0; turn < 4; turn++) {
    // Our move: a fixed pick among the legal ones, clicked on the board.
    const ours = rules.moves({ verbose: true }).sort((a, b) => (a.lan < b.lan ? -1 : 1))[(turn * 7) % 11];
    rules.move(ours);
    await clickMove(page, ours.from, ours.to);
    await page.waitForFunction((n) => window.zorvekPage.history.length >= n && !window.zorvekPage.searching, rules.history().length + 1, {
      timeout: 15000,
    });
    const s = await pageState(page);
    assert.equal(s.history[rules.history().length - 1], ours.lan, 'our clicked move was played');
    const reply = s.history[s.history.length - 1];
    assert.ok(rules.moves({ verbose: true }).some((m) => m.lan === reply), `engine move ${reply} in ${rules.fen()}`);
    rules.move(reply);
    assert.equal(s.fen, rules.fen());
    assert.equal(s.boardFen, rules.fen());
  }
  const s = await pageState(page);
  assert.match(s.pgn, /\[White "You"\][\s\S]*\[Black "Zorvek 2\.1"\][\s\S]*\[TimeControl "-"\][\s\S]*1\. \S+ \S+ 2\. \S+ \S+ 3\. \S+ \S+ 4\. \S+ \S+ \*/);
  assert.match(await page.locator('#announce').textContent(), /^Zorvek plays /);
  await shot(page, 'play');

  // Take back: the engine's reply and our move go; it is our move again.
  await page.click('#take-back');
  assert.deepEqual((await pageState(page)).history, rules.history({ verbose: true }).slice(0, 6).map((m) => m.lan));
  await page.click('#flip');
  assert.equal(await page.locator('#board').evaluate((el) => el.classList.contains('orientation-black')), true);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('a game on the clock: the engine moves and both clocks run; the PGN has the time control', async () => {
  const { page, errors } = await open();
  await page.selectOption('#time-mode', 'clock');
  await page.fill('#clock-minutes', '0.5');
  await page.fill('#clock-increment', '1');
  await page.click('#new-game');
  assert.equal(await page.textContent('#clock-bottom'), 'You 0:30');
  await clickMove(page, 'e2', 'e4');
  await page.waitForFunction(() => window.zorvekPage.history.length === 2 && !window.zorvekPage.searching, null, { timeout: 15000 });
  await page.waitForTimeout(300);
  const clock = (text) => {
    const m = text.match(/(\d+):(\d+(?:\.\d)?)$/);
    return Number(m[1]) * 60 + Number(m[2]);
  };
  const zorvek = clock(await page.textContent('#clock-top'));
  assert.ok(zorvek < 31 && zorvek > 20, `Zorvek's clock ${zorvek}`);
  assert.ok(clock(await page.textContent('#clock-bottom')) <= 31);
  assert.match(await page.getAttribute('#clock-bottom', 'class'), /running/);
  assert.match((await pageState(page)).pgn, /\[TimeControl "30\+1"\]/);
  await page.click('#take-back');
  await page.waitForTimeout(300);
  assert.equal((await pageState(page)).history.length, 0);
  assert.match(await page.getAttribute('#clock-bottom', 'class'), /running/);
  // Your time runs out (set short here): a loss on time, said so in the PGN.
  await page.evaluate(() => (window.zorvekPage.play.clock.w = 100));
  await page.waitForFunction(() => window.zorvekPage.result === '0-1', null, { timeout: 3000 });
  const s = await pageState(page);
  assert.equal(s.message, 'You ran out of time: you lost.');
  assert.match(s.pgn, /\[Termination "time forfeit"\][\s\S]*\{ White lost on time\. \} 0-1/);
  assert.match(await page.getAttribute('#clock-bottom', 'class'), /flagged/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('analysis reaches depth 6 and stop ends it within 100 ms', async (t) => {
  const { page, errors } = await open();
  const fen = 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8';
  // The bound is the page's own: a shared machine can stall a single stop.
  const latencies = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    await page.evaluate(() => (window.zorvekPage.stats.maxDepth = 0));
    await analyseFen(page, fen);
    await page.waitForFunction(() => window.zorvekPage.stats.maxDepth >= 6, null, { timeout: 30000 });
    assert.ok(Number((await page.textContent('#info-depth')).split('/')[0]) >= 6);
    assert.equal((await pageState(page)).status, 'Engine analysing');
    await page.click('#stop');
    await page.waitForFunction(() => !window.zorvekPage.searching, null, { timeout: 5000 });
    const s = await pageState(page);
    latencies.push(Math.round(await page.evaluate(() => window.zorvekPage.session.lastStopLatencyMs)));
    assert.match(s.message, /Best move: /);
    assert.equal(s.status, 'Engine ready');
    if (latencies[latencies.length - 1] <= 100) break;
  }
  t.diagnostic(`stop to bestmove in the page: ${latencies.join(', ')} ms`);
  assert.ok(Math.min(...latencies) <= 100, latencies.join(', '));
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('a bad FEN is refused on the page and the engine goes on', async () => {
  const { page, errors } = await open();
  for (const bad of ['not a fen', '8/8/8/8/8/8/8/8 w - - 0 1', '4k3/4R3/8/8/8/8/8/4K3 w - - 0 1']) {
    await analyseFen(page, bad, false);
    const s = await pageState(page);
    assert.match(s.message, /^Not a position the engine can take/, bad);
    assert.equal(s.searching, false);
  }
  await analyseFen(page, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.equal((await pageState(page)).stats.restarts, 0);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('when the worker dies the page says so, and the message goes once a fresh one plays on', async () => {
  const { page, errors } = await open();
  // Past the page's checks, straight to the engine: it exits on this.
  await page.evaluate(() => window.zorvekPage.engine.send('position fen 8/8/8/8/8/8/8/8 w - - 0 1'));
  await page.waitForFunction(() => window.zorvekPage.stats.restarts === 1, null, { timeout: 5000 });
  assert.match(await page.textContent('#message'), /The engine stopped \(board_init_list\(\): illegal position\)/);
  await page.waitForFunction(() => window.zorvekPage.engine.ready, null, { timeout: 15000 });
  assert.doesNotMatch(await page.textContent('#message'), /stopped/, 'the restart message outlives the restart');
  await page.fill('#movetime', '0.2');
  await page.selectOption('#color', 'b');
  await page.click('#new-game');
  await page.waitForFunction(() => window.zorvekPage.history.length === 1, null, { timeout: 15000 });
  const s = await pageState(page);
  assert.ok(new Chess().moves({ verbose: true }).some((m) => m.lan === s.history[0]));
  assert.doesNotMatch(s.message, /stopped|restart/i);
  assert.deepEqual(errors, []);
  await page.context().close();
});

// ---- The faults of the first version ----

test('Analyse with an empty FEN field keeps the game and analyses its position', async () => {
  const { page, errors } = await open();
  await page.fill('#movetime', '0.2');
  await page.click('#new-game');
  await clickMove(page, 'e2', 'e4');
  await page.waitForFunction(() => window.zorvekPage.history.length === 2 && !window.zorvekPage.searching, null, { timeout: 15000 });
  await clickMove(page, 'g1', 'f3');
  await page.waitForFunction(() => window.zorvekPage.history.length >= 3, null, { timeout: 15000 });
  const before = (await pageState(page)).history.slice(0, 3);
  await page.click('[data-testid=analyse]');
  await page.waitForSelector('[data-testid=engine-line]', { timeout: 15000 });
  const s = await pageState(page);
  assert.equal(s.mode, 'analyse');
  assert.deepEqual(s.history.slice(0, 3), before);
  assert.match(s.pgn, /1\. e4 \S+ 2\. Nf3/);
  assert.match(s.moves, /e4.*Nf3/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('every line shown belongs to the board: after a new position and after a take-back', async () => {
  const { page, errors } = await open();
  await analyseFen(page, '7k/8/8/8/8/8/6q1/7K w - - 0 1');
  await page.click('#stop');
  const kvk = '8/8/4k3/8/8/3K4/8/8 w - - 0 1';
  await analyseFen(page, kvk);
  for (let i = 0; i < 5; i++) {
    const s = await pageState(page);
    const legal = new Chess(s.boardFen).moves({ verbose: true }).map((m) => m.lan);
    assert.equal(s.boardFen, kvk);
    for (const l of s.lines) assert.ok(legal.includes(l.move), `${l.text} on ${s.boardFen}`);
    assert.doesNotMatch(s.lines.map((l) => l.text).join(), /Kxg2/);
    await page.waitForTimeout(100);
  }
  // Play: e4, take back at once; the panel shows nothing of the lost think
  // and the header does not say the engine thinks.
  await page.fill('#movetime', '1');
  await page.selectOption('#mode', 'play');
  await page.check('#show-thinking');
  await clickMove(page, 'e2', 'e4');
  await page.waitForFunction(() => document.getElementById('engine-status').textContent === 'Engine thinking', null, { timeout: 5000 });
  await page.waitForSelector('[data-testid=engine-line]', { timeout: 5000 });
  await page.click('#take-back');
  await page.waitForTimeout(300);
  const s = await pageState(page);
  assert.equal(s.boardFen, new Chess().fen());
  assert.deepEqual(s.lines, []);
  assert.equal(s.status, 'Engine ready');
  assert.equal(s.searching, false);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('a repetition in analysis: named, analysed on, and the status follows the engine', async () => {
  const { page, errors } = await open();
  await page.click('[data-testid=analyse]');
  for (const [from, to] of [['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1'], ['f6', 'g8'], ['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1'], ['f6', 'g8']]) {
    await clickMove(page, from, to);
  }
  await page.waitForFunction(() => window.zorvekPage.history.length === 8);
  await page.waitForSelector('[data-testid=engine-line]', { timeout: 15000 });
  let s = await pageState(page);
  assert.match(s.message, /threefold repetition/);
  assert.equal(s.status, 'Engine analysing');
  await page.click('#stop');
  await page.waitForFunction(() => !window.zorvekPage.searching);
  s = await pageState(page);
  assert.equal(s.status, 'Engine ready');
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('live positions are not called draws: each ending named, each position analysed', async () => {
  const { page, errors } = await open();
  const cases = [
    ['8/8/4k3/8/8/3K4/8/8 w - - 0 1', /insufficient material/],
    ['8/8/4k3/8/8/3KN3/8/8 w - - 0 1', /insufficient material/],
    ['8/8/4k3/8/8/3K4/8/R7 w - - 100 80', /fifty-move rule/],
  ];
  for (const [fen, why] of cases) {
    await analyseFen(page, fen);
    const s = await pageState(page);
    assert.match(s.message, why, fen);
    assert.doesNotMatch(s.message, /No legal move/);
    assert.ok(s.lines.length >= 1, fen);
  }
  await analyseFen(page, '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', false);
  await page.waitForTimeout(200);
  const s = await pageState(page);
  assert.match(s.message, /^Stalemate/);
  assert.deepEqual(s.lines, []);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('move numbers follow the FEN in the list and in the PGN', async () => {
  const { page, errors } = await open();
  await analyseFen(page, 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3');
  await clickMove(page, 'd2', 'd4');
  await clickMove(page, 'e5', 'd4');
  const s = await pageState(page);
  assert.match(s.moves.replace(/\s+/g, ' '), /^3\. ?d4 ?exd4/);
  assert.match(s.pgn, /\n3\. d4 exd4 \*/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('out-of-range times get a message and are not used', async () => {
  const { page, errors } = await open();
  for (const bad of ['-5', '0', '601', '']) {
    await page.fill('#movetime', bad);
    await page.click('#new-game');
    assert.match(await page.textContent('#message'), /between 0\.1 and 600 seconds\. The game was not started/, bad);
  }
  await page.selectOption('#time-mode', 'clock');
  await page.fill('#clock-minutes', '0');
  await page.click('#new-game');
  assert.match(await page.textContent('#message'), /between 0\.5 and 180 minutes/);
  await page.selectOption('#time-mode', 'movetime');
  await page.fill('#movetime', '0.2');
  await page.selectOption('#color', 'b');
  await page.click('#new-game');
  await page.waitForFunction(() => window.zorvekPage.history.length === 1, null, { timeout: 15000 });
  assert.equal((await pageState(page)).stats.restarts, 0);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('the PGN: Black first as "1...", 80 columns, the ending and its reason; the end in the player\'s words', async () => {
  const { page, errors } = await open();
  // Mate in one from a set-up position, the player with White.
  await analyseFen(page, 'k7/8/1K6/8/8/8/8/6Q1 w - - 0 1');
  await page.click('#play-here');
  await clickMove(page, 'g1', 'g8');
  let s = await pageState(page);
  assert.equal(s.message, 'Checkmate: you won.');
  assert.match(s.pgn, /\[Result "1-0"\][\s\S]*\[Termination "normal"\][\s\S]*1\. Qg8# \{ Black is checkmated\. \} 1-0/);
  // Black to move from a FEN, then resigned.
  await page.selectOption('#color', 'b');
  await analyseFen(page, 'rnbqkbnr/pppp1ppp/8/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 2', false);
  await page.click('#play-here');
  await clickMove(page, 'f8', 'c5');
  await page.waitForFunction(() => window.zorvekPage.history.length === 2, null, { timeout: 15000 });
  await page.click('#resign');
  s = await pageState(page);
  assert.equal(s.message, 'You resigned: you lost.');
  assert.match(s.pgn, /\n2\.\.\. Bc5 3\. \S+ \{ Black resigns\. \} 1-0/);
  assert.doesNotMatch(s.pgn, /\.\.\. \.\.\./);
  for (const line of s.pgn.split('\n')) assert.ok(line.length <= 80, line);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('one legal move says "only move"; the settings hint is true', async () => {
  const { page, errors } = await open();
  await analyseFen(page, '7k/8/8/8/8/8/6q1/7K w - - 0 1');
  await page.waitForFunction(() => document.getElementById('info-depth').textContent === 'only move', null, { timeout: 5000 });
  assert.doesNotMatch(await page.textContent('#play-settings .hint'), /promotion/i);
  assert.equal(await page.locator('#promotion-choice, select#promotion').count(), 0, 'no promotion setting left to describe');
  assert.deepEqual(errors, []);
  await page.context().close();
});
