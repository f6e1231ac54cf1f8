// The controller: it holds which tree and node are shown and in which mode,
// turns the user's actions into changes of the tree and searches of the
// session, and has the views draw the result. The rules are chess.js's, the
// board chessground's; the tree, the session, the analysis and the levels
// are modules of their own.
import { Chess } from 'chess.js';
import { Engine } from './engine.js';
import { EngineSession } from './session.js';
import { GameTree, PgnError, readPgn, writePgn, START_FEN } from './tree.js';
import { GameAnalysis, LineAnalysis, legalUci } from './analysis.js';
import { FULL_STRENGTH, levelGo } from './levels.js';
import { checkFen } from './position.js';
import { fromUrl, loadSaved, save, urlFor } from './store.js';
import { play as playSound } from './sound.js';
import { BoardView } from './views/board.js';
import { MovesView } from './views/moves.js';
import { EnginePanel } from './views/panel.js';
import { EvalBar } from './views/evalbar.js';
import { GraphView } from './views/graph.js';
import { EditorView } from './views/editor.js';

/* global __ZORVEK_VERSION__ */
const scriptStart = performance.now();
const VERSION = typeof __ZORVEK_VERSION__ === 'string' ? __ZORVEK_VERSION__ : '';
const ENGINE_NAME = `Zorvek ${VERSION}`.trim();
const $ = (id) => document.getElementById(id);
const turnOf = (node) => node.fen.split(' ')[1];
const sideName = (c) => (c === 'w' ? 'White' : 'Black');

const state = {
  mode: 'play', // 'play' or 'analyse'
  tree: new GameTree(),
  current: null,
  play: {
    human: 'w',
    level: FULL_STRENGTH,
    timeMode: 'movetime',
    movetime: 2,
    clockMinutes: 5,
    clock: { w: 0, b: 0, increment: 0, running: null, since: 0 },
    result: '',
    reason: '', // the ending in words, for the PGN and the message
    termination: '',
  },
  settings: { lines: 1, engineOn: true, showThinking: false, sound: false, theme: 'auto', budget: 'movetime 500' },
  lines: null, // the LineAnalysis of the shown node
  playSearch: null,
  gameAnalysis: null,
  restartNotice: false,
};
state.current = state.tree.root;

// Figures the browser tests read.
const stats = {
  uciokMs: null,
  readyMs: null,
  lastStopLatencyMs: null,
  maxDepth: 0,
  restarts: 0,
  engineMoves: [],
  lastGo: null,
  longTasks: [],
  gameAnalysisMs: null,
};
try {
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) stats.longTasks.push({ start: Math.round(e.startTime), duration: Math.round(e.duration) });
  }).observe({ type: 'longtask', buffered: true });
} catch (e) {
  // No long-task timing in this browser: the figures are only for tests.
}

const engine = new Engine('zorvek-worker.js', {
  onReady: engineReady,
  onLine: (line) => session.line(line),
  onDead: engineDead,
});
const session = new EngineSession(engine, updateStatus);
const board = new BoardView($('board'), $('promotion'), userMove);
const movesView = new MovesView($('moves'), (id) => goTo(state.tree.find(id)));
const graph = new GraphView($('graph'), (id) => goTo(state.tree.find(id)));
const panel = new EnginePanel(playLine);
const bar = new EvalBar($('eval-bar'));
board.onOrientation = (o) => bar.orient(o);
const editor = new EditorView(useSetup);

function setMessage(text, isError = false) {
  $('message').textContent = text;
  $('message').className = isError ? 'error' : '';
}

function announce(text) {
  $('announce').textContent = text;
}

function sound(kind) {
  if (state.settings.sound) playSound(kind);
}

function moveSound(node) {
  const game = new Chess(node.fen);
  if (game.isGameOver()) sound('end');
  else if (game.isCheck()) sound('check');
  else sound(node.captured ? 'capture' : 'move');
}

// ---- The engine ----

