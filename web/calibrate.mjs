// Calibrates the page's playing levels, by hand (not in CI): each level's
// policy (web/page/levels.js: the same `go` the page sends) played by the
// native engine against Debian's stockfish with UCI_LimitStrength at a
// UCI_Elo, or against the next level up when it scores under 10 % there.
//
//   node web/calibrate.mjs [--games N] [--jobs J] [--engine build/zorvek]
//     [--opponent /usr/games/stockfish] [--movetime MS] [--levels 9,8,...]
//
// Prints the games, the score and an Elo estimate with its 95 % interval per
// level, then the README table. The opponent's UCI_Elo is set for its own
// long games; at these short times it plays differently, so the figures
// are a ladder of the levels against one fixed yardstick, not ratings.
import { Chess } from 'chess.js';
import { resolve } from 'node:path';
import { EngineProcess, repo } from './test/support.mjs';
import { FULL_STRENGTH, LEVELS, levelGo } from './page/levels.js';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const GAMES = Number(opt('games', 20));
const JOBS = Number(opt('jobs', 4));
const ENGINE = resolve(opt('engine', `${repo}/build/zorvek`));
const OPPONENT = opt('opponent', '/usr/games/stockfish');
const MOVETIME = Number(opt('movetime', 100)); // the opponent's, and full strength's
const ELOS = [1350, 1600, 1850, 2100, 2350, 2600, 2850];
const LEVEL_LIST = opt('levels', [FULL_STRENGTH, ...LEVELS.map((l) => l.level).reverse()].join(','))
  .split(',')
  .map(Number);

// Short openings, each played with both colours, so the games differ.
const OPENINGS = [
  'e2e4 e7e5', 'e2e4 c7c5', 'd2d4 d7d5', 'd2d4 g8f6', 'c2c4 e7e5',
  'g1f3 d7d5', 'e2e4 e7e6', 'e2e4 c7c6', 'd2d4 f7f5', 'b1c3 d7d5',
].map((s) => s.split(' '));

// A player: the native engine with a level's policy, or the opponent at an
// Elo. Each answers the position after `moves` with a long-algebraic move.
function levelPlayer(level) {
  const p = new EngineProcess([ENGINE]);
  return {
    name: level === FULL_STRENGTH ? 'full' : `level ${level}`,
    process: p,
    async move(moves, rules) {
      const legal = rules.moves({ verbose: true }).map((m) => m.lan);
      const { go } = levelGo(level, legal, `movetime ${MOVETIME}`);
      p.send(`position startpos moves ${moves.join(' ')}`.trim());
      p.send(`go ${go}`);
      const got = await p.readUntil('bestmove', 60000);
      return got?.lines.at(-1).split(' ')[1];
    },
  };
}

function opponentPlayer(elo) {
  const p = new EngineProcess([OPPONENT]);
  p.send('setoption name UCI_LimitStrength value true');
  p.send(`setoption name UCI_Elo value ${elo}`);
  p.send('setoption name Threads value 1');
  return {
    name: `opponent ${elo}`,
    process: p,
    async move(moves) {
      p.send(`position startpos moves ${moves.join(' ')}`.trim());
      p.send(`go movetime ${MOVETIME}`);
      const got = await p.readUntil('bestmove', 60000);
      return got?.lines.at(-1).split(' ')[1];
    },
  };
}

// One game; returns the score of `a` (1, 0.5, 0).
async function playGame(makeA, makeB, opening, aWhite) {
  const a = makeA();
  const b = makeB();
  const rules = new Chess();
  const moves = [];
  for (const m of opening) {
    rules.move({ from: m.slice(0, 2), to: m.slice(2, 4) });
    moves.push(m);
  }
  try {
    for (;;) {
      if (rules.isCheckmate()) return (rules.turn() === 'w') === aWhite ? 0 : 1;
      if (rules.isDraw() || moves.length >= 300) return 0.5;
      const white = rules.turn() === 'w';
      const player = white === aWhite ? a : b;
      const uci = await player.move(moves, rules);
      let m = null;
      try {
        m = uci && rules.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      } catch (e) {
        m = null;
      }
      if (!m) throw new Error(`${player.name} answered ${uci} in ${rules.fen()}`);
      moves.push(uci);
    }
  } finally {
    a.process.send('quit');
    b.process.send('quit');
    await Promise.all([a.process.exitCode(5000), b.process.exitCode(5000)]);
  }
}

