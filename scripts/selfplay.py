#!/usr/bin/env python3
"""Self-play games saved as PGN: the fixture of the batch analysis's speed
measurement (tests/data/selfplay.pgn).

Both sides are the engine at a fixed node budget, so a seed gives the same
games on any machine. Each game starts from one of soak.py's opening lines
plus a few random legal plies; `zorvek-tool state` gives the legal moves and
ends the game (checkmate, stalemate, fifty moves, repetition) or a move cap
does. The moves are written in long algebraic notation, which the companion's
reader takes as it takes SAN.

Python 3 standard library only.
"""

import argparse
import multiprocessing
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soak import OPENINGS, START_FEN, game_state  # noqa: E402


def search(engine, moves, nodes):
    position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
    engine.stdin.write(f"{position}\ngo nodes {nodes}\n")
    engine.stdin.flush()
    for line in engine.stdout:
        if line.startswith("bestmove "):
            return line.split()[1]
    raise RuntimeError("the engine ended without a bestmove")


def play(job):
    index, opts = job
    rng = random.Random(opts.seed * 1000 + index)
    moves = list(OPENINGS[index % len(OPENINGS)])
    engine = subprocess.Popen([opts.engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    engine.stdin.write("ucinewgame\n")
    result = "*"
    try:
        for _ in range(opts.random_plies):
            legal, state = game_state(opts.tool, moves)
            if state != "ongoing":
                break
            moves.append(rng.choice(sorted(legal)))
        while len(moves) < opts.max_plies:
            legal, state = game_state(opts.tool, moves)
            if state == "checkmate":
                result = "0-1" if len(moves) % 2 == 0 else "1-0"
                break
            if state != "ongoing":
                result = "1/2-1/2"
                break
            moves.append(search(engine, moves, opts.nodes))
    finally:
        engine.stdin.write("quit\n")
        engine.stdin.close()
        engine.wait()
    lines = [
        '[Event "Zorvek self-play"]',
        '[Site "selfplay.py"]',
        f'[Round "{index + 1}"]',
        '[White "Zorvek"]',
        '[Black "Zorvek"]',
        f'[Result "{result}"]',
        f'[Annotator "go nodes {opts.nodes}, seed {opts.seed}"]',
        "",
    ]
    text, line = [], ""
    for i, m in enumerate(moves):
        word = (f"{i // 2 + 1}. " if i % 2 == 0 else "") + m
        if len(line) + len(word) + 1 > 79:
            text.append(line)
            line = ""
        line = (line + " " + word).strip()
    word = result
    text.append((line + " " + word).strip())
    return "\n".join(lines + text) + "\n\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description="Plays self-play games and prints them as PGN.")
    p.add_argument("--games", type=int, default=40)
    p.add_argument("--nodes", type=int, default=20000, help="node budget of every move (default 20000)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--random-plies", type=int, default=4)
    p.add_argument("--max-plies", type=int, default=240)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--engine", default=os.path.join(root, "build", "zorvek"))
    p.add_argument("--tool", default=os.path.join(root, "build", "zorvek-tool"))
    opts = p.parse_args(argv)
    with multiprocessing.Pool(opts.jobs) as pool:
        for game in pool.imap(play, [(i, opts) for i in range(opts.games)]):
            sys.stdout.write(game)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