function engineReady() {
  if (stats.uciokMs === null) stats.uciokMs = Math.round(engine.uciokAt);
  if (stats.readyMs === null) {
    stats.readyMs = Math.round(performance.now());
    setTimeout(registerServiceWorker, 0);
  }
  if (state.restartNotice) {
    state.restartNotice = false;
    setMessage('A fresh engine is ready.');
  }
  session.pump();
  updateStatus();
}

function engineDead(reason) {
  stats.restarts++;
  session.dead();
  state.restartNotice = true;
  setMessage(`The engine stopped (${reason}). A fresh one is starting.`, true);
  updateStatus();
}

// The status line says what the session runs now, never what it ran.
function updateStatus() {
  const el = $('engine-status');
  el.className = engine.ready ? '' : 'dead';
  if (!engine.ready) el.textContent = stats.readyMs === null ? 'Starting the engine…' : 'Engine restarting';
  else if (session.active('play')) el.textContent = 'Engine thinking';
  else if (session.active('game')) el.textContent = 'Analysing the game';
  else if (session.active('analyse')) el.textContent = 'Engine analysing';
  else el.textContent = 'Engine ready';
  $('stop').disabled = !session.active('analyse');
}

// ---- Showing a node ----

const lastNode = () => {
  let n = state.tree.root;
  while (n.children.length) n = n.children[0];
  return n;
};

function canMove() {
  const node = state.current;
  if (legalUci(node.fen).length === 0) return false;
  if (state.mode === 'analyse') return !state.gameAnalysis;
  return !state.play.result && node === lastNode() && turnOf(node) === state.play.human && !state.playSearch;
}

function goTo(node) {
  if (!node || node === state.current) return;
  state.current = node;
  render();
  restartAnalysis();
}

function render() {
  const node = state.current;
  const playing = state.mode === 'play';
  document.body.dataset.mode = state.mode;
  $('mode').value = state.mode;
  board.show(node, canMove());
  movesView.render(state.tree, node);
  graph.render(state.tree, node);
  if (!state.lines) bar.show(node.score, turnOf(node) === 'w');
  $('result').textContent = playing ? state.play.result : state.tree.headers.Result && state.tree.headers.Result !== '*' ? state.tree.headers.Result : '';
  $('take-back').disabled = !playing || state.tree.root.children.length === 0 || !!state.play.result;
  $('resign').disabled = !playing || !!state.play.result;
  // The tree stays as it is while a whole-game analysis walks its main line.
  $('promote-variation').disabled = playing || !!state.gameAnalysis || state.tree.inMainline(node);
  $('delete-variation').disabled = playing || !!state.gameAnalysis || !node.parent;
  $('analyse-game').disabled = !!state.gameAnalysis || state.tree.root.children.length === 0;
  $('thinking-toggle').hidden = !playing;
  $('engine-panel').classList.toggle('hidden-thinking', playing && !state.settings.showThinking);
  // The box shows the game unless the user is writing a game to import.
  if (!$('pgn').dataset.edited) $('pgn').value = pgnText();
  showClocks();
  persist();
}

function persist() {
  const at = state.tree.inMainline(state.current) ? state.current.ply - state.tree.root.ply : null;
  save({
    mode: state.mode,
    pgn: writePgn(state.tree),
    path: state.tree.uciPath(state.current),
    settings: state.settings,
    play: { ...state.play, clock: { ...state.play.clock, running: null } },
  });
  const movetext = state.tree.root.children.length ? writePgn(state.tree, { bare: true }).trim() : '';
  const fenStart = state.tree.startFen;
  const url = movetext
    ? urlFor({ movetext: fenStart === START_FEN ? movetext : `[FEN "${fenStart}"]\n${movetext}`, at })
    : urlFor({ fen: state.current.fen, start: START_FEN });
  if (url !== location.pathname + location.search + location.hash) history.replaceState(null, '', url);
}

// ---- Analysis of the shown position ----

function stopLines() {
  if (state.lines) state.lines.stop();
  state.lines = null;
}

