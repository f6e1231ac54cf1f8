// Shared by the web tests: where the builds are, the engine under Node as a
// child process with pipes (as a GUI runs it), and the reference data.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webBuild = process.env.ZORVEK_WEB_BUILD || join(repo, 'build-web');
export const workerScript = join(webBuild, 'zorvek-worker.js');
export const toolScript = join(webBuild, 'cmake', 'zorvek-tool.js');

export class EngineProcess {
  // command: the program and its arguments; the worker build under Node by default.
  constructor(command = [process.execPath, workerScript]) {
    this.child = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];
    this.waiters = [];
    this.stderr = '';
    this.partial = '';
    this.exited = new Promise((done) => this.child.on('exit', (code) => done(code)));
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (text) => {
      const parts = (this.partial + text).split('\n');
      this.partial = parts.pop();
      for (const line of parts) this.lines.push({ line, at: performance.now() });
      this.wake();
    });
    this.child.stdout.on('end', () => {
      this.ended = true;
      this.wake();
    });
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => (this.stderr += text));
    this.child.stdin.on('error', () => {});
  }

  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }

  send(line) {
    this.child.stdin.write(line + '\n');
  }

  close() {
    this.child.stdin.end();
  }

  // The next line, or null after timeoutMs or at the end of output.
  async readLine(timeoutMs = 10000) {
    const deadline = performance.now() + timeoutMs;
    while (this.lines.length === 0) {
      if (this.ended) return null;
      const left = deadline - performance.now();
      if (left <= 0) return null;
      await new Promise((done) => {
        const t = setTimeout(done, left);
        this.waiters.push(() => {
          clearTimeout(t);
          done();
        });
      });
    }
    return this.lines.shift();
  }

  // Every line up to and including the first that starts with prefix; null
  // when it does not come in time.
  async readUntil(prefix, timeoutMs = 20000) {
    const deadline = performance.now() + timeoutMs;
    const seen = [];
    for (;;) {
      const got = await this.readLine(deadline - performance.now());
      if (got === null) return null;
      seen.push(got.line);
      if (got.line.startsWith(prefix)) return { lines: seen, at: got.at };
    }
  }

  async exitCode(timeoutMs = 10000) {
    let timer;
    const timeout = new Promise((done) => (timer = setTimeout(() => done('timeout'), timeoutMs)));
    const code = await Promise.race([this.exited, timeout]);
    clearTimeout(timer);
    if (code === 'timeout') this.child.kill('SIGKILL');
    return code;
  }
}

// The node total of the newest `Bench:` line in the history, as CI checks it.
export function expectedBench() {
  const log = execFileSync('git', ['-C', repo, 'log', '--format=%B'], { encoding: 'utf8', maxBuffer: 1 << 26 });
  const m = log.match(/^Bench: (\d+)$/m);
  return m ? Number(m[1]) : null;
}

// The fixed-depth reference searches: { depth, fen, lines } each.
export function goldenCases() {
  const cases = [];
  for (const line of readFileSync(join(repo, 'tests', 'data', 'search_golden.txt'), 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const m = line.match(/^case (\d+) (.*)$/);
    if (m) cases.push({ depth: Number(m[1]), fen: m[2], lines: [] });
    else if (cases.length) cases[cases.length - 1].lines.push(line);
  }
  return cases;
}

// A line without the fields that depend on the clock.
export function withoutTiming(line) {
  const words = line.split(' ').filter((w) => w !== '');
  const out = [];
  for (let i = 0; i < words.length; i++) {
    if (words[i] === 'time' || words[i] === 'nps') i++;
    else out.push(words[i]);
  }
  return out.join(' ');
}

export function isReported(line) {
  return !line.startsWith('info currmove') && !line.startsWith('info time') && !line.startsWith('info hashfull');
}
