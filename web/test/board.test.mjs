// The analysis board in headless Chromium: the tree and its keys, the bar,
// the arrow and the lines, whole-game analysis, PGN in and out, the editor,
// the levels, promotion on the board, what a reload and a link keep, the
// offline page, the layouts and the dark theme.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { repo, webBuild } from './support.mjs';
import { analyseFen, clickMove, importPgn, openPage, pageState, shot, siteForTests, waitReady } from './pagekit.mjs';
import { serve } from '../serve.mjs';

const { site: running, open } = siteForTests();
const press = async (page, ...keys) => {
  for (const k of keys) await page.keyboard.press(k);
};
const current = (page) => page.evaluate(() => ({ san: window.zorvekPage.current.san, fen: window.zorvekPage.fen }));

test('keys step through the tree; a new move makes a variation, which can be promoted and deleted', async () => {
  const { page, errors } = await open();
  await importPgn(page, '1. e4 e5 2. Nf3 (2. Nc3 Nf6) 2... Nc6 3. Bb5 *');
  await page.locator('h1').click();
  await press(page, 'Home');
  assert.equal((await current(page)).fen, new Chess().fen());
  await press(page, 'ArrowRight', 'ArrowRight', 'ArrowRight');
  assert.equal((await current(page)).san, 'Nf3');
  await press(page, 'ArrowDown');
  assert.equal((await current(page)).san, 'Nc3');
  await press(page, 'ArrowRight');
  assert.equal((await current(page)).san, 'Nf6');
  await press(page, 'ArrowLeft', 'ArrowUp');
  assert.equal((await current(page)).san, 'Nf3');
  await press(page, 'End');
  assert.equal((await current(page)).san, 'Bb5');
  const s = await pageState(page);
  assert.equal(s.boardFen, s.fen);

  // From 1. e4, 1... d5 on the board: a variation; the game stays.
  await press(page, 'Home', 'ArrowRight');
  await clickMove(page, 'd7', 'd5');
  let moves = await page.locator('[data-testid=moves] .variation').allTextContents();
  assert.ok(moves.some((v) => /d5/.test(v)), moves.join(' | '));
  assert.deepEqual((await pageState(page)).history, ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5']);
  await page.click('#promote-variation');
  assert.deepEqual((await pageState(page)).history, ['e2e4', 'd7d5']);
  await page.locator('[data-testid=moves] .move', { hasText: /^e5$/ }).click();
  assert.equal((await current(page)).san, 'e5');
  await page.click('#delete-variation');
  assert.equal((await current(page)).san, 'e4');
  moves = await page.locator('[data-testid=moves]').textContent();
  assert.doesNotMatch(moves, /e5|Nf3/);
  // A move typed in the field: SAN or long algebraic.
  await page.fill('#move-input', 'Nc3');
  await page.press('#move-input', 'Enter');
  await page.fill('#move-input', 'd7d5');
  await page.press('#move-input', 'Enter');
  assert.equal((await current(page)).san, 'd5');
  await page.fill('#move-input', 'Ke3');
  await page.press('#move-input', 'Enter');
  assert.match(await page.textContent('#message'), /Not a move you can play here: Ke3/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('the evaluation bar is White\'s view whoever is to move', async () => {
  const { page, errors } = await open();
  const cases = [
    ['4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1', 'white'],
    ['4k3/8/8/8/8/8/8/QQ2K3 b - - 0 1', 'white'],
    ['qq2k3/8/8/8/8/8/8/4K3 w - - 0 1', 'black'],
    ['qq2k3/8/8/8/8/8/8/4K3 b - - 0 1', 'black'],
  ];
  for (const [fen, ahead] of cases) {
    await analyseFen(page, fen);
    await page.waitForFunction(() => window.zorvekPage.stats.maxDepth >= 4, null, { timeout: 10000 });
    const white = Number(await page.getAttribute('[data-testid=eval-bar]', 'data-white'));
    if (ahead === 'white') assert.ok(white > 80, `${fen}: ${white}`);
    else assert.ok(white < 20, `${fen}: ${white}`);
    const score = await page.textContent('#info-score');
    assert.equal(score.startsWith('-'), ahead === 'black', `${fen}: ${score}`);
    await page.evaluate(() => (window.zorvekPage.stats.maxDepth = 0));
  }
  assert.deepEqual(errors, []);
  await page.context().close();
});

// Black is far ahead, so Black's part fills most of the bar: it must sit at
// Black's side of the board, in both layouts, the board flipped or not.
test('the evaluation bar flips with the board and stays White\'s view', async () => {
  const sides = async (page) => {
    const bar = await page.locator('[data-testid=eval-bar]').boundingBox();
    const black = await page.locator('#eval-bar .black-part').boundingBox();
    const text = await page.locator('#eval-bar .eval-text').boundingBox();
    const near = (a, b) => Math.abs(a - b) < 1.5;
    return {
      white: Number(await page.getAttribute('[data-testid=eval-bar]', 'data-white')),
      top: near(black.y, bar.y),
      bottom: near(black.y + black.height, bar.y + bar.height),
      left: near(black.x, bar.x),
      right: near(black.x + black.width, bar.x + bar.width),
      // Where the score is written: at White's end.
      text:
        bar.height > bar.width
          ? text.y + text.height / 2 < bar.y + bar.height / 2
            ? 'top'
            : 'bottom'
          : text.x + text.width / 2 < bar.x + bar.width / 2
            ? 'left'
            : 'right',
    };
  };
  const flipped = (page) => page.locator('#board').evaluate((el) => el.classList.contains('orientation-black'));
  for (const [width, height, blackEnd, flippedEnd] of [
    [1280, 900, 'top', 'bottom'],
    [390, 844, 'right', 'left'],
  ]) {
    const { page, errors, context } = await open({ viewport: { width, height } });
    await analyseFen(page, 'qq2k3/8/8/8/8/8/8/4K3 w - - 0 1');
    await page.waitForFunction(() => window.zorvekPage.stats.maxDepth >= 4, null, { timeout: 10000 });
    for (const flip of [false, true, false]) {
      if (flip !== (await flipped(page))) await page.click('#flip');
      assert.equal(await flipped(page), flip);
      const s = await sides(page);
      assert.ok(s.white < 20, `${width}: ${JSON.stringify(s)}`);
      assert.equal(s[flip ? flippedEnd : blackEnd], true, `${width}, flipped ${flip}: ${JSON.stringify(s)}`);
      assert.equal(s[flip ? blackEnd : flippedEnd], false, `${width}, flipped ${flip}: ${JSON.stringify(s)}`);
      assert.equal(s.text, flip ? blackEnd : flippedEnd, `${width}, flipped ${flip}: ${JSON.stringify(s)}`);
    }
    assert.equal(await page.getAttribute('[data-testid=eval-bar]', 'aria-valuetext').then((t) => t.endsWith('for White')), true);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('three distinct legal lines, the best as an arrow; a click on a line plays it into the tree', async () => {
  const { page, errors } = await open();
  await page.selectOption('[data-testid=lines]', '3');
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
  await analyseFen(page, fen);
  await page.waitForFunction(() => document.querySelectorAll('[data-testid=engine-line]').length === 3 && window.zorvekPage.stats.maxDepth >= 5, null, {
    timeout: 20000,
  });
  // Stopped, the lines stay as they are while they are read and clicked.
  await page.click('#stop');
  const s = await pageState(page);
  const legal = new Chess(fen).moves({ verbose: true }).map((m) => m.lan);
  const first = s.lines.map((l) => l.move);
  assert.equal(new Set(first).size, 3, first.join(' '));
  for (const m of first) assert.ok(legal.includes(m), m);
  assert.equal(await page.getAttribute('[data-testid=board]', 'data-best'), first[0]);
  assert.ok((await page.locator('#board svg.cg-shapes g, #board svg.cg-shapes line, #board svg g').count()) > 0, 'an arrow is drawn');
  await shot(page, 'analysis');
  // The second line's second move: two moves into the tree.
  await page.locator('[data-testid=engine-line]').nth(1).locator('.pv-move').nth(1).click();
  const after = await pageState(page);
  const rules = new Chess(fen);
  const line2 = await page.evaluate(() => window.zorvekPage.tree.uciPath(window.zorvekPage.current));
  assert.equal(line2.length, 2);
  assert.equal(line2[0], first[1]);
  for (const m of line2) rules.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  assert.equal(after.fen, rules.fen());
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('whole-game analysis: the hung queen is marked ??, a graph point per ply, the summary', async (t) => {
  const { page, errors } = await open();
  await importPgn(page, '1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Nxe5 4. d4 Ng6 *');
  await page.selectOption('#budget', 'depth 8');
  await page.click('#analyse-game');
  await page.waitForFunction(() => document.getElementById('game-progress').value > 0, null, { timeout: 10000 });
  await page.waitForFunction(() => !window.zorvekPage.gameAnalysing, null, { timeout: 60000 });
  t.diagnostic(`8 plies to depth 8: ${(await pageState(page)).stats.gameAnalysisMs} ms`);
  const marked = await page.locator('[data-testid=moves] .move.blunder').allTextContents();
  assert.ok(marked.includes('Qxe5+??'), marked.join(' '));
  assert.equal(await page.locator('[data-testid=graph] circle').count(), 8);
  assert.ok((await page.locator('[data-testid=graph] circle.blunder').count()) >= 1);
  assert.match(await page.textContent('#summary'), /White: average loss [\d.]+ win-% points; inaccuracies \d+, mistakes \d+, blunders [1-9]/);
  const pgn = (await pageState(page)).pgn;
  assert.match(pgn, /3\. Qxe5\+\?\? \{ \[%eval -?\d+\.\d\d\] \}/);
  assert.match(pgn, /\(3\. /, 'the better move as a variation');
  // A click on a point shows its position.
  await page.locator('[data-testid=graph] circle').nth(4).click();
  assert.equal((await current(page)).san, 'Qxe5+');
  await shot(page, 'game-graph', { fullPage: true });
  // Cancel stops it where it is.
  await page.selectOption('#budget', 'depth 10');
  await page.click('#analyse-game');
  await page.waitForFunction(() => window.zorvekPage.gameAnalysing, null, { timeout: 5000 });
  await page.click('#cancel-game');
  await page.waitForFunction(() => !window.zorvekPage.session.active('game'), null, { timeout: 5000 });
  assert.match(await page.textContent('#message'), /cancelled/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('PGN import and export keep variations, comments and NAGs; a bad PGN is refused with its line', async () => {
  const { page, errors } = await open();
  const text = '[Event "Round trip"]\n\n{ Start } 1. e4 e5 (1... c5 { Sicilian } 2. Nf3) 2. Nf3 $1 Nc6?! { [%eval 0.40] slow } 3. Bb5 *';
  await importPgn(page, text);
  const out = (await pageState(page)).pgn;
  assert.match(out.replace(/\s+/g, ' '), /\{ Start \} 1\. e4 e5 \(1\.\.\. c5 \{ Sicilian \} 2\. Nf3\) 2\. Nf3! Nc6\?! \{ \[%eval 0\.40\] slow \} 3\. Bb5 \*/);
  await importPgn(page, out);
  assert.equal((await pageState(page)).pgn, out);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-pgn')]);
  assert.equal(download.suggestedFilename(), 'zorvek.pgn');
  assert.equal(readFileSync(await download.path(), 'utf8'), out);
  const kept = (await pageState(page)).history;
  await importPgn(page, '1. e4 e5\n2. Nf3 Nf6\n3. Bb7 *');
  assert.match(await page.textContent('#message'), /^Not a game in PGN: Line 3: 3\. Bb7 is not a legal move here/);
  assert.deepEqual((await pageState(page)).history, kept, 'the refused text changes nothing');
  // The shared analysed file: imported as it is, its marks shown.
  const analysed = readFileSync(join(repo, 'tests', 'data', 'analysed.pgn'), 'utf8');
  await importPgn(page, analysed);
  const count = (re) => (analysed.match(re) || []).length;
  assert.equal(await page.locator('[data-testid=moves] .move.blunder').count(), count(/\?\?[\s{]/g));
  assert.ok(count(/\?\?[\s{]/g) >= 1, 'the fixture has its blunder');
  // One point a ply: every move of the main line (variations left out) carries its evaluation.
  let mainline = analysed;
  while (/\([^()]*\)/.test(mainline)) mainline = mainline.replace(/\([^()]*\)/g, '');
  assert.equal(await page.locator('[data-testid=graph] circle').count(), (mainline.match(/\[%eval /g) || []).length);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('the editor yields a legal FEN or says why not; analyse and play from it', async () => {
  const { page, errors } = await open();
  await page.click('#open-editor');
  assert.equal(await page.inputValue('[data-testid=editor-fen]'), new Chess().fen());
  await page.click('#editor-clear');
  assert.match(await page.textContent('[data-testid=editor-error]'), /king/i);
  // Kings and a pawn put from the palette.
  const box = await page.locator('#editor-board cg-board').boundingBox();
  const put = async (piece, sq) => {
    await page.click(`#palette [data-piece="${piece}"]`);
    const size = box.width / 8;
    await page.mouse.click(box.x + (sq.charCodeAt(0) - 96.5) * size, box.y + (8.5 - Number(sq[1])) * size);
  };
  await put('wK', 'e1');
  await put('bK', 'e8');
  await put('wP', 'e5');
  await put('bP', 'd5');
  assert.equal(await page.inputValue('[data-testid=editor-fen]'), '4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1');
  await page.fill('#editor-ep', 'd6');
  await page.dispatchEvent('#editor-ep', 'input');
  assert.equal(await page.inputValue('[data-testid=editor-fen]'), '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1');
  assert.equal(await page.textContent('[data-testid=editor-error]'), '');
  await shot(page, 'editor', { top: false });
  await page.check('#castle-K');
  assert.match(await page.textContent('[data-testid=editor-error]'), /Castling K needs the king on e1 and the rook on h1/);
  assert.equal(await page.isDisabled('#editor-analyse'), true);
  await page.uncheck('#castle-K');
  await page.fill('#editor-ep', 'c6');
  await page.dispatchEvent('#editor-ep', 'input');
  assert.match(await page.textContent('[data-testid=editor-error]'), /needs a pawn on c5/);
  await page.fill('#editor-ep', '');
  await page.dispatchEvent('#editor-ep', 'input');
  await page.click('#editor-analyse');
  await page.waitForSelector('[data-testid=engine-line]', { timeout: 10000 });
  assert.equal((await pageState(page)).boardFen, '4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1');
  // A FEN typed into the editor, then a game from it.
  await page.click('#open-editor');
  await page.fill('[data-testid=editor-fen]', '4k3/4R3/8/8/8/8/8/4K3 w - - 0 1');
  await page.dispatchEvent('[data-testid=editor-fen]', 'change');
  assert.match(await page.textContent('[data-testid=editor-error]'), /not to move is in check/);
  await page.fill('[data-testid=editor-fen]', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  await page.dispatchEvent('[data-testid=editor-fen]', 'change');
  await page.click('#editor-play');
  const s = await pageState(page);
  assert.equal(s.mode, 'play');
  assert.equal(s.fen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('level 1 plays a move of its searchmoves subset', async () => {
  const { page, errors } = await open();
  await page.selectOption('#level', '1');
  await page.selectOption('#color', 'b');
  await page.click('#new-game');
  await page.waitForFunction(() => window.zorvekPage.history.length === 1, null, { timeout: 10000 });
  const { stats, history } = await pageState(page);
  assert.match(stats.lastGo.go, /^depth 1 searchmoves( [a-h][1-8][a-h][1-8])+$/);
  assert.ok(stats.lastGo.subset.length >= 2 && stats.lastGo.subset.length < 20, stats.lastGo.subset.join(' '));
  assert.ok(stats.lastGo.subset.includes(history[0]), `${history[0]} not in ${stats.lastGo.subset}`);
  assert.match((await pageState(page)).pgn, /\[ZorvekLevel "1"\]/);
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('promotion on the board: the piece is chosen before the move goes', async () => {
  const { page, errors } = await open();
  await analyseFen(page, '8/P6k/8/8/8/8/8/K7 w - - 0 1');
  await clickMove(page, 'a7', 'a8');
  assert.equal(await page.isVisible('#promotion'), true);
  assert.equal((await pageState(page)).fen, '8/P6k/8/8/8/8/8/K7 w - - 0 1', 'no move before the choice');
  await page.click('#promotion [data-piece="n"]');
  const s = await pageState(page);
  assert.equal(s.fen.split(' ')[0], 'N7/7k/8/8/8/8/8/K7');
  assert.match(s.moves, /a8=N/);
  // Escape takes the pawn back.
  await page.keyboard.press('ArrowLeft');
  await clickMove(page, 'a7', 'a8');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#promotion'), false);
  assert.equal((await pageState(page)).fen, '8/P6k/8/8/8/8/8/K7 w - - 0 1');
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('the game and the settings survive a reload; a link opens the same board', async () => {
  const { page, errors, context } = await open();
  await page.selectOption('[data-testid=lines]', '2');
  await page.click('[data-testid=analyse]');
  await clickMove(page, 'e2', 'e4');
  await clickMove(page, 'c7', 'c5');
  await page.keyboard.press('ArrowLeft');
  const before = await pageState(page);
  await page.reload();
  await waitReady(page);
  const after = await pageState(page);
  assert.deepEqual(after.history, ['e2e4', 'c7c5']);
  assert.equal(after.fen, before.fen, 'the shown position');
  assert.equal(await page.inputValue('[data-testid=lines]'), '2');
  // The address carries the game: a new context (nothing kept) opens it.
  const link = page.url();
  assert.match(link, /#pgn=/);
  const other = await running().browser.newContext();
  const p2 = await other.newPage();
  await p2.goto(link);
  await waitReady(p2);
  assert.deepEqual(await p2.evaluate(() => window.zorvekPage.history), ['e2e4', 'c7c5']);
  assert.equal(await p2.evaluate(() => window.zorvekPage.fen), before.fen);
  const fen = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1';
  await p2.goto(`${running().url}?fen=${encodeURIComponent(fen)}`);
  await waitReady(p2);
  assert.equal(await p2.getAttribute('[data-testid=board]', 'data-fen'), fen);
  await p2.goto(`${running().url}?pgn=${encodeURIComponent('1. d4 d5 2. c4')}`);
  await waitReady(p2);
  assert.deepEqual(await p2.evaluate(() => window.zorvekPage.history), ['d2d4', 'd7d5', 'c2c4']);
  await other.close();
  assert.deepEqual(errors, []);
  await context.close();
});

test('offline after the first visit: a reload and a fresh worker come from the cache', async () => {
  const { page, errors, context } = await open();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await waitReady(page);
  assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
  const names = await page.evaluate(() => caches.keys());
  assert.equal(names.length, 1);
  assert.match(names[0], /^zorvek-2\.1-[0-9a-f]{12}$/);
  await context.setOffline(true);
  await page.reload();
  await waitReady(page);
  await page.evaluate(() => window.zorvekPage.engine.died('a test'));
  await page.waitForFunction(() => window.zorvekPage.stats.restarts === 1 && window.zorvekPage.engine.ready, null, { timeout: 15000 });
  await page.click('[data-testid=analyse]');
  await page.waitForSelector('[data-testid=engine-line]', { timeout: 10000 });
  await context.setOffline(false);
  assert.deepEqual(errors, []);
  await context.close();
});

// A second build at the same address, as a deploy would put it there: new
// contents and so a new cache name in its service worker.
test('a new build replaces the cache: the old one goes, the new one holds every file of the new build', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'zorvek-site-'));
  cpSync(webBuild, folder, { recursive: true, filter: (src) => src !== join(webBuild, 'cmake') });
  // Served as many static hosts do, each file fresh for a while: the new
  // worker must still fetch the new build, not the old files in the browser's cache.
  const server = await serve(folder, 0, { cacheControl: 'max-age=600' });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await running().browser.newContext();
  try {
    const { page, errors } = await openPage({ ...running(), url }, { context });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller);
    const [old] = await page.evaluate(() => caches.keys());
    assert.match(old, /^zorvek-\d+\.\d+-[0-9a-f]{12}$/);

    const fresh = old.replace(/[0-9a-f]{12}$/, (h) => [...h].map((c) => ((parseInt(c, 16) + 1) % 16).toString(16)).join(''));
    const mark = '<meta name="zorvek-build" content="second">';
    const index = readFileSync(join(folder, 'index.html'), 'utf8');
    assert.ok(index.includes('</head>'));
    writeFileSync(join(folder, 'index.html'), index.replace('</head>', `${mark}</head>`));
    const sw = readFileSync(join(folder, 'sw.js'), 'utf8');
    assert.ok(sw.includes(`'${old}'`));
    writeFileSync(join(folder, 'sw.js'), sw.replace(`'${old}'`, `'${fresh}'`));
    const files = JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]);

    // The reload still comes from the old cache; the new worker takes over behind it.
    await page.reload();
    await waitReady(page);
    let names = [];
    for (let i = 0; i < 100 && !(names.length === 1 && names[0] === fresh); i++) {
      await page.waitForTimeout(100);
      names = await page.evaluate(() => caches.keys());
    }
    assert.deepEqual(names, [fresh]);
    const kept = await page.evaluate(async (name) => {
      const cache = await caches.open(name);
      const paths = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1) || './');
      return { paths, index: await (await cache.match('./')).text() };
    }, fresh);
    assert.deepEqual(kept.paths.sort(), [...files].sort());
    assert.ok(kept.index.includes(mark), 'the new build\'s page is the one kept');

    // Offline, the next visit is the new build, engine and all.
    await context.setOffline(true);
    await page.reload();
    await waitReady(page);
    assert.equal(await page.locator('meta[name=zorvek-build]').count(), 1);
    await page.click('[data-testid=analyse]');
    await page.waitForSelector('[data-testid=engine-line]', { timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    server.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('layouts: the phone and the tablet put the bar and the panel under the board; a wide window grows the board', async () => {
  const widths = {};
  for (const [w, h] of [
    [390, 844],
    [768, 1024],
    [1280, 900],
    [1920, 1080],
  ]) {
    const { page, errors, context } = await open({ viewport: { width: w, height: h } });
    const board = await page.locator('[data-testid=board]').boundingBox();
    const bar = await page.locator('[data-testid=eval-bar]').boundingBox();
    const panel = await page.locator('#engine-panel').boundingBox();
    widths[w] = board.width;
    if (w < 900) {
      assert.ok(board.width >= w - 24, `${w}: board ${board.width}`);
      assert.ok(bar.y >= board.y + board.height - 1 && bar.y < board.y + board.height + 40, `${w}: bar at ${bar.y}`);
      assert.ok(panel.y > bar.y && panel.y < bar.y + 260, `${w}: panel at ${panel.y}`);
      if (w === 390) {
        // Analysing: the bar and the lines right under the board.
        await page.click('[data-testid=analyse]');
        await page.waitForSelector('[data-testid=engine-line]', { timeout: 10000 });
        const lines = await page.locator('#engine-lines').boundingBox();
        assert.ok(lines.y < bar.y + 300, `390: lines at ${lines.y}`);
        await shot(page, 'mobile');
      }
    } else {
      assert.ok(panel.x >= board.x + board.width, `${w}: panel beside the board`);
      assert.ok(bar.x >= board.x + board.width - 1, `${w}: bar beside the board`);
    }
    const scroll = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(scroll <= w, `${w}: no sideways scrolling (${scroll})`);
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.ok(widths[1920] >= widths[1280] + 40, JSON.stringify(widths));
});

test('dark mode follows the system, and the toggle overrides it', async () => {
  const bg = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const dark = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((a, b) => a + Number(b), 0) < 200;
  const { page, errors, context } = await open({ colorScheme: 'dark' });
  assert.equal(dark(await bg(page)), true);
  await page.selectOption('#theme', 'light');
  assert.equal(dark(await bg(page)), false);
  await page.reload();
  await waitReady(page);
  assert.equal(dark(await bg(page)), false, 'the choice is kept');
  await page.selectOption('#theme', 'dark');
  await page.emulateMedia({ colorScheme: 'light' });
  assert.equal(dark(await bg(page)), true);
  assert.equal(await page.isChecked('#sound'), false, 'sounds are off by default');
  // Every control has a name.
  const unnamed = await page.evaluate(() =>
    [...document.querySelectorAll('button, select, input, textarea')]
      .filter((el) => !(el.labels?.length || el.getAttribute('aria-label') || el.textContent.trim()))
      .map((el) => el.id || el.outerHTML.slice(0, 60)),
  );
  assert.deepEqual(unnamed, []);
  assert.equal(await page.getAttribute('#announce', 'aria-live'), 'polite');
  assert.deepEqual(errors, []);
  await context.close();
});