function restartAnalysis() {
  stopLines();
  board.arrow(null);
  const node = state.current;
  if (state.mode !== 'analyse') {
    if (!state.playSearch || node !== state.playSearch.node) panel.clear();
    return;
  }
  panel.clear();
  bar.show(node.score, turnOf(node) === 'w');
  if (!state.settings.engineOn || state.gameAnalysis) return;
  const ending = state.tree.ending(node);
  if (legalUci(node.fen).length === 0) {
    setMessage(ending.kind === 'checkmate' ? `Checkmate: ${sideName(turnOf(node))} is mated.` : 'Stalemate: no legal move, a draw.');
    return;
  }
  if (ending) setMessage(`A draw by ${ending.kind} in a game; the engine analyses on.`);
  else if (!state.restartNotice) setMessage('');
  const white = turnOf(node) === 'w';
  const la = new LineAnalysis(
    session,
    { fen: state.tree.startFen, moves: state.tree.uciPath(node), rootFen: node.fen },
    state.settings.lines,
    (lines) => {
      if (state.lines !== la) return;
      for (const l of lines) if (l && l.depth) stats.maxDepth = Math.max(stats.maxDepth, l.depth);
      stats.lineDepths = lines.map((l) => (l && !l.bound ? l.depth : 0));
      panel.show(lines, node.fen, la.onlyMove);
      board.arrow(lines[0]?.move);
      bar.show(lines[0]?.score, white);
    },
  );
  state.lines = la;
  la.start();
  updateStatus();
}

function analyseButton() {
  const text = $('fen').value;
  if (text.trim() !== '') {
    const verdict = checkFen(text);
    if (!verdict.ok) {
      setMessage(`Not a position the engine can take: ${verdict.error}`, true);
      return;
    }
    $('fen').value = '';
    startAnalysisOf(new GameTree(verdict.fen));
    return;
  }
  // The board's own position: the game stays as it is.
  enterAnalysis();
  state.settings.engineOn = true;
  $('engine-on').checked = true;
  render();
  restartAnalysis();
}

function enterAnalysis() {
  if (state.mode === 'analyse') return;
  session.cancel(state.playSearch);
  state.playSearch = null;
  state.play.clock.running = null;
  state.mode = 'analyse';
}

function startAnalysisOf(tree, at = tree.root) {
  cancelGameAnalysis();
  enterAnalysis();
  state.tree = tree;
  state.current = at;
  render();
  restartAnalysis();
}

function stopButton() {
  const la = state.lines;
  const best = la?.lines[0]?.move;
  stopLines();
  if (best) {
    const m = new Chess(state.current.fen).moves({ verbose: true }).find((x) => x.from + x.to + (x.promotion || '') === best);
    setMessage(`Analysis stopped. Best move: ${m ? m.san : best}.`);
  } else setMessage('Analysis stopped.');
  updateStatus();
}

// A click on a move of an engine line: the line up to it goes into the tree.
function playLine(moves) {
  if (state.mode !== 'analyse') return;
  let node = state.current;
  for (const uci of moves) {
    const next = state.tree.play(node, uci);
    if (!next) break;
    node = next;
  }
  goTo(node);
}

// ---- Whole-game analysis ----

function analyseGame() {
  if (state.tree.root.children.length === 0) return;
  enterAnalysis();
  stopLines();
  const [kind, value] = $('budget').value.split(' ');
  state.settings.budget = $('budget').value;
  const budget = kind === 'depth' ? { depth: Number(value) } : { movetime: Number(value) };
  $('game-progress').hidden = false;
  $('cancel-game').disabled = false;
  $('summary').textContent = '';
  const ga = new GameAnalysis(
    session,
    state.tree,
    budget,
    (done, total) => {
      $('game-progress').max = total;
      $('game-progress').value = done;
      setMessage(`Analysing the game: ${done} of ${total} positions.`);
    },
    (result) => {
      state.gameAnalysis = null;
      stats.gameAnalysisMs = Math.round(result.elapsedMs);
      $('game-progress').hidden = true;
      $('cancel-game').disabled = true;
      for (const n of state.tree.mainline()) {
        if (n.better) {
          const m = new Chess(n.parent.fen).moves({ verbose: true }).find((x) => x.from + x.to + (x.promotion || '') === n.better);
          n.betterSan = m?.san;
        }
      }
      showSummary(result.summary);
      setMessage(`The game is analysed (${(result.elapsedMs / 1000).toFixed(1)} s).`);
      render();
      setTimeout(restartAnalysis, 0);
    },
  );
  state.gameAnalysis = ga;
  render();
  restartAnalysis();
  ga.start();
}

