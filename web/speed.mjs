// Speed of the WebAssembly builds against the native ones (make web-speed):
//   node web/speed.mjs [--pairs N] [--native BUILD] [--web BUILD]
// Each pair runs the native and the wasm program back to back, in turns, so
// that a busy machine slows both alike; the median ratio is reported.
//   companion: zorvek-tool bench, native against Node (no Asyncify, no yield);
//   engine: the bench positions through UCI (ucinewgame, position, go depth 7),
//   the native engine against the worker build under Node (Asyncify, the
//   periodic check yielding to the event loop).
// Both totals must be the bench signature. Also prints the file sizes.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { EngineProcess, repo } from './test/support.mjs';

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

const positions = benchPositions();
const nativeEngine = () => new EngineProcess([join(nativeBuild, 'zorvek')]);
const wasmEngine = () => new EngineProcess([process.execPath, join(webBuild, 'zorvek-worker.js')]);
const rows = { companion: [], engine: [] };
for (let i = 0; i < pairs; i++) {
  const order = i % 2 === 0 ? ['native', 'wasm'] : ['wasm', 'native'];
  const tool = {};
  for (const kind of order) {
    tool[kind] = kind === 'native' ? toolBench([join(nativeBuild, 'zorvek-tool')]) : toolBench([process.execPath, join(webBuild, 'cmake', 'zorvek-tool.js')]);
  }
  const eng = {};
  for (const kind of order) eng[kind] = await engineBench(kind === 'native' ? nativeEngine : wasmEngine, positions);
  for (const [name, r] of [
    ['companion', tool],
    ['engine', eng],
  ]) {
    if (r.native.nodes !== r.wasm.nodes) throw new Error(`${name}: node totals differ: ${r.native.nodes} ${r.wasm.nodes}`);
    rows[name].push(r.wasm.nps / r.native.nps);
    console.log(`pair ${i + 1} ${name}: nodes ${r.native.nodes} native ${Math.round(r.native.nps)} nps, wasm ${Math.round(r.wasm.nps)} nps, ratio ${(r.wasm.nps / r.native.nps).toFixed(3)}`);
  }
}
for (const name of ['companion', 'engine']) {
  const r = rows[name];
  console.log(`${name}: median wasm/native ${median(r).toFixed(3)} (spread ${Math.min(...r).toFixed(3)}..${Math.max(...r).toFixed(3)}, ${r.length} pairs)`);
}
for (const file of ['zorvek-worker.wasm', 'zorvek-worker.js', 'page.js', 'page.css', 'index.html']) {
  const path = join(webBuild, file);
  const bytes = statSync(path).size;
  console.log(`size ${file}: ${bytes} bytes, ${gzipSync(readFileSync(path)).length} gzipped`);
}
