// The page's figures for the README, by hand after `make web`:
//   node web/figures.mjs [SITE]   (default build-web)
// Page load to ready (median of 7 fresh loads), the longest main-thread task
// while loading, during analysis (one and three lines) and during a
// whole-game analysis of a 40-move game at the default budget, that
// analysis's time, the gzipped sizes, and the memory at 390×844.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { launchBrowser } from './test/browser.mjs';
import { repo } from './test/support.mjs';
import { serve } from './serve.mjs';

const site = resolve(process.argv[2] || join(repo, 'build-web'));
const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// The Long Tasks API reports tasks of 50 ms or more: 0 means none as long.
const longest = (tasks, from = 0, to = Infinity) => Math.max(0, ...tasks.filter((t) => t.start >= from && t.start < to).map((t) => t.duration));

async function fresh(viewport = { width: 1280, height: 900 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zorvekPage?.started && window.zorvekPage.engine.ready, null, { timeout: 20000 });
  return { context, page };
}
const stats = (page) => page.evaluate(() => window.zorvekPage.stats);
const now = (page) => page.evaluate(() => performance.now());

const ready = [];
const loadTasks = [];
for (let i = 0; i < 7; i++) {
  const { context, page } = await fresh();
  const s = await stats(page);
  ready.push(s.readyMs);
  loadTasks.push(longest(s.longTasks, 0, s.readyMs + 1));
  await context.close();
}
console.log(`page load to ready: median ${median(ready)} ms (${ready.join(', ')})`);
console.log(`longest task while loading: ${Math.max(...loadTasks)} ms (median ${median(loadTasks)})`);

{
  const { context, page } = await fresh();
  for (const lines of ['1', '3']) {
    await page.selectOption('[data-testid=lines]', lines);
    await page.fill('#fen', 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8');
    const from = await now(page);
    await page.click('[data-testid=analyse]');
    await page.waitForTimeout(10000);
    const to = await now(page);
    const s = await stats(page);
    console.log(`longest task during 10 s of analysis, ${lines} line(s): ${longest(s.longTasks, from, to)} ms, depth ${s.maxDepth}`);
    await page.click('#stop');
  }
  // What a line more costs: the time until every line has a full result at
  // the depth, one line and three.
  for (const depth of [8, 10]) {
    const times = [];
    for (const lines of ['1', '3']) {
      await page.selectOption('[data-testid=lines]', lines);
      await page.fill('#fen', 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8');
      // An empty table for each: the runs before would otherwise feed it.
      await page.evaluate(() => {
        window.zorvekPage.stats.lineDepths = [];
        window.zorvekPage.session.command('ucinewgame');
      });
      const from = await now(page);
      await page.click('[data-testid=analyse]');
      await page.waitForFunction(
        ([d, n]) => {
          const l = window.zorvekPage.stats.lineDepths || [];
          return l.length === n && l.every((x) => x >= d);
        },
        [depth, Number(lines)],
        { timeout: 300000, polling: 20 },
      );
      times.push(((await now(page)) - from) / 1000);
      await page.click('#stop');
    }
    console.log(`every line at depth ${depth}: 1 line ${times[0].toFixed(1)} s, 3 lines ${times[1].toFixed(1)} s`);
  }
  const game = readFileSync(join(repo, 'web', 'test', 'fixtures', 'game40.pgn'), 'utf8');
  await page.evaluate((text) => window.zorvekPage.importPgn(text), game);
  const budget = await page.inputValue('#budget');
  const from = await now(page);
  await page.click('#analyse-game');
  await page.waitForFunction(() => !window.zorvekPage.gameAnalysing, null, { timeout: 30 * 60000, polling: 500 });
  const to = await now(page);
  const s = await stats(page);
  console.log(`whole-game analysis of 40 moves at ${budget}: ${(s.gameAnalysisMs / 1000).toFixed(1)} s, longest task ${longest(s.longTasks, from, to)} ms`);
  await context.close();
}

{
  const { context, page } = await fresh({ width: 390, height: 844 });
  await page.click('[data-testid=analyse]');
  await page.waitForTimeout(5000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const worker = page.workers()[0];
  const wasm = worker ? await worker.evaluate(() => (typeof wasmMemory === 'object' ? wasmMemory.buffer.byteLength : 0)) : 0;
  const mb = (x) => (x / 1048576).toFixed(1);
  console.log(
    `memory at 390×844 while analysing: page JS heap ${mb(metrics.JSHeapTotalSize)} MB, worker wasm memory ${mb(wasm)} MB`,
  );
  await context.close();
}

let total = 0;
const sizes = [];
for (const f of readdirSync(site)) {
  const p = join(site, f);
  if (!statSync(p).isFile() || f.endsWith('.wasm')) continue;
  const gz = gzipSync(readFileSync(p), { level: 9 }).length;
  total += gz;
  sizes.push(`${f} ${(gz / 1024).toFixed(1)}`);
}
const wasm = gzipSync(readFileSync(join(site, 'zorvek-worker.wasm')), { level: 9 }).length;
console.log(`gzipped, all but the wasm: ${(total / 1024).toFixed(1)} KB (${sizes.join(', ')}); the wasm ${(wasm / 1024).toFixed(1)} KB`);

await browser.close();
server.close();