function cancelGameAnalysis() {
  if (!state.gameAnalysis) return;
  state.gameAnalysis.cancel();
  state.gameAnalysis = null;
  $('game-progress').hidden = true;
  $('cancel-game').disabled = true;
}

function showSummary(summary) {
  const rows = ['w', 'b'].map((side) => {
    const s = summary[side];
    return `${sideName(side)}: average loss ${s.average.toFixed(1)} win-% points; inaccuracies ${s.inaccuracy}, mistakes ${s.mistake}, blunders ${s.blunder}`;
  });
  const box = $('summary');
  box.replaceChildren(...rows.map((r) => Object.assign(document.createElement('p'), { textContent: r })));
}

// ---- Moves from the user ----

function userMove(move) {
  const from = state.current;
  if (!canMove()) {
    render();
    return;
  }
  const node = state.tree.play(from, move);
  if (!node) {
    render();
    return false;
  }
  moveSound(node);
  if (state.mode === 'analyse') {
    goTo(node);
    return true;
  }
  clockPunch(turnOf(from));
  state.current = node;
  checkEnd();
  render();
  maybeEngineMove();
  return true;
}

function typedMove() {
  const text = $('move-input').value.trim();
  if (!text) return;
  if (userMove(text)) {
    $('move-input').value = '';
    setMessage('');
  } else setMessage(`Not a move you can play here: ${text}`, true);
}

// ---- Playing ----

function checkEnd() {
  const p = state.play;
  const end = lastNode();
  const ending = state.tree.ending(end);
  if (!ending) return;
  p.result = ending.result;
  p.termination = 'normal';
  const loser = turnOf(end);
  if (ending.kind === 'checkmate') {
    p.reason = `${sideName(loser)} is checkmated.`;
    setMessage(loser === p.human ? 'Checkmate: you lost.' : 'Checkmate: you won.');
  } else {
    p.reason = `Draw by ${ending.kind}.`;
    setMessage(`Draw by ${ending.kind}.`);
  }
  p.clock.running = null;
  announce(p.reason);
}

function readSettings() {
  const p = state.play;
  const movetime = Number($('movetime').value);
  const minutes = Number($('clock-minutes').value);
  const increment = Number($('clock-increment').value);
  const timeMode = $('time-mode').value;
  if (timeMode === 'movetime' && !(movetime >= 0.1 && movetime <= 600)) return 'The time a move must be between 0.1 and 600 seconds.';
  if (timeMode === 'clock' && !(minutes >= 0.5 && minutes <= 180)) return 'The clock must be between 0.5 and 180 minutes.';
  if (timeMode === 'clock' && !(increment >= 0 && increment <= 60)) return 'The increment must be between 0 and 60 seconds.';
  p.human = $('color').value;
  p.level = Number($('level').value);
  p.timeMode = timeMode;
  p.movetime = movetime;
  p.clockMinutes = minutes;
  p.clock.increment = increment;
  return null;
}