async function match(makeA, makeB) {
  const tasks = [];
  for (let i = 0; i < GAMES; i++) tasks.push([OPENINGS[Math.floor(i / 2) % OPENINGS.length], i % 2 === 0]);
  const scores = [];
  let next = 0;
  await Promise.all(
    Array.from({ length: JOBS }, async () => {
      while (next < tasks.length) {
        const [opening, aWhite] = tasks[next++];
        scores.push(await playGame(makeA, makeB, opening, aWhite));
      }
    }),
  );
  return scores;
}

// The Elo difference a score means, with its 95 % interval from the spread
// of the game results (a score of 0 or 1 is taken as half a game off it).
export function eloOf(scores) {
  const n = scores.length;
  const mean = scores.reduce((x, y) => x + y, 0) / n;
  const sd = Math.sqrt(scores.reduce((x, y) => x + (y - mean) ** 2, 0) / Math.max(1, n - 1));
  const diff = (s) => {
    const c = Math.min(1 - 0.5 / n, Math.max(0.5 / n, s));
    return -400 * Math.log10(1 / c - 1);
  };
  const half = (1.96 * sd) / Math.sqrt(n);
  return { score: mean, elo: diff(mean), low: diff(mean - half), high: diff(mean + half) };
}

const results = new Map();
for (const level of LEVEL_LIST) {
  let anchor = null;
  let r = null;
  // Against the opponent: the lowest Elo it scores at most 90 % against.
  for (const elo of ELOS) {
    const scores = await match(() => levelPlayer(level), () => opponentPlayer(elo));
    r = { ...eloOf(scores), games: scores.length, vs: `opponent ${elo}` };
    anchor = elo;
    console.log(`level ${level} vs opponent ${elo}: ${scores.reduce((x, y) => x + y, 0)}/${scores.length}`);
    if (r.score <= 0.9) break;
  }
  if (r.score < 0.1 && results.has(level + 1)) {
    // Under 10 % against the weakest opponent: measured against the level above.
    const up = results.get(level + 1);
    const scores = await match(() => levelPlayer(level), () => levelPlayer(level + 1));
    const e = eloOf(scores);
    r = { ...e, games: scores.length, vs: `level ${level + 1}`, elo: up.elo + e.elo, low: up.low + e.low, high: up.high + e.high };
    console.log(`level ${level} vs level ${level + 1}: ${scores.reduce((x, y) => x + y, 0)}/${scores.length}`);
  } else {
    r = { ...r, elo: anchor + r.elo, low: anchor + r.low, high: anchor + r.high };
  }
  results.set(level, r);
}

const searchText = (level) => {
  const l = LEVELS.find((x) => x.level === level);
  if (!l) return `full strength: the page's time (here ${MOVETIME} ms a move)`;
  const limit = l.nodes ? `${l.nodes.toLocaleString('en')} nodes` : `depth ${l.depth}`;
  return l.share ? `${limit}, ${Math.round(l.share * 100)} % of the moves` : limit;
};
console.log(`\n| Level | Search | Games | Against | Score | Elo (95 % interval) |`);
console.log('|-------|--------|-------|---------|-------|---------------------|');
for (const level of [...results.keys()].sort((a, b) => a - b)) {
  const r = results.get(level);
  console.log(
    `| ${level} | ${searchText(level)} | ${r.games} | ${r.vs} | ${(r.score * 100).toFixed(0)} % | ${Math.round(r.elo)} (${Math.round(r.low)}…${Math.round(r.high)}) |`,
  );
}
