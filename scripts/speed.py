#!/usr/bin/env python3
"""Speed figures for a Zorvek build, printed as one table (plain text, then Markdown).

Every figure is the median of several runs:
  - `zorvek-tool bench` nodes per second, as bench reports it;
  - search nodes per second of `go movetime` on each speed position (and their median),
    read from the engine's closing `info time T nodes N nps R cpuload L` line;
  - perft leaf nodes per second (start position and the castling-heavy middlegame),
    timed from outside;
  - `zorvek-tool bench --eval 4` evaluations per second (n/a where the build lacks it);
  - start-up to `uciok`, the first `isready` to `readyok` (the hash table is allocated
    there), `stop` latency during `go infinite`, peak resident memory of a search at Hash 16.

--peer adds columns for another build measured in the same run, interleaved with this one
so that load on a shared machine hits both alike: a build directory (every row) or a UCI
engine binary (the UCI rows). Ratios are this build / peer. --against COMMIT is the A/B
mode: it builds that commit once (Release, in build-against/SHA/, from `git archive`) and
measures it as a peer; with any build peer, --pairs N also runs bench N times as pinned
pairs (both builds at the same time, each on its own core, the cores swapped every pair)
and reports the median of the per-pair ratios and their spread, the figure to trust on a
noisy machine. Debian's `glaurung` and
`stockfish` packages, where installed, are measured as peers automatically (Threads 1,
Hash 16; stockfish with `Use NNUE` false, its classical evaluation, and its own perft
through `go perft`); --no-peers skips them, as it skips every peer, and --no-engines skips
only them.

Only the Python 3 standard library is used. Progress goes to stderr, the table to stdout.
"""

import argparse
import os
import shutil
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_POSITIONS = os.path.join(REPO, "tests", "data", "speed_positions.txt")
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWI_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
HASH_MB = 16
# Debian's peer engines measured where installed: (name, extra options, own perft).
PEERS = (
    ("glaurung", (), False),
    ("stockfish", (("Use NNUE", "false"),), True),
)
# One search of each phase keeps --quick representative.
QUICK_POSITIONS = (0, 4, 8)

BENCH_RE = re.compile(r"bench: nodes (\d+) time (\d+) nps (\d+)")
EVALBENCH_RE = re.compile(r"evalbench: evals (\d+) time (\d+) eps (\d+)")
CLOSING_RE = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)")
PERFT_NODES_RE = re.compile(r"^nodes (\d+)\s*$")


class EngineError(Exception):
    pass