function newGame(fen = START_FEN) {
  const problem = readSettings();
  if (problem) {
    setMessage(`${problem} The game was not started.`, true);
    return;
  }
  cancelGameAnalysis();
  stopLines();
  session.cancelAll();
  state.playSearch = null;
  state.mode = 'play';
  const p = state.play;
  p.result = '';
  p.reason = '';
  p.termination = '';
  const c = p.clock;
  c.w = c.b = p.clockMinutes * 60000;
  c.running = null;
  state.tree = new GameTree(fen);
  state.current = state.tree.root;
  board.setOrientation(p.human === 'w' ? 'white' : 'black');
  session.command('ucinewgame');
  setMessage(turnOf(state.current) === p.human ? 'Your move.' : `Zorvek plays ${sideName(turnOf(state.current))}.`);
  panel.clear();
  checkEnd();
  render();
  restartAnalysis();
  maybeEngineMove();
}

function maybeEngineMove() {
  const p = state.play;
  if (state.mode !== 'play' || p.result || state.playSearch) return;
  const end = lastNode();
  if (turnOf(end) === p.human) return;
  const side = turnOf(end);
  let go;
  let budgetMs = 60000;
  let subset = null;
  if (p.level === FULL_STRENGTH) {
    if (p.timeMode === 'clock') {
      clockRun(side);
      const c = p.clock;
      const inc = Math.round(c.increment * 1000);
      go = `wtime ${Math.max(0, Math.round(c.w))} btime ${Math.max(0, Math.round(c.b))} winc ${inc} binc ${inc}`;
      budgetMs = clockNow(side);
    } else {
      go = `movetime ${Math.round(p.movetime * 1000)}`;
      budgetMs = p.movetime * 1000;
    }
  } else {
    clockRun(side);
    ({ go, subset } = levelGo(p.level, legalUci(end.fen), null));
  }
  stats.lastGo = { go, subset, fen: end.fen };
  const search = session.start({
    fen: state.tree.startFen,
    moves: state.tree.uciPath(end),
    go,
    budgetMs,
    purpose: 'play',
    node: end,
    onInfo: (info) => {
      if (!state.settings.showThinking || state.current !== end || !info.pv || !info.score) return;
      panel.show([{ ...info, move: info.pv[0] }], end.fen, legalUci(end.fen).length === 1);
    },
    onDone: (best) => engineMoved(search, best),
  });
  state.playSearch = search;
  render();
}

function engineMoved(search, uci) {
  if (state.playSearch !== search) return;
  state.playSearch = null;
  const end = search.node;
  if (state.mode !== 'play' || state.play.result || lastNode() !== end) return;
  const node = state.tree.play(end, uci);
  if (!node) {
    setMessage(`The engine answered ${uci}, which is not a legal move here.`, true);
    return;
  }
  stats.engineMoves.push(uci);
  announce(`Zorvek plays ${node.san}.`);
  moveSound(node);
  clockPunch(turnOf(end));
  const follow = state.current === end;
  if (follow) state.current = node;
  checkEnd();
  render();
  if (follow) restartAnalysis();
}

function takeBack() {
  if (state.mode !== 'play') return;
  session.cancel(state.playSearch);
  state.playSearch = null;
  const p = state.play;
  let end = lastNode();
  // Back to the last position where it was your move, before your last move.
  if (end.parent && turnOf(end) === p.human) end = state.tree.remove(end);
  if (end.parent && turnOf(end) !== p.human) end = state.tree.remove(end);
  p.result = '';
  p.reason = '';
  // The discarded think is not charged; the side to move's clock runs again.
  p.clock.running = null;
  clockRun(turnOf(end));
  state.current = end;
  setMessage('Move taken back.');
  panel.clear();
  render();
  maybeEngineMove();
}

function resign() {
  const p = state.play;
  if (state.mode !== 'play' || p.result) return;
  session.cancel(state.playSearch);
  state.playSearch = null;
  p.result = p.human === 'w' ? '0-1' : '1-0';
  p.reason = `${sideName(p.human)} resigns.`;
  p.termination = 'normal';
  p.clock.running = null;
  setMessage('You resigned: you lost.');
  sound('end');
  render();
}

// ---- Clocks ----

function clockNow(side) {
  const c = state.play.clock;
  let t = c[side];
  if (c.running === side) t -= performance.now() - c.since;
  return t;
}

