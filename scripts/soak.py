#!/usr/bin/env python3
"""Soak games: two engine processes play each other through UCI pipes.

The driver keeps both clocks (wtime/btime/winc/binc), asks the companion's
`state` command for the legal moves and the game state before every move,
and checks that every bestmove is legal and arrives in time. Games end by
checkmate, stalemate, the fifty-move rule, threefold repetition or a move
cap. A faulty game (illegal move, time overrun, crash) is lost by the engine
at fault and counted; the exit status is non-zero if any happened.

Think time runs from writing `go` to reading `bestmove`; an engine whose
clock would go below -ALLOWANCE ms has overrun. No bestmove within the
remaining clock plus one second, an engine that exits during the game, or
one that does not exit with status 0 on `quit`, counts as a crash.

Python 3 standard library only.
"""

import argparse
import multiprocessing
import os
import random
import selectors
import subprocess
import sys
import tempfile
import time

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# Short opening lines; each game then adds a few random legal plies from the
# seed, so no two games of a run start alike.
OPENINGS = [
    [],
    ["e2e4", "e7e5"],
    ["e2e4", "c7c5"],
    ["d2d4", "d7d5"],
    ["d2d4", "g8f6", "c2c4", "e7e6"],
    ["c2c4", "e7e5"],
    ["g1f3", "d7d5"],
    ["e2e4", "e7e6", "d2d4", "d7d5"],
    ["e2e4", "c7c6"],
    ["f2f4", "d7d5"],
]

ALLOWANCE_MS = 20.0
HANDSHAKE_S = 10.0
QUIT_WAIT_S = 5.0


class EngineError(Exception):
    """The engine exited, closed its output or did not answer in time."""

    def __init__(self, engine, message):
        super().__init__(f"{engine.name}: {message}")
        self.engine = engine


