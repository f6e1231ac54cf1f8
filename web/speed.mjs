// Speed of the WebAssembly builds against the native ones (make web-speed):
//   node web/speed.mjs [--pairs N] [--native BUILD] [--web BUILD]
// Each pair runs the native and the wasm program back to back, in turns, so
// that a busy machine slows both alike; the median ratio is reported.
//   companion: zorvek-tool bench, native against Node (no Asyncify, no yield);
//   engine: the bench positions through UCI (ucinewgame, position, go depth 7),
//   the native engine against the worker build under Node (Asyncify, the
//   periodic check yielding to the event loop).
//   browser: the same UCI run in the worker in headless Chromium, where the
//   yield goes through a message channel.
// In every pair the two node totals must agree (the search is the same).
// Then, in Chromium, the page load to the first uciok and the time from
// `stop` to `bestmove` during analysis (medians of 7), and the file sizes.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { EngineProcess, repo } from './test/support.mjs';
import { launchBrowser } from './test/browser.mjs';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const pairs = Number(option('--pairs', 5));
const nativeBuild = resolve(option('--native', join(repo, 'build')));
const webBuild = resolve(option('--web', join(repo, 'build-web')));

// The bench positions, read from the companion's source so the two lists
// cannot drift apart.
function benchPositions() {
  const source = readFileSync(join(repo, 'src', 'tools', 'bench_cmd.cpp'), 'utf8');
  const block = source.match(/bench_positions\[\] = \{([\s\S]*?)\n\};/);
  if (!block) throw new Error('bench positions not found in src/tools/bench_cmd.cpp');
  return [...block[1].matchAll(/"([^"]+)"/g)].map((m) => m[1]);
}

function toolBench(command) {
  const out = execFileSync(command[0], [...command.slice(1), 'bench'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const m = out.trim().split('\n').pop().match(/^bench: nodes (\d+) time (\d+) nps (\d+)$/);
  return { nodes: Number(m[1]), ms: Number(m[2]), nps: Number(m[3]) };
}

async function engineBench(spawnEngine, positions) {
  const engine = spawnEngine();
  engine.send('isready');
  await engine.readUntil('readyok');
  let nodes = 0;
  const start = performance.now();
  for (const fen of positions) {
    engine.send('ucinewgame');
    engine.send(`position fen ${fen}`);
    engine.send('go depth 7');
    const got = await engine.readUntil('bestmove', 600000);
    const closing = got.lines.filter((l) => l.startsWith('info time ')).pop();
    nodes += Number(closing.match(/ nodes (\d+)/)[1]);
  }
  const ms = performance.now() - start;
  engine.send('quit');
  await engine.exitCode();
  return { nodes, ms, nps: (nodes * 1000) / ms };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// The UCI run inside a worker of the page (not the page's own worker).
async function browserBench(page, positions) {
  return page.evaluate(async (fens) => {
    const worker = new Worker('zorvek-worker.js');
    let pending = null;
    const lines = [];
    worker.onmessage = (e) => {
      lines.push(e.data);
      if (pending && pending.test(e.data)) {
        const p = pending;
        pending = null;
        p.done();
      }
    };
    const until = (test, send) =>
      new Promise((done) => {
        pending = { test, done };
        for (const l of send) worker.postMessage(l);
      });
    await until((l) => l === 'readyok', ['isready']);
    let nodes = 0;
    const start = performance.now();
    for (const fen of fens) {
      lines.length = 0;
      await until((l) => l.startsWith('bestmove'), ['ucinewgame', `position fen ${fen}`, 'go depth 7']);
      const closing = lines.filter((l) => l.startsWith('info time ')).pop();
      nodes += Number(closing.match(/ nodes (\d+)/)[1]);
    }
    const ms = performance.now() - start;
    worker.terminate();
    return { nodes, ms, nps: (nodes * 1000) / ms };
  }, positions);
}

const positions = benchPositions();
const server = await serve(webBuild);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
const page = await browser.newPage();
await page.goto(url);
const nativeEngine = () => new EngineProcess([join(nativeBuild, 'zorvek')]);
const wasmEngine = () => new EngineProcess([process.execPath, join(webBuild, 'zorvek-worker.js')]);
const rows = { companion: [], engine: [], browser: [] };
for (let i = 0; i < pairs; i++) {
  const order = i % 2 === 0 ? ['native', 'wasm'] : ['wasm', 'native'];
  const tool = {};
  for (const kind of order) {
    tool[kind] = kind === 'native' ? toolBench([join(nativeBuild, 'zorvek-tool')]) : toolBench([process.execPath, join(webBuild, 'cmake', 'zorvek-tool.js')]);
  }
  const eng = {};
  for (const kind of order) eng[kind] = await engineBench(kind === 'native' ? nativeEngine : wasmEngine, positions);
  const web = {};
  for (const kind of order) web[kind] = kind === 'native' ? await engineBench(nativeEngine, positions) : await browserBench(page, positions);
  for (const [name, r] of [
    ['companion', tool],
    ['engine', eng],
    ['browser', web],
  ]) {
    if (r.native.nodes !== r.wasm.nodes) throw new Error(`${name}: node totals differ: ${r.native.nodes} ${r.wasm.nodes}`);
    rows[name].push(r.wasm.nps / r.native.nps);
    console.log(`pair ${i + 1} ${name}: nodes ${r.native.nodes} native ${Math.round(r.native.nps)} nps, wasm ${Math.round(r.wasm.nps)} nps, ratio ${(r.wasm.nps / r.native.nps).toFixed(3)}`);
  }
}
for (const name of ['companion', 'engine', 'browser']) {
  const r = rows[name];
  console.log(`${name}: median wasm/native ${median(r).toFixed(3)} (spread ${Math.min(...r).toFixed(3)}..${Math.max(...r).toFixed(3)}, ${r.length} pairs)`);
}
// Page load to uciok, and stop to bestmove during analysis, in the page.
const loads = [];
const stops = [];
for (let i = 0; i < 7; i++) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => window.zorvekPage?.engine.ready);
  loads.push(await p.evaluate(() => window.zorvekPage.stats.uciokMs));
  await p.fill('#fen', 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8');
  await p.click('#analyse');
  await p.waitForTimeout(1500 + 200 * i);
  await p.click('#stop');
  await p.waitForFunction(() => !window.zorvekPage.searching);
  stops.push(await p.evaluate(() => window.zorvekPage.session.lastStopLatencyMs));
  await p.close();
}
console.log(`page load to uciok: median ${median(loads)} ms (${loads.join(', ')})`);
console.log(`stop to bestmove: median ${median(stops).toFixed(1)} ms (${stops.map((x) => x.toFixed(1)).join(', ')})`);
await browser.close();
server.close();
for (const file of ['zorvek-worker.wasm', 'zorvek-worker.js', 'page.js', 'page.css', 'index.html']) {
  const path = join(webBuild, file);
  const bytes = statSync(path).size;
  console.log(`size ${file}: ${bytes} bytes, ${gzipSync(readFileSync(path)).length} gzipped`);
}