function clockRun(side) {
  const c = state.play.clock;
  if (state.play.timeMode !== 'clock' || state.play.result) return;
  if (c.running !== side) {
    c.running = side;
    c.since = performance.now();
  }
}

// The side that just moved stops its clock and gets its increment.
function clockPunch(side) {
  const c = state.play.clock;
  if (state.play.timeMode !== 'clock') return;
  if (c.running === side) c[side] = clockNow(side);
  c[side] += c.increment * 1000;
  c.running = null;
  if (!state.tree.ending(lastNode())) clockRun(side === 'w' ? 'b' : 'w');
}

function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 100) / 10);
  const m = Math.floor(s / 60);
  const rest = s - m * 60;
  return `${m}:${rest < 10 ? '0' : ''}${rest.toFixed(s < 20 ? 1 : 0)}`;
}

function showClocks() {
  const top = board.orientation === 'white' ? 'b' : 'w';
  const bottom = top === 'w' ? 'b' : 'w';
  const p = state.play;
  for (const [id, side] of [
    ['clock-top', top],
    ['clock-bottom', bottom],
  ]) {
    const el = $(id);
    const playing = state.mode === 'play';
    const who = playing ? (side === p.human ? 'You' : 'Zorvek') : sideName(side);
    if (playing && p.timeMode === 'clock') {
      el.textContent = `${who} ${clockText(clockNow(side))}`;
      el.className = 'clock' + (p.clock.running === side ? ' running' : '') + (p.termination === 'time forfeit' && clockNow(side) <= 0 ? ' flagged' : '');
    } else {
      el.textContent = who;
      el.className = 'clock';
    }
  }
}

setInterval(() => {
  if (engine.ready && session.overdue()) {
    engine.died('no bestmove in time');
    return;
  }
  const p = state.play;
  const c = p.clock;
  if (state.mode === 'play' && p.timeMode === 'clock' && c.running && !p.result) {
    const side = c.running;
    if (clockNow(side) <= 0) {
      c[side] = 0;
      c.running = null;
      p.result = side === 'w' ? '0-1' : '1-0';
      p.termination = 'time forfeit';
      p.reason = `${sideName(side)} lost on time.`;
      setMessage(side === p.human ? 'You ran out of time: you lost.' : 'Zorvek ran out of time: you won.');
      session.cancel(state.playSearch);
      state.playSearch = null;
      render();
    }
  }
  showClocks();
}, 100);

// ---- PGN, FEN, setup ----

function pgnText() {
  const t = state.tree;
  const p = state.play;
  const playing = state.mode === 'play';
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const headers = { Event: t.headers.Event || (playing ? 'Game against Zorvek' : 'Analysis'), Site: t.headers.Site || 'Browser', Date: t.headers.Date || date };
  if (playing) {
    headers.White = p.human === 'w' ? 'You' : ENGINE_NAME;
    headers.Black = p.human === 'b' ? 'You' : ENGINE_NAME;
    headers.TimeControl = p.level === FULL_STRENGTH && p.timeMode === 'clock' ? `${Math.round(p.clockMinutes * 60)}+${p.clock.increment}` : '-';
    if (p.level !== FULL_STRENGTH) headers.ZorvekLevel = String(p.level);
    if (p.termination) headers.Termination = p.termination;
  }
  const tree = Object.create(t);
  tree.headers = { ...t.headers, ...headers };
  return writePgn(tree, playing ? { result: p.result || '*', endComment: p.reason } : {});
}

async function copyText(text, what) {
  if (what === 'PGN') {
    delete $('pgn').dataset.edited;
    $('pgn').value = text;
  }
  try {
    await navigator.clipboard.writeText(text);
    setMessage(`${what} copied.`);
  } catch (e) {
    // No clipboard (an insecure page, say): the text is there to copy by hand.
    if (what === 'PGN') {
      $('pgn-box').open = true;
      $('pgn').select();
    } else {
      $('fen').value = text;
      $('fen').select();
    }
    setMessage(`Copy the ${what} from the box below.`);
  }
}