class Engine:
    def __init__(self, path, name):
        self.name = name
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, bufsize=0
        )
        self.buffer = b""
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)

    def send(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
        except (BrokenPipeError, OSError) as e:
            raise EngineError(self, f"write failed ({e})")

    def read_line(self, deadline):
        """The next output line, or EngineError at end of output or past deadline."""
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError(self, "no answer in time")
            if not self.selector.select(left):
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                status = self.proc.wait()
                raise EngineError(self, f"exited with status {status}")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def wait_for(self, prefix, deadline):
        while True:
            line = self.read_line(deadline)
            if line == prefix or line.startswith(prefix + " "):
                return line

    def handshake(self):
        deadline = time.monotonic() + HANDSHAKE_S
        self.send("uci")
        self.wait_for("uciok", deadline)
        self.send("isready")
        self.wait_for("readyok", deadline)
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok", deadline)

    def quit(self):
        """Asks the engine to quit; returns its exit status, or None if it hung."""
        try:
            self.send("quit")
        except EngineError:
            pass
        try:
            return self.proc.wait(QUIT_WAIT_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace").strip()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.selector.close()
        self.stderr.close()


def game_state(tool, moves):
    """Legal moves and state after the moves, from `zorvek-tool state`."""
    out = subprocess.run([tool, "state", START_FEN] + moves, capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"zorvek-tool state failed ({out.returncode}): {out.stderr.strip()}")
    legal, state = [], None
    for line in out.stdout.splitlines():
        words = line.split()
        if words and words[0] == "legal":
            legal = words[1:]
        elif words and words[0] == "state":
            state = words[1]
    if state is None:
        raise RuntimeError("zorvek-tool state printed no state line")
    return legal, state


def play_game(job):
    """One game; returns a result record (a dict of plain values)."""
    index, opts = job
    rng = random.Random(opts["seed"] * 1000003 + index)
    tool = opts["tool"]
    # Engine A has White in even games, so each opening is played from both sides.
    paths = [opts["engine"], opts["engine2"]]
    if index % 2 == 1:
        paths.reverse()
    names = ["white", "black"]
    record = {
        "index": index,
        "moves": [],
        "result": "*",
        "reason": "",
        "illegal": 0,
        "overrun": 0,
        "crash": 0,
        "max_think_ms": 0.0,
        "detail": "",
    }
    engines = []
    moves = []
    try:
        for side in range(2):
            engines.append(Engine(paths[side], names[side]))
        for e in engines:
            e.handshake()

        moves = list(OPENINGS[(index // 2) % len(OPENINGS)])
        legal, state = game_state(tool, moves)
        for _ in range(opts["random_plies"]):
            if state != "ongoing":
                break
            moves.append(rng.choice(sorted(legal)))
            legal, state = game_state(tool, moves)
        record["opening"] = " ".join(moves)

        clock = [float(opts["time"]), float(opts["time"])]
        inc = float(opts["inc"])
        while True:
            side = len(moves) % 2
            if state != "ongoing":
                if state == "checkmate":
                    record["result"] = "0-1" if side == 0 else "1-0"
                else:
                    record["result"] = "1/2-1/2"
                record["reason"] = state
                break
            if len(moves) >= opts["max_plies"]:
                record["result"], record["reason"] = "1/2-1/2", "move cap"
                break
            engine = engines[side]
            position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
            engine.send(position)
            go = "go wtime %d btime %d winc %d binc %d" % (
                round(clock[0]), round(clock[1]), round(inc), round(inc))
            start = time.monotonic()
            engine.send(go)
            line = engine.wait_for("bestmove", start + max(clock[side], 0.0) / 1000.0 + 1.0)
            think = (time.monotonic() - start) * 1000.0
            record["max_think_ms"] = max(record["max_think_ms"], think)
            clock[side] -= think
            words = line.split()
            move = words[1] if len(words) > 1 else ""
            loss = "0-1" if side == 0 else "1-0"
            if move not in legal:
                record["illegal"] += 1
                record["result"], record["reason"] = loss, "illegal move"
                record["detail"] = f"{engine.name} played {move!r} after: {position}"
                break
            if clock[side] < -ALLOWANCE_MS:
                record["overrun"] += 1
                record["result"], record["reason"] = loss, "time overrun"
                record["detail"] = "%s thought %.0f ms, clock %.0f ms, after: %s" % (
                    engine.name, think, clock[side], position)
                break
            clock[side] += inc
            moves.append(move)
            legal, state = game_state(tool, moves)
    except EngineError as e:
        record["crash"] += 1
        record["result"] = "0-1" if e.engine is engines[0] else "1-0"
        record["reason"] = "crash"
        position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
        err = e.engine.error_text()
        record["detail"] = f"{e}; after: {position}" + (f"; stderr: {err}" if err else "")
    finally:
        record["moves"] = moves
        for e in engines:
            if e.proc.poll() is None:
                status = e.quit()
                if status != 0 and record["reason"] != "crash":
                    record["crash"] += 1
                    record["detail"] += f" {e.name} exit status on quit: {status}"
            e.close()
    return record


def parse_args(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description="Plays engine-versus-engine games through UCI pipes.")
    p.add_argument("--games", type=int, default=20, help="number of games (default 20)")
    p.add_argument("--engine", default=os.path.join(root, "build", "zorvek"), help="engine binary")
    p.add_argument("--engine2", default=None, help="second engine binary (default: the same)")
    p.add_argument("--tool", default=os.path.join(root, "build", "zorvek-tool"), help="companion binary")
    p.add_argument("--time", type=int, default=2000, help="clock per side in ms (default 2000)")
    p.add_argument("--inc", type=int, default=50, help="increment per move in ms (default 50)")
    p.add_argument("--seed", type=int, default=1, help="seed of the random opening plies (default 1)")
    p.add_argument("--jobs", type=int, default=1, help="games played at once, one process each (default 1)")
    p.add_argument("--max-plies", type=int, default=300, help="move cap in plies (default 300)")
    p.add_argument("--random-plies", type=int, default=2, help="random plies after the opening line (default 2)")
    p.add_argument("--quiet", action="store_true", help="print only the tally")
    args = p.parse_args(argv)
    if args.games < 1 or args.jobs < 1 or args.time < 1 or args.inc < 0 or args.max_plies < 1:
        p.error("games, jobs, time and max-plies must be positive, inc not negative")
    for path in (args.engine, args.engine2 or args.engine, args.tool):
        if not os.access(path, os.X_OK):
            p.error(f"not an executable: {path}")
    return args


def main(argv):
    args = parse_args(argv)
    opts = {
        "engine": os.path.abspath(args.engine),
        "engine2": os.path.abspath(args.engine2 or args.engine),
        "tool": os.path.abspath(args.tool),
        "time": args.time,
        "inc": args.inc,
        "seed": args.seed,
        "max_plies": args.max_plies,
        "random_plies": args.random_plies,
    }
    jobs = [(i, opts) for i in range(args.games)]
    # Each game keeps one processor busy (the engine to move thinks, the other
    # waits on its input), so --jobs is the number of processors used.
    records = []
    with multiprocessing.Pool(min(args.jobs, args.games)) as pool:
        for r in pool.imap_unordered(play_game, jobs):
            records.append(r)
            if not args.quiet:
                print("game %2d: %-7s %-12s %3d plies, longest think %4.0f ms, opening %s" % (
                    r["index"] + 1, r["result"], r["reason"], len(r["moves"]), r["max_think_ms"],
                    r.get("opening", "?")), flush=True)
                if r["detail"]:
                    print("         " + r["detail"], flush=True)

    white = sum(r["result"] == "1-0" for r in records)
    black = sum(r["result"] == "0-1" for r in records)
    kinds = ["stalemate", "fifty", "repetition", "move cap"]
    draws = {k: sum(r["result"] == "1/2-1/2" and r["reason"] == k for r in records) for k in kinds}
    illegal = sum(r["illegal"] for r in records)
    overrun = sum(r["overrun"] for r in records)
    crash = sum(r["crash"] for r in records)
    mates = sum(r["reason"] == "checkmate" for r in records)
    print("games %d: white wins %d, black wins %d (by mate %d), draws %d (%s)" % (
        len(records), white, black, mates, sum(draws.values()),
        ", ".join(f"{k} {v}" for k, v in draws.items())))
    print(f"illegal moves {illegal}, time overruns {overrun}, crashes {crash}")
    return 1 if illegal or overrun or crash else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
