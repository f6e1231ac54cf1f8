#!/usr/bin/env python3
"""Drives an engine through pipes with a session of UCI commands, for the
cross-build checks (scripts/cross_test.sh).

    uci_session.py make GOLDEN > SESSION
        The session: identification, options, searches of every kind, then
        the reference searches of GOLDEN (tests/data/search_golden.txt).
    uci_session.py run COMMAND... < SESSION > OUTPUT
        Sends each line; after `uci`, `isready` and `go` waits for uciok,
        readyok or bestmove, as the Windows driver does. Writes every byte the
        engine prints, as it came.
    uci_session.py comparable < OUTPUT
        The lines that do not depend on the clock, without their time and
        nps fields: no currmove lines, no periodic statistics, no table fill.
    uci_session.py golden GOLDEN < COMPARABLE
        Checks that every reference search of GOLDEN is there, line for line.
    uci_session.py prompt COMMAND...
        isready, stop and quit during an infinite search answered promptly;
        prints the stop-to-bestmove time.
"""
import queue
import statistics
import subprocess
import sys
import threading
import time

ANSWER_S = 120.0
# A prompt answer (readyok or bestmove during a search, the exit after
# quit); wide, since a shared machine can keep a process from a core and an
# emulator is slow.
PROMPT_S = 5.0

PROTOCOL = """uci
isready
setoption name Hash value 32
setoption name  Futility Pruning  value  true
isready
ucinewgame
position startpos moves e2e4 e7e5 g1f3 b8c6
go depth 6
go nodes 4000
position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
go depth 4
position startpos
go depth 5 searchmoves a2a3 h2h4
setoption name Futility Pruning value false
setoption name Hash value 16
"""


def load_golden(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("case "):
                depth, fen = line[5:].split(" ", 1)
                cases.append((int(depth), fen, []))
            elif cases:
                cases[-1][2].append(line)
    return cases


def make(golden):
    out = [PROTOCOL]
    for depth, fen, _ in load_golden(golden):
        out.append("ucinewgame\nposition fen %s\ngo depth %d\n" % (fen, depth))
    out.append("quit\n")
    sys.stdout.write("".join(out))


def awaited(command):
    if command == "uci":
        return b"uciok"
    if command == "isready":
        return b"readyok"
    if command == "go" or command.startswith("go "):
        return b"bestmove"
    return None


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((line, time.monotonic()))
        self.lines.put((None, time.monotonic()))

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def until(self, prefix, timeout, seen=None):
        """The time the line starting with prefix came, or None."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line, at = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if seen is not None:
                seen.append(line)
            if line.startswith(prefix):
                return at


def run(command):
    engine = Engine(command)
    for command_line in sys.stdin.read().splitlines():
        engine.send(command_line)
        answer = awaited(command_line)
        if answer is None:
            continue
        seen = []
        found = engine.until(answer, ANSWER_S, seen)
        sys.stdout.buffer.write(b"".join(seen))
        if found is None:
            sys.exit("no %s after \"%s\"" % (answer.decode(), command_line))
    engine.process.stdin.close()
    seen = []
    engine.until(b"\0", ANSWER_S, seen)
    sys.stdout.buffer.write(b"".join(seen))
    sys.exit(0 if engine.process.wait(ANSWER_S) == 0 else 1)


def comparable():
    for line in sys.stdin.buffer.read().decode().split("\n"):
        if not line or line.startswith(("info currmove", "info time", "info hashfull")):
            continue
        words = line.split(" ")
        kept = []
        i = 0
        while i < len(words):
            if words[i] in ("time", "nps") and i + 1 < len(words):
                i += 2
                continue
            kept.append(words[i])
            i += 1
        print(" ".join(kept))


def golden(path):
    lines = sys.stdin.read().splitlines()
    text = "\n".join(lines) + "\n"
    missing = 0
    for depth, fen, expected in load_golden(path):
        if ("\n".join(expected) + "\n") not in text:
            print("reference search missing or different: depth %d %s" % (depth, fen), file=sys.stderr)
            missing += 1
    if missing:
        sys.exit(1)
    print("all %d reference searches match" % len(load_golden(path)))


def prompt(command):
    engine = Engine(command)
    engine.send("uci")
    failures = []
    if engine.until(b"uciok", ANSWER_S) is None:
        sys.exit("no uciok")
    stops = []
    for _ in range(5):
        engine.send("position startpos moves d2d4")
        engine.send("go infinite")
        if engine.until(b"info depth 3", ANSWER_S) is None:
            sys.exit("the search did not reach depth 3")
        engine.send("isready")
        if engine.until(b"readyok", PROMPT_S) is None:
            failures.append("no prompt readyok during a search")
        time.sleep(0.05)
        sent = time.monotonic()
        engine.send("stop")
        at = engine.until(b"bestmove", PROMPT_S)
        if at is None:
            failures.append("no prompt bestmove after stop")
            break
        stops.append((at - sent) * 1000)
    engine.send("go infinite")
    engine.until(b"info depth 3", ANSWER_S)
    engine.send("quit")
    try:
        status = engine.process.wait(PROMPT_S)
        if status != 0:
            failures.append("quit during a search: status %d" % status)
    except subprocess.TimeoutExpired:
        engine.process.kill()
        failures.append("quit during a search: still running")
    for f in failures:
        print("FAIL " + f)
    if stops:
        print("stop to bestmove: median %.1f ms, max %.1f ms over %d" % (statistics.median(stops), max(stops), len(stops)))
    sys.exit(1 if failures else 0)


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "make":
        make(args[1])
    elif len(args) >= 2 and args[0] == "run":
        run(args[1:])
    elif args == ["comparable"]:
        comparable()
    elif len(args) == 2 and args[0] == "golden":
        golden(args[1])
    elif len(args) >= 2 and args[0] == "prompt":
        prompt(args[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
