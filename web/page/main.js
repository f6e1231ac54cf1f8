// The page: a game against the engine or the analysis of a position, the
// engine's thoughts, and the game as PGN. The rules (legal moves, SAN, the
// end of the game) are chess.js's; the board is chessground's.
import { Chess } from 'chess.js';
import { Chessground } from 'chessground';
import { Engine } from './engine.js';
import { checkFen, parseInfo, playEngineMove, pvToSan, scoreText, uciMoves } from './position.js';

const $ = (id) => document.getElementById(id);
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const colourName = (c) => (c === 'w' ? 'white' : 'black');

const state = {
  mode: 'play', // 'play' or 'analyse'
  game: new Chess(),
  human: 'w',
  timeMode: 'movetime',
  movetime: 2, // seconds
  clock: { w: 0, b: 0, increment: 0, running: null, since: 0, flagged: null },
  result: '',
  // Every `go` sent and not yet answered by its `bestmove`, oldest first;
  // each says what its answer is for ('play', 'analyse' or 'discard').
  searches: [],
  shown: null, // the search whose info lines are on show
};

// Figures the browser tests read.
const stats = {
  uciokMs: null, // page load to the first uciok
  lastStopLatencyMs: null,
  maxDepth: 0,
  restarts: 0,
  engineMoves: [],
};

const board = Chessground($('board'), {
  fen: START_FEN,
  orientation: 'white',
  movable: { free: false, color: 'white', showDests: true, events: { after: onUserMove } },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { duration: 150 },
});

const engine = new Engine('zorvek-worker.js', {
  onReady: engineReady,
  onLine: engineLine,
  onDead: engineDead,
});

function setMessage(text, isError = false) {
  $('message').textContent = text;
  $('message').className = isError ? 'error' : '';
}

function setStatus(text, dead = false) {
  $('engine-status').textContent = text;
  $('engine-status').className = dead ? 'dead' : '';
}

// ---- The engine ----

function engineReady() {
  if (stats.uciokMs === null) stats.uciokMs = Math.round(engine.uciokAt);
  setStatus('Engine ready');
  engine.send('ucinewgame');
  // A search cut short by a dead worker starts again in the fresh one.
  if (state.mode === 'analyse' && state.analysisWanted) startAnalysis();
  else maybeEngineMove();
}

function engineDead(reason) {
  stats.restarts++;
  state.searches = [];
  state.shown = null;
  setStatus('Engine restarting', true);
  setMessage(`The engine stopped (${reason}). A fresh one is starting.`, true);
  updateButtons();
}

function go(kind, fen, moves, limits) {
  const search = { kind, fen, moves, startedAt: performance.now(), stopSentAt: null, deadline: Infinity };
  search.rootFen = rootFenOf(fen, moves);
  engine.send(`position fen ${fen}` + (moves.length ? ` moves ${moves.join(' ')}` : ''));
  engine.send(`go ${limits}`);
  state.searches.push(search);
  state.shown = search;
  clearInfo();
  updateButtons();
  return search;
}

function rootFenOf(fen, moves) {
  const g = new Chess(fen);
  for (const m of moves) playEngineMove(g, m);
  return g.fen();
}

// How long past its own limit a search may go without a bestmove before the
// worker counts as hung and is replaced.
const GRACE_MS = 5000;

function stopSearches() {
  const live = state.searches.filter((s) => s.stopSentAt === null);
  if (live.length === 0) return;
  const now = performance.now();
  for (const s of live) {
    s.stopSentAt = now;
    s.deadline = Math.min(s.deadline, now + GRACE_MS);
  }
  engine.send('stop');
}

function engineLine(line) {
  if (line.startsWith('bestmove ')) {
    const search = state.searches.shift();
    if (!search) return;
    if (search.stopSentAt !== null) stats.lastStopLatencyMs = performance.now() - search.stopSentAt;
    if (state.shown === search) state.shown = null;
    const move = line.split(' ')[1];
    if (search.kind === 'play') engineMoved(search, move);
    else if (search.kind === 'analyse') analysisDone(move);
    updateButtons();
    return;
  }
  // Lines come in the order of the searches: until a replaced search's
  // bestmove has come, its last lines are still on their way.
  const info = parseInfo(line);
  if (info && state.shown && state.searches[0] === state.shown) showInfo(state.shown, info);
}

function clearInfo() {
  for (const id of ['info-depth', 'info-score', 'info-nodes', 'info-nps']) $(id).textContent = '–';
  $('info-pv').textContent = '';
}