function downloadPgn() {
  const url = URL.createObjectURL(new Blob([pgnText()], { type: 'application/x-chess-pgn' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: 'zorvek.pgn' });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function importPgn(text) {
  let tree;
  try {
    tree = readPgn(text);
  } catch (e) {
    if (!(e instanceof PgnError)) throw e;
    setMessage(`Not a game in PGN: ${e.message}`, true);
    return false;
  }
  delete $('pgn').dataset.edited;
  startAnalysisOf(tree, tree.root);
  setMessage(`Game loaded: ${tree.mainline().length} plies.`);
  return true;
}

function useSetup(fen, how) {
  if (how === 'play') newGame(fen);
  else startAnalysisOf(new GameTree(fen));
}

// ---- Controls ----

function keyNavigation(e) {
  if (e.target.closest('input, textarea, select') || e.altKey || e.ctrlKey || e.metaKey) return;
  const node = state.current;
  const siblings = node.parent ? node.parent.children : [node];
  const i = siblings.indexOf(node);
  const target = {
    ArrowLeft: node.parent,
    ArrowRight: node.children[0],
    Home: state.tree.root,
    End: (() => {
      let n = node;
      while (n.children.length) n = n.children[0];
      return n;
    })(),
    ArrowUp: siblings[i - 1],
    ArrowDown: siblings[i + 1],
  }[e.key];
  if (e.key in { ArrowLeft: 1, ArrowRight: 1, Home: 1, End: 1, ArrowUp: 1, ArrowDown: 1 }) {
    e.preventDefault();
    if (target) goTo(target);
  }
}

function applyTheme() {
  const t = state.settings.theme;
  if (t === 'auto') delete document.documentElement.dataset.theme;
  else document.documentElement.dataset.theme = t;
  $('theme').value = t;
}

const on = (id, event, f) => $(id).addEventListener(event, f);
on('new-game', 'click', () => newGame());
on('take-back', 'click', takeBack);
on('resign', 'click', resign);
on('flip', 'click', () => {
  board.flip();
  showClocks();
});
on('copy-pgn', 'click', () => copyText(pgnText(), 'PGN'));
on('copy-fen', 'click', () => copyText(state.current.fen, 'FEN'));
on('download-pgn', 'click', downloadPgn);
on('analyse', 'click', analyseButton);
on('stop', 'click', stopButton);
on('fen', 'keydown', (e) => e.key === 'Enter' && analyseButton());
on('move-input', 'keydown', (e) => e.key === 'Enter' && typedMove());
on('time-mode', 'change', () => {
  const clock = $('time-mode').value === 'clock';
  $('clock-settings').hidden = !clock;
  $('movetime-settings').hidden = clock;
});
on('mode', 'change', () => {
  if ($('mode').value === 'analyse') analyseButton();
  else newGame();
});
on('engine-on', 'change', () => {
  state.settings.engineOn = $('engine-on').checked;
  restartAnalysis();
  persist();
});
on('lines', 'change', () => {
  state.settings.lines = Number($('lines').value);
  restartAnalysis();
  persist();
});
on('show-thinking', 'change', () => {
  state.settings.showThinking = $('show-thinking').checked;
  if (!state.settings.showThinking) panel.clear();
  render();
});
on('sound', 'change', () => {
  state.settings.sound = $('sound').checked;
  persist();
});
on('theme', 'change', () => {
  state.settings.theme = $('theme').value;
  applyTheme();
  persist();
});
on('analyse-game', 'click', analyseGame);
on('cancel-game', 'click', () => {
  cancelGameAnalysis();
  render();
  restartAnalysis();
  setMessage('Whole-game analysis cancelled.');
});
on('promote-variation', 'click', () => {
  if (state.tree.promote(state.current)) render();
});
on('delete-variation', 'click', () => {
  if (!state.current.parent) return;
  state.current = state.tree.remove(state.current);
  render();
  restartAnalysis();
});
on('open-editor', 'click', () => editor.open(state.current.fen));
on('play-here', 'click', () => newGame(state.current.fen));
on('pgn', 'input', () => ($('pgn').dataset.edited = '1'));
on('import-pgn', 'click', () => importPgn($('pgn').value));
on('pgn-file', 'change', async () => {
  const file = $('pgn-file').files[0];
  if (file) importPgn(await file.text());
});
document.addEventListener('keydown', keyNavigation);

// ---- Start: the link, else what was kept, else a new game ----

function restore() {
  const saved = loadSaved();
  if (saved?.settings) Object.assign(state.settings, saved.settings);
  applyTheme();
  $('engine-on').checked = state.settings.engineOn;
  $('lines').value = String(state.settings.lines);
  $('show-thinking').checked = state.settings.showThinking;
  $('sound').checked = state.settings.sound;
  $('budget').value = state.settings.budget;
  if (!$('budget').value) $('budget').value = 'movetime 500';
  const link = fromUrl();
  if (link) {
    try {
      if (link.pgn !== null) {
        const tree = readPgn(link.pgn);
        const line = tree.mainline();
        const at = link.at === null ? tree.root : link.at === 0 ? tree.root : line[Math.min(line.length, link.at) - 1];
        startAnalysisOf(tree, at || tree.root);
        return;
      }
      const verdict = checkFen(link.fen);
      if (verdict.ok) {
        startAnalysisOf(new GameTree(verdict.fen));
        return;
      }
      setMessage(`The link's position is not one the engine can take: ${verdict.error}`, true);
    } catch (e) {
      setMessage(`The link's game could not be read: ${e.message}`, true);
    }
  }
  if (saved?.pgn) {
    try {
      const tree = readPgn(saved.pgn);
      let node = tree.root;
      for (const uci of saved.path || []) node = node.children.find((c) => c.uci === uci) || node;
      if (saved.play) {
        Object.assign(state.play, saved.play);
        $('color').value = state.play.human;
        $('level').value = String(state.play.level);
        $('time-mode').value = state.play.timeMode;
        $('movetime').value = String(state.play.movetime);
        $('clock-minutes').value = String(state.play.clockMinutes);
        $('clock-increment').value = String(state.play.clock.increment);
        $('time-mode').dispatchEvent(new Event('change'));
      }
      if (saved.mode === 'play') {
        state.mode = 'play';
        state.tree = tree;
        state.current = lastNode();
        board.setOrientation(state.play.human === 'w' ? 'white' : 'black');
        render();
        maybeEngineMove();
      } else startAnalysisOf(tree, node);
      return;
    } catch (e) {
      // A kept game that no longer reads: start afresh.
    }
  }
  newGame();
}

$('version').textContent = VERSION;
// The board is drawn in this task, the game restored in the next: two
// short tasks rather than one long one while the worker starts.
let started = false;
setTimeout(() => {
  restore();
  started = true;
}, 0);

stats.scriptMs = Math.round(performance.now() - scriptStart);
stats.scriptStartMs = Math.round(scriptStart);

// The service worker fetches every file of the page to keep them: only
// after the engine is up, so that its wasm is not fetched twice at once.
function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || !(location.protocol === 'https:' || ['localhost', '127.0.0.1'].includes(location.hostname))) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

window.zorvekPage = {
  get started() {
    return started;
  },
  stats,
  engine,
  session,
  get tree() {
    return state.tree;
  },
  get current() {
    return state.current;
  },
  get mode() {
    return state.mode;
  },
  get play() {
    return state.play;
  },
  get fen() {
    return state.current.fen;
  },
  get history() {
    return state.tree.mainline().map((n) => n.uci);
  },
  get searching() {
    return session.busy;
  },
  get result() {
    return state.play.result;
  },
  goTo: (id) => goTo(state.tree.find(id)),
  importPgn,
  get gameAnalysing() {
    return !!state.gameAnalysis;
  },
};
