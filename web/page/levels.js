// The playing levels: each is a limit the engine already takes (nodes or
// depth) and, for the weakest, a random part of the legal moves given as
// `searchmoves`: the engine plays its best among them, never a made-up move.
export const LEVELS = [
  { level: 1, depth: 1, share: 0.25 },
  { level: 2, depth: 1, share: 0.5 },
  { level: 3, depth: 2, share: 0.75 },
  { level: 4, nodes: 1000 },
  { level: 5, nodes: 5000 },
  { level: 6, nodes: 20000 },
  { level: 7, nodes: 80000 },
  { level: 8, nodes: 300000 },
];
export const FULL_STRENGTH = 9;

// The part of the moves a level searches: a random share of them, at least
// two when there are two.
export function pickSubset(moves, share, random = Math.random) {
  const pool = [...moves];
  for (let i = pool.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [pool[i], pool[j]] = [pool[j], pool[i]];
  }
  const n = Math.min(pool.length, Math.max(2, Math.round(pool.length * share)));
  return pool.slice(0, n).sort();
}

// The arguments of `go` for a level, given the legal moves (long algebraic)
// and, at full strength, the time limits. Returns { go, subset }.
export function levelGo(level, legal, timeLimits, random = Math.random) {
  const entry = LEVELS.find((l) => l.level === level);
  if (!entry) return { go: timeLimits, subset: null };
  const limit = entry.nodes ? `nodes ${entry.nodes}` : `depth ${entry.depth}`;
  if (!entry.share || legal.length <= 2) return { go: limit, subset: null };
  const subset = pickSubset(legal, entry.share, random);
  return { go: `${limit} searchmoves ${subset.join(' ')}`, subset };
}