function showInfo(search, info) {
  const white = search.rootFen.split(' ')[1] === 'w';
  // The depth of a line with a variation: an iteration that found its move.
  if (info.depth !== undefined && info.pv) stats.maxDepth = Math.max(stats.maxDepth, info.depth);
  if (info.depth !== undefined) {
    $('info-depth').textContent = info.seldepth ? `${info.depth}/${info.seldepth}` : `${info.depth}`;
  }
  if (info.score) {
    const bound = info.bound === 'lowerbound' ? ' ≥' : info.bound === 'upperbound' ? ' ≤' : '';
    $('info-score').textContent = scoreText(info.score, white) + bound;
  }
  if (info.nodes !== undefined) $('info-nodes').textContent = info.nodes.toLocaleString('en');
  // The engine reports its speed from the first second on; before that the
  // page works it out from the nodes and the time.
  let nps = info.nps;
  if (!nps && info.nodes !== undefined && info.time > 0) nps = (info.nodes * 1000) / info.time;
  if (nps) $('info-nps').textContent = `${Math.round(nps / 1000).toLocaleString('en')} kN/s`;
  if (info.pv && info.pv.length) $('info-pv').textContent = pvToSan(search.rootFen, info.pv);
}

// ---- Playing ----

function humanToMove() {
  return state.mode === 'play' && !state.result && state.game.turn() === state.human;
}

function legalDests(game) {
  const dests = new Map();
  for (const m of game.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

function syncBoard() {
  const game = state.game;
  const history = game.history({ verbose: true });
  const last = history[history.length - 1];
  const canMove = state.mode === 'analyse' ? true : humanToMove();
  board.set({
    fen: game.fen(),
    turnColor: colourName(game.turn()),
    check: game.isCheck(),
    lastMove: last ? [last.from, last.to] : undefined,
    movable: {
      color: canMove ? colourName(game.turn()) : undefined,
      dests: canMove ? legalDests(game) : new Map(),
    },
  });
  showMoves();
  showClocks();
  updateButtons();
}

function onUserMove(from, to) {
  let move = null;
  try {
    move = state.game.move({ from, to, promotion: $('promotion').value });
  } catch (e) {
    move = null;
  }
  if (!move) {
    syncBoard();
    return;
  }
  if (state.mode === 'analyse') {
    setMessage('');
    syncBoard();
    startAnalysis();
    return;
  }
  clockPunch(move.color);
  checkGameOver();
  syncBoard();
  maybeEngineMove();
}

function maybeEngineMove() {
  if (state.mode !== 'play' || state.result || !engine.ready) return;
  if (state.game.turn() === state.human) return;
  if (state.searches.some((s) => s.kind === 'play')) return;
  const game = state.game;
  let limits;
  if (state.timeMode === 'clock') {
    clockRun(game.turn());
    const c = state.clock;
    const inc = Math.round(c.increment * 1000);
    limits = `wtime ${Math.max(0, Math.round(c.w))} btime ${Math.max(0, Math.round(c.b))} winc ${inc} binc ${inc}`;
  } else {
    limits = `movetime ${Math.max(1, Math.round(state.movetime * 1000))}`;
  }
  const search = go('play', state.startFen, uciMoves(game), limits);
  search.ply = game.history().length;
  const budget = state.timeMode === 'clock' ? clockNow(game.turn()) : state.movetime * 1000;
  search.deadline = performance.now() + budget + GRACE_MS;
  setStatus('Engine thinking');
}

function engineMoved(search, uci) {
  setStatus('Engine ready');
  if (state.mode !== 'play' || state.result || search.ply !== state.game.history().length) return;
  const move = playEngineMove(state.game, uci);
  if (!move) {
    setMessage(`The engine answered ${uci}, which is not a legal move here.`, true);
    return;
  }
  stats.engineMoves.push(uci);
  clockPunch(move.color);
  checkGameOver();
  syncBoard();
}

function newGame() {
  stopSearches();
  for (const s of state.searches) s.kind = 'discard';
  state.mode = 'play';
  state.analysisWanted = false;
  state.human = $('color').value;
  state.timeMode = $('time-mode').value;
  state.movetime = Number($('movetime').value) || 2;
  state.startFen = START_FEN;
  state.game = new Chess();
  state.result = '';
  const c = state.clock;
  c.w = c.b = Math.max(0.5, Number($('clock-minutes').value) || 5) * 60000;
  c.increment = Math.max(0, Number($('clock-increment').value) || 0);
  c.running = null;
  c.flagged = null;
  board.set({ orientation: colourName(state.human) });
  engine.send('ucinewgame');
  setMessage(state.human === 'w' ? 'Your move.' : 'Zorvek plays White.');
  clearInfo();
  syncBoard();
  maybeEngineMove();
}

function takeBack() {
  if (state.mode !== 'play') return;
  const thinking = state.searches.some((s) => s.kind === 'play');
  stopSearches();
  for (const s of state.searches) s.kind = 'discard';
  const game = state.game;
  // Back to the last position where it was your move, before your last move.
  if (thinking || game.turn() === state.human) game.undo();
  if (game.turn() !== state.human) game.undo();
  state.result = '';
  // The discarded think is not charged; the side to move's clock runs again.
  state.clock.running = null;
  clockRun(game.turn());
  setMessage('Move taken back.');
  syncBoard();
  maybeEngineMove();
}

function checkGameOver() {
  const game = state.game;
  if (!game.isGameOver()) return;
  const mover = game.turn() === 'w' ? 'White' : 'Black';
  if (game.isCheckmate()) {
    state.result = game.turn() === 'w' ? '0-1' : '1-0';
    setMessage(`Checkmate: ${mover} is mated.`);
  } else {
    state.result = '1/2-1/2';
    let why = 'draw';
    if (game.isStalemate()) why = 'stalemate';
    else if (game.isThreefoldRepetition()) why = 'threefold repetition';
    else if (game.isInsufficientMaterial()) why = 'insufficient material';
    else why = 'fifty-move rule';
    setMessage(`Draw by ${why}.`);
  }
  state.clock.running = null;
}

// ---- Clocks ----

function clockNow(side) {
  const c = state.clock;
  let t = c[side];
  if (c.running === side) t -= performance.now() - c.since;
  return t;
}

function clockRun(side) {
  const c = state.clock;
  if (state.timeMode !== 'clock' || state.result) return;
  if (c.running !== side) {
    c.running = side;
    c.since = performance.now();
  }
}

// The side that just moved stops its clock and gets its increment.
function clockPunch(side) {
  const c = state.clock;
  if (state.timeMode !== 'clock') return;
  if (c.running === side) c[side] = clockNow(side);
  c[side] += c.increment * 1000;
  c.running = null;
  if (!state.game.isGameOver()) clockRun(state.game.turn());
}

function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 100) / 10);
  const m = Math.floor(s / 60);
  const rest = s - m * 60;
  return `${m}:${rest < 10 ? '0' : ''}${rest.toFixed(s < 20 ? 1 : 0)}`;
}

