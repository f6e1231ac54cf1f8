// The marks of played moves by what they cost in winning chances; the rule
// and its table of cases are in docs/annotation.md.

// A UCI score ({ kind: 'cp' | 'mate', value }) as centipawns for the
// winning-chances curve: clamped to ±1000, a mate counted as ±1000 (a mate
// of 0 or less is a mate against the side it is scored for).
export function clampedCp(score) {
  if (score.kind === 'mate') return score.value > 0 ? 1000 : -1000;
  return Math.max(-1000, Math.min(1000, score.value));
}

export function winPercent(score) {
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * clampedCp(score))) - 1);
}

export const negate = (score) => ({ kind: score.kind, value: -score.value });

export const MARKS = [
  { name: 'blunder', drop: 15, nag: 4, glyph: '??' },
  { name: 'mistake', drop: 10, nag: 2, glyph: '?' },
  { name: 'inaccuracy', drop: 5, nag: 6, glyph: '?!' },
];

// The mark's name (its CSS class) of the first marking NAG among `nags`.
export function markClass(nags) {
  return nags.map((g) => MARKS.find((m) => m.nag === g)?.name).find(Boolean);
}

// before: the best line's score at the position before the move, after: the
// score of the position after it, both from the mover's view.
export function markMove(before, after) {
  const drop = winPercent(before) - winPercent(after);
  const mark = MARKS.find((m) => drop >= m.drop) || null;
  return { drop, mark };
}
