// What survives a reload (localStorage) and what a link carries (the URL):
// ?fen=FEN opens that position, ?pgn=… or #pgn=… a game; &at=N shows the
// main line's N-th position.
const KEY = 'zorvek-page';

export function loadSaved() {
  try {
    return JSON.parse(localStorage.getItem(KEY)) || null;
  } catch (e) {
    return null;
  }
}

export function save(data) {
  try {
    localStorage.setItem(KEY, JSON.stringify(data));
  } catch (e) {
    // Private modes and full storage: the page works on without keeping it.
  }
}

export function fromUrl(loc = location) {
  const q = new URLSearchParams(loc.search);
  const h = new URLSearchParams(loc.hash.replace(/^#/, ''));
  const pgn = h.get('pgn') ?? q.get('pgn');
  const fen = q.get('fen') ?? h.get('fen');
  const at = h.get('at') ?? q.get('at');
  if (pgn === null && fen === null) return null;
  return { pgn, fen, at: at === null ? null : Number(at) };
}

// The link of a board: the position alone while there are no moves.
export function urlFor({ fen, movetext, at, start }) {
  if (!movetext) return fen === start ? location.pathname : `${location.pathname}?fen=${encodeURIComponent(fen)}`;
  return `${location.pathname}#pgn=${encodeURIComponent(movetext)}${at === null ? '' : `&at=${at}`}`;
}