function showClocks() {
  const top = board.state.orientation === 'white' ? 'b' : 'w';
  const bottom = top === 'w' ? 'b' : 'w';
  for (const [id, side] of [
    ['clock-top', top],
    ['clock-bottom', bottom],
  ]) {
    const el = $(id);
    const who = state.mode === 'play' ? (side === state.human ? 'You' : 'Zorvek') : side === 'w' ? 'White' : 'Black';
    if (state.mode === 'play' && state.timeMode === 'clock') {
      el.textContent = `${who} ${clockText(clockNow(side))}`;
      el.className = 'clock' + (state.clock.running === side ? ' running' : '') + (state.clock.flagged === side ? ' flagged' : '');
    } else {
      el.textContent = who;
      el.className = 'clock';
    }
  }
}

setInterval(() => {
  if (engine.ready && state.searches.some((s) => performance.now() > s.deadline)) {
    engine.died('no bestmove in time');
    return;
  }
  const c = state.clock;
  if (state.mode === 'play' && state.timeMode === 'clock' && c.running && !state.result) {
    const side = c.running;
    if (clockNow(side) <= 0) {
      c[side] = 0;
      c.flagged = side;
      c.running = null;
      state.result = side === 'w' ? '0-1' : '1-0';
      setMessage(`${side === state.human ? 'You' : 'Zorvek'} ran out of time.`);
      stopSearches();
      for (const s of state.searches) s.kind = 'discard';
      syncBoard();
    }
  }
  showClocks();
}, 100);

// ---- Analysis ----

