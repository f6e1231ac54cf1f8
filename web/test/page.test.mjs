// The page and the worker in headless Chromium: the engine starts, plays a
// legal game, analyses and stops at once, refuses a bad FEN before the
// engine sees it, and comes back after it dies.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { launchBrowser } from './browser.mjs';
import { repo, webBuild } from './support.mjs';
import { serve } from '../serve.mjs';

const shots = process.env.ZORVEK_WEB_SHOTS || join(repo, 'build-web-shots');
let server, browser, url;

before(async () => {
  server = await serve(webBuild);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage() {
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.zorvekPage?.engine.ready, null, { timeout: 15000 });
  return { page, errors };
}

const pageState = (page) =>
  page.evaluate(() => ({
    fen: window.zorvekPage.fen,
    history: window.zorvekPage.history,
    searching: window.zorvekPage.searching,
    result: window.zorvekPage.result,
    stats: window.zorvekPage.stats,
    message: document.getElementById('message').textContent,
  }));

// Clicks a move on the board as a person would: the piece, then its square.
async function clickMove(page, from, to, orientation = 'white') {
  const box = await page.locator('cg-board').boundingBox();
  const size = box.width / 8;
  const point = (sq) => {
    let file = sq.charCodeAt(0) - 97;
    let rank = Number(sq[1]) - 1;
    if (orientation === 'black') {
      file = 7 - file;
      rank = 7 - rank;
    }
    return { x: box.x + (file + 0.5) * size, y: box.y + (7 - rank + 0.5) * size };
  };
  const a = point(from);
  const b = point(to);
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
}

test('the worker speaks UCI one string per message, fatal lines marked', async () => {
  const { page } = await openPage();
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
  const { page, errors } = await openPage();
  const loaded = await pageState(page);
  t.diagnostic(`page load to uciok: ${loaded.stats.uciokMs} ms`);
  await page.fill('#movetime', '0.2');
  await page.click('#new-game');
  const rules = new Chess();
  for (let turn = 0; turn < 4; turn++) {
    // Our move: a fixed pick among the legal ones, clicked on the board.
    const ours = rules.moves({ verbose: true }).sort((a, b) => (a.lan < b.lan ? -1 : 1))[turn * 7 % 11];
    rules.move(ours);
    await clickMove(page, ours.from, ours.to);
    await page.waitForFunction((n) => window.zorvekPage.history.length >= n && !window.zorvekPage.searching, rules.history().length + 1, {
      timeout: 15000,
    });
    const s = await pageState(page);
    assert.equal(s.history.length, rules.history().length + 1, s.message);
    assert.equal(s.history[rules.history().length - 1], ours.lan, 'our clicked move was played');
    const reply = s.history[s.history.length - 1];
    const legal = rules.moves({ verbose: true }).map((m) => m.lan);
    assert.ok(legal.includes(reply), `engine move ${reply} is not legal in ${rules.fen()}`);
    rules.move(reply);
    assert.equal(s.fen, rules.fen());
  }
  await page.click('#copy-pgn');
  const pgn = await page.evaluate(() => document.getElementById('pgn').value);
  assert.match(pgn, /\[White "You"\][\s\S]*1\. \S+ \S+ 2\. \S+ \S+ 3\. \S+ \S+ 4\. \S+ \S+ \*/);
  assert.match(await page.textContent('#message'), /PGN copied|Copy the PGN/);
  mkdirSync(shots, { recursive: true });
  await page.waitForTimeout(400); // the last move's animation
  await page.screenshot({ path: join(shots, 'game.png') });

  // Take back: the engine's reply and our move go; it is our move again.
  await page.click('#take-back');
  let s = await pageState(page);
  assert.deepEqual(s.history, rules.history({ verbose: true }).slice(0, 6).map((m) => m.lan));
  assert.equal(s.searching, false);
  await page.click('#flip');
  assert.equal(await page.locator('.cg-wrap').evaluate((el) => el.classList.contains('orientation-black')), true);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a game on the clock: the engine moves and both clocks run', async () => {
  const { page, errors } = await openPage();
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
  const you = clock(await page.textContent('#clock-bottom'));
  assert.ok(zorvek < 31 && zorvek > 20, `Zorvek's clock ${zorvek}`);
  assert.ok(you <= 31, `your clock ${you}`); // 30 s, plus the increment, less a moment
  assert.match(await page.getAttribute('#clock-bottom', 'class'), /running/);
  // A take-back gives the move back to you with your clock running.
  await page.click('#take-back');
  await page.waitForTimeout(300);
  assert.equal((await pageState(page)).history.length, 0);
  assert.match(await page.getAttribute('#clock-bottom', 'class'), /running/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('analysis reaches depth 6 and stop ends it within 100 ms', async (t) => {
  const { page, errors } = await openPage();
  const fen = 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8';
  // The bound is the page's own: a shared machine can stall a single stop.
  const latencies = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    await page.evaluate(() => (window.zorvekPage.stats.maxDepth = 0));
    await page.fill('#fen', fen);
    await page.click('#analyse');
    await page.waitForFunction(() => window.zorvekPage.stats.maxDepth >= 6, null, { timeout: 30000 });
    assert.equal(await page.textContent('#info-depth').then((d) => Number(d.split('/')[0]) >= 6), true);
    assert.notEqual(await page.textContent('#info-pv'), '');
    await page.click('#stop');
    await page.waitForFunction(() => !window.zorvekPage.searching, null, { timeout: 5000 });
    const s = await pageState(page);
    latencies.push(Math.round(s.stats.lastStopLatencyMs));
    assert.match(s.message, /Best move: /);
    if (latencies[latencies.length - 1] <= 100) break;
  }
  t.diagnostic(`stop to bestmove in the page: ${latencies.join(', ')} ms`);
  assert.ok(Math.min(...latencies) <= 100, latencies.join(', '));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a bad FEN is refused on the page and the engine goes on', async () => {
  const { page, errors } = await openPage();
  for (const bad of ['not a fen', '8/8/8/8/8/8/8/8 w - - 0 1', '4k3/4R3/8/8/8/8/8/4K3 w - - 0 1']) {
    await page.fill('#fen', bad);
    await page.click('#analyse');
    const s = await pageState(page);
    assert.match(s.message, /^Not a position the engine can take/, bad);
    assert.equal(s.searching, false);
  }
  await page.fill('#fen', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  await page.click('#analyse');
  await page.waitForFunction(() => window.zorvekPage.stats.maxDepth >= 4, null, { timeout: 15000 });
  await page.click('#stop');
  await page.waitForFunction(() => !window.zorvekPage.searching, null, { timeout: 5000 });
  const s = await pageState(page);
  assert.equal(s.stats.restarts, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('when the worker dies the page says so and a fresh one plays on', async () => {
  const { page, errors } = await openPage();
  // Past the page's checks, straight to the engine: it exits on this.
  await page.evaluate(() => window.zorvekPage.engine.send('position fen 8/8/8/8/8/8/8/8 w - - 0 1'));
  await page.waitForFunction(() => window.zorvekPage.stats.restarts === 1, null, { timeout: 5000 });
  assert.match(await page.textContent('#message'), /The engine stopped \(board_init_list\(\): illegal position\)/);
  await page.waitForFunction(() => window.zorvekPage.engine.ready, null, { timeout: 15000 });
  await page.fill('#movetime', '0.2');
  await page.selectOption('#color', 'b');
  await page.click('#new-game');
  await page.waitForFunction(() => window.zorvekPage.history.length === 1, null, { timeout: 15000 });
  const s = await pageState(page);
  assert.ok(new Chess().moves({ verbose: true }).some((m) => m.lan === s.history[0]));
  assert.deepEqual(errors, []);
  await page.close();
});