def log(msg):
    print(msg, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# A UCI engine process. A reader thread stamps each line as it arrives so that
# latencies are not inflated by whatever the main thread is doing.

class Engine:
    def __init__(self, path, extra_options=()):
        self.path = path
        self.extra_options = list(extra_options)
        self.options = set()
        self.id_name = ""
        self.t_spawn = time.perf_counter()
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, cwd=os.path.dirname(path) or ".")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put((time.perf_counter(), raw.decode("utf-8", "replace").rstrip("\r\n")))
        self.lines.put((time.perf_counter(), None))

    def send(self, cmd):
        t = time.perf_counter()
        try:
            self.proc.stdin.write((cmd + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError) as e:
            raise EngineError("%s: cannot write '%s': %s" % (self.path, cmd, e))
        return t

    def expect(self, first_word, timeout):
        """Lines up to and including the first one starting with first_word; time of that line."""
        seen = []
        deadline = time.perf_counter() + timeout
        while True:
            left = deadline - time.perf_counter()
            if left <= 0:
                raise EngineError("%s: no '%s' within %.0f s" % (self.path, first_word, timeout))
            try:
                t, line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise EngineError("%s: exited while waiting for '%s'" % (self.path, first_word))
            seen.append(line)
            if line.split(" ", 1)[0] == first_word:
                return t, seen

    def handshake(self, timeout=10.0):
        """Sends uci; returns seconds from process start to uciok."""
        self.send("uci")
        t, seen = self.expect("uciok", timeout)
        for line in seen:
            if line.startswith("option name ") and " type " in line:
                self.options.add(line[len("option name "):line.index(" type ")])
            elif line.startswith("id name "):
                self.id_name = line[len("id name "):]
        return t - self.t_spawn

    def configure(self):
        # One thread and the same table size for every engine; no book, so that the start
        # position is searched rather than answered from the book.
        if "Threads" in self.options:
            self.send("setoption name Threads value 1")
        self.send("setoption name Hash value %d" % HASH_MB)
        if "OwnBook" in self.options:
            self.send("setoption name OwnBook value false")
        for name, value in self.extra_options:
            if name in self.options:
                self.send("setoption name %s value %s" % (name, value))

    def ready(self, timeout=30.0):
        t0 = self.send("isready")
        t, _ = self.expect("readyok", timeout)
        return t - t0

    def peak_rss_kb(self):
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def close(self):
        try:
            self.send("quit")
        except EngineError:
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def search_nps(lines):
    """(nps, cpuload or None) of a finished search.

    The engine's own closing line comes first; otherwise the last info line that carries
    nps (an engine that prints no closing line), computing it from nodes and time if the
    reported figure is zero (a search shorter than the engine's reporting threshold)."""
    for line in reversed(lines):
        m = CLOSING_RE.match(line)
        if m:
            ms, nodes, nps, load = (int(x) for x in m.groups())
            if nps == 0 and ms > 0:
                nps = nodes * 1000 // ms
            return nps, load
    for line in reversed(lines):
        if not line.startswith("info ") or " nps " not in line:
            continue
        words = line.split()
        fields = {}
        for i in range(1, len(words) - 1):
            if words[i] in ("pv", "string"):
                break
            if words[i] in ("nps", "nodes", "time") and words[i + 1].isdigit():
                fields[words[i]] = int(words[i + 1])
        nps = fields.get("nps", 0)
        if nps == 0 and fields.get("time", 0) > 0 and "nodes" in fields:
            nps = fields["nodes"] * 1000 // fields["time"]
        return nps, None
    return None, None


# ---------------------------------------------------------------------------
# Measurements. Each returns a list of samples (empty when the figure cannot be taken).

def measure_start(engine_path, extra=()):
    """(start-up to uciok, isready to readyok) on a fresh process, seconds."""
    eng = Engine(engine_path, extra)
    try:
        startup = eng.handshake()
        eng.configure()
        return startup, eng.ready(), eng
    finally:
        eng.close()


def measure_search(engine_path, fen, movetime_ms, extra=()):
    """(nps, cpuload, VmHWM kB) of one go movetime on a fresh process."""
    eng = Engine(engine_path, extra)
    try:
        eng.handshake()
        eng.configure()
        eng.ready()
        eng.send("ucinewgame")
        eng.send("position fen " + fen)
        eng.ready()
        eng.send("go movetime %d" % movetime_ms)
        _, seen = eng.expect("bestmove", movetime_ms / 1000.0 + 30.0)
        nps, load = search_nps(seen)
        return nps, load, eng.peak_rss_kb()
    finally:
        eng.close()


def measure_stop(engine_path, fens, runs, extra=()):
    """Seconds from sending stop to bestmove, one process, go infinite on rotating positions."""
    samples = []
    eng = Engine(engine_path, extra)
    try:
        eng.handshake()
        eng.configure()
        eng.ready()
        for i in range(runs):
            eng.send("ucinewgame")
            eng.send("position fen " + fens[i % len(fens)])
            eng.ready()
            eng.send("go infinite")
            # Spread the stop moment over 0.5..1 s so it does not fall into step with
            # any polling period.
            time.sleep(0.5 + 0.5 * (i / (runs - 1) if runs > 1 else 0.5))
            t0 = eng.send("stop")
            t, _ = eng.expect("bestmove", 10.0)
            samples.append(t - t0)
    finally:
        eng.close()
    return samples


def measure_uci_perft(engine_path, depth, fen, extra=()):
    """Leaf nodes per second of a peer's own `go perft`, timed from outside."""
    eng = Engine(engine_path, extra)
    try:
        eng.handshake()
        eng.configure()
        eng.ready()
        eng.send("position fen " + fen)
        eng.ready()
        t0 = eng.send("go perft %d" % depth)
        t, seen = eng.expect("Nodes", 600.0)
        m = re.match(r"Nodes searched: (\d+)", seen[-1])
        return int(m.group(1)) / (t - t0) if m and t > t0 else None
    finally:
        eng.close()


def run_tool(tool, args, timeout=600):
    t0 = time.perf_counter()
    res = subprocess.run([tool] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=timeout, cwd=os.path.dirname(tool) or ".")
    return time.perf_counter() - t0, res.returncode, res.stdout.decode("utf-8", "replace")


def last_line(text):
    lines = [l for l in text.splitlines() if l.strip()]
    return lines[-1] if lines else ""


def measure_bench(tool):
    _, _, out = run_tool(tool, ["bench"])
    m = BENCH_RE.search(last_line(out))
    return (int(m.group(3)), int(m.group(1))) if m else (None, None)


def measure_bench_pair(tool_a, tool_b, cpu_a, cpu_b):
    """(nps of A, nps of B) of one bench each, run at the same time on two pinned cores."""
    procs = [subprocess.Popen(["taskset", "-c", str(cpu), tool, "bench"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, cwd=os.path.dirname(tool) or ".")
             for tool, cpu in ((tool_a, cpu_a), (tool_b, cpu_b))]
    rates = []
    for p in procs:
        out = p.communicate(timeout=600)[0].decode("utf-8", "replace")
        m = BENCH_RE.search(last_line(out))
        rates.append(int(m.group(3)) if m else None)
    return rates[0], rates[1]


def pair_cpus(arg):
    """Two cores for the pinned pairs: the given ones, or the last two this process may use."""
    if arg:
        cpus = [int(c) for c in arg.split(",")]
        if len(cpus) != 2:
            raise ValueError("--pair-cpus takes two core numbers")
        return cpus
    allowed = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else [0, 1]
    return allowed[-2:] if len(allowed) >= 2 else None


def build_commit(commit, jobs):
    """Build directory of a Release build of a commit, made once from `git archive`."""
    sha = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", commit + "^{commit}"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if sha.returncode != 0:
        raise EngineError("--against %s: no such commit (%s)" % (commit, sha.stderr.strip()))
    sha = sha.stdout.strip()
    root = os.path.join(REPO, "build-against", sha)
    build = os.path.join(root, "build")
    if os.access(os.path.join(build, "zorvek-tool"), os.X_OK):
        return build
    src = os.path.join(root, "src")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(src)
    log("[%s] building commit %s in %s" % (commit, sha, build))
    archive = subprocess.Popen(["git", "-C", REPO, "archive", sha], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", src], stdin=archive.stdout, check=True)
    if archive.wait() != 0:
        raise EngineError("git archive %s failed" % sha)
    for cmd in (["cmake", "-S", src, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DZORVEK_TESTS=OFF"],
                ["cmake", "--build", build, "-j", str(jobs)]):
        if subprocess.run(cmd, stdout=subprocess.DEVNULL).returncode != 0:
            raise EngineError("building %s failed: %s" % (sha, " ".join(cmd)))
    return build


def measure_evalbench(tool):
    # Depth 4 runs for a few seconds: the default depth's tenth of a second
    # is too short to time on a shared machine.
    _, rc, out = run_tool(tool, ["bench", "--eval", "4"])
    m = EVALBENCH_RE.search(last_line(out))
    return int(m.group(3)) if rc == 0 and m else None


def measure_perft(tool, depth, fen):
    secs, _, out = run_tool(tool, ["perft", str(depth), fen])
    for line in reversed(out.splitlines()):
        m = PERFT_NODES_RE.match(line.strip())
        if m and secs > 0:
            return int(m.group(1)) / secs
    return None


# ---------------------------------------------------------------------------
# Bookkeeping and printing.

class Subject:
    """One build or binary under measurement: samples per row key."""

    def __init__(self, label, engine, tool, extra=(), uci_perft=False):
        self.label = label
        self.engine = engine
        self.tool = tool
        self.extra = list(extra)
        self.uci_perft = uci_perft
        self.samples = {}
        self.cpuloads = []
        self.id_name = ""
        self.bench_nodes = set()

    def add(self, key, value):
        if value is not None:
            self.samples.setdefault(key, []).append(value)

    def median(self, key):
        s = self.samples.get(key)
        return statistics.median(s) if s else None

    def spread(self, key):
        s = self.samples.get(key)
        if not s or len(s) < 2:
            return None
        m = statistics.median(s)
        return (max(s) - min(s)) / m if m else None


def resolve(arg, allow_tool):
    """(engine, tool) for a build directory or an engine binary."""
    path = os.path.abspath(arg)
    if os.path.isdir(path):
        engine = os.path.join(path, "zorvek")
        tool = os.path.join(path, "zorvek-tool")
        return (engine if os.access(engine, os.X_OK) else None,
                tool if allow_tool and os.access(tool, os.X_OK) else None)
    return (path if os.access(path, os.X_OK) else None), None


def read_positions(path):
    out = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fen, _, name = line.partition("|")
            out.append((fen.strip(), name.strip() or fen.strip()))
    return out


def machine_lines():
    model, physical = "unknown", set()
    phys_id = core_id = None
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, val = line.partition(":")
                key, val = key.strip(), val.strip()
                if key == "model name" and model == "unknown":
                    model = val
                elif key == "physical id":
                    phys_id = val
                elif key == "core id":
                    core_id = val
                elif not key and phys_id is not None:
                    physical.add((phys_id, core_id))
                    phys_id = core_id = None
        if phys_id is not None:
            physical.add((phys_id, core_id))
    except OSError:
        pass
    logical = os.cpu_count() or 0
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else logical
    cores = "%d logical" % logical
    if physical:
        cores += ", %d physical" % len(physical)
    if usable != logical:
        cores += ", %d usable here" % usable
    return ["CPU: %s" % model, "cores: %s" % cores]


def loadavg():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "n/a"


def fmt_rate(v):
    if v is None:
        return "n/a"
    if v >= 1e6:
        return "%.2f M" % (v / 1e6)
    if v >= 1e3:
        return "%.1f k" % (v / 1e3)
    return "%.0f" % v


def fmt_ms(v):
    if v is None:
        return "n/a"
    ms = v * 1000.0
    return "%.2f ms" % ms if ms < 100 else "%.0f ms" % ms


def fmt_mib(v):
    return "n/a" if v is None else "%.1f MiB" % (v / 1024.0)


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "n/a"
    return "%.2fx" % (a / b)


def fmt_spread(v):
    return "" if v is None else "%.0f%%" % (v * 100.0)


def render_text(header, rows):
    widths = [max(len(r[i]) for r in [header] + rows) for i in range(len(header))]
    def line(cells):
        return "  ".join(c.ljust(w) if i == 0 else c.rjust(w)
                         for i, (c, w) in enumerate(zip(cells, widths))).rstrip()
    out = [line(header), line(["-" * w for w in widths])]
    out += [line(r) for r in rows]
    return "\n".join(out)


def render_markdown(header, rows):
    out = ["| " + " | ".join(header) + " |",
           "|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|"]
    out += ["| " + " | ".join(c.replace("|", "\\|") for c in r) + " |" for r in rows]
    return "\n".join(out)


# ---------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(
        description="Measure a Zorvek build's speed and print one table (text, then Markdown).")
    ap.add_argument("--build", default=os.path.join(REPO, "build"),
                    help="build directory holding zorvek and zorvek-tool (default: build)")
    ap.add_argument("--runs", type=int, default=None,
                    help="runs of bench, perft and each position search (default 3)")
    ap.add_argument("--latency-runs", type=int, default=None,
                    help="runs of bench --eval, start-up, isready and stop (default 7)")
    ap.add_argument("--movetime", type=int, default=None,
                    help="go movetime per position in ms (default 3000)")
    ap.add_argument("--positions", default=DEFAULT_POSITIONS,
                    help="speed positions, 'FEN | name' a line (default tests/data/speed_positions.txt)")
    ap.add_argument("--quick", action="store_true",
                    help="smoke test: one run, three positions at 1 s, shallower perft")
    ap.add_argument("--peer", action="append", default=[],
                    help="also measure another build directory or UCI engine binary (repeatable)")
    ap.add_argument("--no-peers", action="store_true",
                    help="measure this build alone, ignoring any --peer")
    ap.add_argument("--no-engines", action="store_true",
                    help="leave out Debian's glaurung and stockfish, keeping --peer and --against")
    ap.add_argument("--against", action="append", default=[], metavar="COMMIT",
                    help="A/B mode: build COMMIT (once, in build-against/) and measure it as a peer")
    ap.add_argument("--pairs", type=int, default=None,
                    help="pinned bench pairs against each build peer (default 9 with --against, else 0)")
    ap.add_argument("--pair-cpus", default=None, metavar="A,B",
                    help="the two cores of the pinned pairs (default: the last two usable)")
    ap.add_argument("--jobs", type=int, default=4, help="build jobs for --against (default 4)")
    args = ap.parse_args()

    runs = args.runs if args.runs is not None else (1 if args.quick else 3)
    lat_runs = args.latency_runs if args.latency_runs is not None else (3 if args.quick else 7)
    movetime = args.movetime if args.movetime is not None else (1000 if args.quick else 3000)
    if runs < 1 or lat_runs < 1 or movetime < 1:
        ap.error("run counts and movetime must be positive")
    perft_start_depth, perft_kiwi_depth = (5, 4) if args.quick else (6, 5)

    positions = read_positions(args.positions)
    if args.quick:
        positions = [positions[i] for i in QUICK_POSITIONS if i < len(positions)]
    if not positions:
        ap.error("no positions in %s" % args.positions)

    engine, tool = resolve(args.build, True)
    if engine is None:
        sys.exit("speed.py: no executable zorvek in %s (build it first: make build)" % args.build)
    subjects = [Subject("zorvek", engine, tool)]
    peers = [(p, p) for p in args.peer]
    for commit in args.against:
        try:
            peers.append((build_commit(commit, args.jobs), "commit " + commit))
        except (EngineError, OSError, subprocess.CalledProcessError) as e:
            sys.exit("speed.py: %s" % e)
    pairs = args.pairs if args.pairs is not None else (9 if args.against else 0)
    if not args.no_peers:
        for p, label in peers:
            pe, pt = resolve(p, True)
            if pe is None:
                sys.exit("speed.py: --peer %s: no executable engine there" % p)
            subjects.append(Subject(label, pe, pt))
        for name, extra, uci_perft in PEERS if not args.no_engines else ():
            path = shutil.which(name) or shutil.which(name, path="/usr/games")
            if path:
                subjects.append(Subject(name, path, None, extra, uci_perft))

    load_before = loadavg()
    t_begin = time.perf_counter()

    # Tool figures, alternating subjects run by run.
    for r in range(runs):
        for s in subjects:
            if s.tool is None:
                if s.uci_perft:
                    try:
                        log("[%s] perft, run %d/%d" % (s.label, r + 1, runs))
                        s.add("perft_start", measure_uci_perft(s.engine, perft_start_depth,
                                                               START_FEN, s.extra))
                        s.add("perft_kiwi", measure_uci_perft(s.engine, perft_kiwi_depth,
                                                              KIWI_FEN, s.extra))
                    except EngineError as e:
                        log("[%s] perft: %s" % (s.label, e))
                continue
            try:
                log("[%s] bench, run %d/%d" % (s.label, r + 1, runs))
                nps, nodes = measure_bench(s.tool)
                s.add("bench", nps)
                if nodes is not None:
                    s.bench_nodes.add(nodes)
                log("[%s] perft, run %d/%d" % (s.label, r + 1, runs))
                s.add("perft_start", measure_perft(s.tool, perft_start_depth, START_FEN))
                s.add("perft_kiwi", measure_perft(s.tool, perft_kiwi_depth, KIWI_FEN))
            except (subprocess.TimeoutExpired, OSError) as e:
                log("[%s] %s" % (s.label, e))

    # Pinned pairs: both builds' bench at once, so each ratio sees one machine load.
    pair_ratios = {}
    cpus = pair_cpus(args.pair_cpus) if pairs > 0 else None
    for s in subjects[1:]:
        if s.tool is None or pairs <= 0 or tool is None or cpus is None:
            continue
        ratios = []
        for i in range(pairs):
            log("[%s] pinned bench pair %d/%d" % (s.label, i + 1, pairs))
            ca, cb = (cpus[0], cpus[1]) if i % 2 == 0 else (cpus[1], cpus[0])
            try:
                mine, theirs = measure_bench_pair(tool, s.tool, ca, cb)
            except (subprocess.TimeoutExpired, OSError) as e:
                log("[%s] %s" % (s.label, e))
                continue
            if mine and theirs:
                ratios.append(mine / theirs)
        if ratios:
            pair_ratios[s.label] = ratios

    # bench --eval 4 takes a few seconds; it gets the latency run count, for a median of 7.
    for r in range(lat_runs):
        for s in subjects:
            if s.tool is None:
                continue
            try:
                s.add("evalbench", measure_evalbench(s.tool))
            except (subprocess.TimeoutExpired, OSError) as e:
                log("[%s] %s" % (s.label, e))

    # Start-up and first isready, each on a fresh process.
    for r in range(lat_runs):
        for s in subjects:
            try:
                startup, ready, eng = measure_start(s.engine, s.extra)
                s.add("uciok", startup)
                s.add("readyok", ready)
                s.id_name = eng.id_name
            except EngineError as e:
                log("[%s] start-up: %s" % (s.label, e))
    log("start-up and isready measured")

    # Searches, one fresh process each.
    for r in range(runs):
        for i, (fen, name) in enumerate(positions):
            for s in subjects:
                log("[%s] go movetime %d, %s, run %d/%d" % (s.label, movetime, name, r + 1, runs))
                try:
                    nps, load, hwm = measure_search(s.engine, fen, movetime, s.extra)
                except EngineError as e:
                    log("[%s] search: %s" % (s.label, e))
                    continue
                s.add("pos%d" % i, nps)
                s.add("memory", hwm)
                if load is not None:
                    s.cpuloads.append(load)

    for s in subjects:
        log("[%s] stop latency, %d runs" % (s.label, lat_runs))
        try:
            for v in measure_stop(s.engine, [f for f, _ in positions], lat_runs, s.extra):
                s.add("stop", v)
        except EngineError as e:
            log("[%s] stop: %s" % (s.label, e))

    # The search median is taken over the per-position medians.
    for s in subjects:
        meds = [s.median("pos%d" % i) for i in range(len(positions))]
        meds = [m for m in meds if m is not None]
        if meds:
            s.samples["pos_median"] = [statistics.median(meds)]

    elapsed = time.perf_counter() - t_begin

    # Rows: (label, key, formatter).
    secs = "%g s" % (movetime / 1000.0)
    row_defs = [("bench nps", "bench", fmt_rate)]
    for i, (_, name) in enumerate(positions):
        row_defs.append(("search nps %s: %s" % (secs, name), "pos%d" % i, fmt_rate))
    row_defs += [
        ("search nps %s: median of %d positions" % (secs, len(positions)), "pos_median",
         fmt_rate),
        ("perft %d start position, leaf nodes/s" % perft_start_depth, "perft_start",
         fmt_rate),
        ("perft %d middlegame (mid-01), leaf nodes/s" % perft_kiwi_depth, "perft_kiwi",
         fmt_rate),
        ("bench --eval 4 evals/s", "evalbench", fmt_rate),
        ("start-up to uciok", "uciok", fmt_ms),
        ("first isready to readyok (Hash %d)" % HASH_MB, "readyok", fmt_ms),
        ("stop to bestmove in go infinite", "stop", fmt_ms),
        ("peak resident memory, Hash %d, %s search" % (HASH_MB, secs), "memory",
         fmt_mib),
    ]

    header = ["figure", "zorvek", "spread"]
    for s in subjects[1:]:
        header += [s.label, "zorvek/peer"]
    rows = []
    me = subjects[0]
    for label, key, fmt in row_defs:
        row = [label, fmt(me.median(key)), fmt_spread(me.spread(key))]
        for s in subjects[1:]:
            row += [fmt(s.median(key)), fmt_ratio(me.median(key), s.median(key))]
        rows.append(row)

    print("Zorvek speed")
    for line in machine_lines():
        print(line)
    print("load average: %s before, %s after (%.0f s in all)" % (load_before, loadavg(), elapsed))
    for s in subjects:
        sig = ", bench nodes %s" % "/".join(str(n) for n in sorted(s.bench_nodes)) if s.bench_nodes else ""
        print("%s: %s (%s)%s" % (s.label, s.engine, s.id_name or "no id name", sig))
    print("runs: %d of bench, perft and each search; %d of bench --eval, start-up, isready and "
          "stop; figures are medians, spread is (max-min)/median" % (runs, lat_runs))
    print()
    print(render_text(header, rows))
    notes = []
    for s in subjects:
        if len(s.bench_nodes) > 1:
            notes.append("%s: bench node counts differ between runs (the build changed "
                         "during the run?)" % s.label)
        low = [l for l in s.cpuloads if l < 900]
        if low:
            notes.append("%s: %d of %d searches reported cpuload below 900 permille: the machine "
                         "was busy, nps is low" % (s.label, len(low), len(s.cpuloads)))
    if pair_ratios:
        print()
        for label, ratios in pair_ratios.items():
            med = statistics.median(ratios)
            print("bench nps, zorvek / %s, %d pinned pairs: median %.3fx, min %.3fx, max %.3fx "
                  "(spread %s)" % (label, len(ratios), med, min(ratios), max(ratios),
                                   fmt_spread((max(ratios) - min(ratios)) / med)))
    if notes:
        print()
        for n in notes:
            print("note: " + n)
    print()
    print(render_markdown(header, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