function analyse() {
  const text = $('fen').value;
  let fen = state.game.fen();
  if (text.trim() !== '') {
    const verdict = checkFen(text);
    if (!verdict.ok) {
      setMessage(`Not a position the engine can take: ${verdict.error}`, true);
      return;
    }
    fen = verdict.fen;
  }
  stopSearches();
  for (const s of state.searches) s.kind = 'discard';
  state.mode = 'analyse';
  state.result = '';
  state.clock.running = null;
  state.startFen = fen;
  state.game = new Chess(fen);
  syncBoard();
  startAnalysis();
}

function startAnalysis() {
  state.analysisWanted = true;
  stopSearches();
  for (const s of state.searches) s.kind = 'discard';
  if (!engine.ready) return;
  if (state.game.isGameOver()) {
    state.analysisWanted = false;
    setMessage(state.game.isCheckmate() ? 'Checkmate: nothing to analyse.' : 'No legal move left: a draw.');
    updateButtons();
    return;
  }
  setMessage('Analysing… (Stop ends it)');
  go('analyse', state.startFen, uciMoves(state.game), 'infinite');
  setStatus('Engine analysing');
}

function stopAnalysis() {
  state.analysisWanted = false;
  stopSearches();
}

function analysisDone(move) {
  setStatus('Engine ready');
  const game = new Chess(state.game.fen());
  const played = playEngineMove(game, move);
  setMessage(played ? `Analysis stopped. Best move: ${played.san}.` : 'Analysis stopped.');
}

// ---- Moves, PGN, buttons ----

function showMoves() {
  const list = $('moves');
  list.textContent = '';
  const history = state.game.history();
  const first = new Chess(state.startFen || START_FEN).turn();
  let i = 0;
  if (first === 'b' && history.length) {
    const li = document.createElement('li');
    li.textContent = `… ${history[0]}`;
    list.appendChild(li);
    i = 1;
  }
  for (; i < history.length; i += 2) {
    const li = document.createElement('li');
    li.textContent = history.slice(i, i + 2).join(' ');
    list.appendChild(li);
  }
  $('result').textContent = state.result;
  $('pgn').value = pgnText();
}

function pgnText() {
  const game = new Chess();
  const start = state.startFen || START_FEN;
  if (start !== START_FEN) game.load(start);
  for (const m of state.game.history({ verbose: true })) game.move(m.san);
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const you = 'You';
  game.setHeader('Event', state.mode === 'play' ? 'Game against Zorvek' : 'Analysis');
  game.setHeader('Site', 'Browser');
  game.setHeader('Date', date);
  game.setHeader('White', state.mode === 'play' ? (state.human === 'w' ? you : 'Zorvek 2.1') : '?');
  game.setHeader('Black', state.mode === 'play' ? (state.human === 'b' ? you : 'Zorvek 2.1') : '?');
  game.setHeader('Result', state.result || '*');
  if (start !== START_FEN) {
    game.setHeader('SetUp', '1');
    game.setHeader('FEN', start);
  }
  return game.pgn();
}

async function copyPgn() {
  const text = pgnText();
  $('pgn').value = text;
  try {
    await navigator.clipboard.writeText(text);
    setMessage('PGN copied.');
  } catch (e) {
    // No clipboard (an insecure page, say): the text is there to copy by hand.
    $('pgn-box').open = true;
    $('pgn').select();
    setMessage('Copy the PGN from the box below.');
  }
}

function updateButtons() {
  const analysing = state.searches.some((s) => s.kind === 'analyse' && s.stopSentAt === null);
  $('stop').disabled = !analysing;
  $('take-back').disabled = state.mode !== 'play' || state.game.history().length === 0;
}

$('new-game').addEventListener('click', newGame);
$('take-back').addEventListener('click', takeBack);
$('flip').addEventListener('click', () => {
  board.toggleOrientation();
  showClocks();
});
$('copy-pgn').addEventListener('click', copyPgn);
$('analyse').addEventListener('click', analyse);
$('stop').addEventListener('click', stopAnalysis);
$('fen').addEventListener('keydown', (e) => {
  if (e.key === 'Enter') analyse();
});
$('time-mode').addEventListener('change', () => {
  const clock = $('time-mode').value === 'clock';
  $('clock-settings').hidden = !clock;
  $('movetime-settings').hidden = clock;
});

window.zorvekPage = {
  stats,
  engine,
  get fen() {
    return state.game.fen();
  },
  get history() {
    return state.game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
  },
  get searching() {
    return state.searches.length > 0;
  },
  get result() {
    return state.result;
  },
};

newGame();
