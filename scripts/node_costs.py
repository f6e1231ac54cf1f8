#!/usr/bin/env python3
"""Instructions per kind of work, from a callgrind profile of `zorvek-tool bench`.

    cmake -S . -B build-cost -DCMAKE_BUILD_TYPE=Release -DZORVEK_TESTS=OFF -DCMAKE_CXX_FLAGS=-g
    cmake --build build-cost --target zorvek-tool
    valgrind --tool=callgrind --callgrind-out-file=bench.cg build-cost/zorvek-tool bench
    scripts/node_costs.py bench.cg

Prints one Markdown row for the README's cost table: the bench's instructions, per node, a
full-width and a quiescence node's own work (everything it runs but its child nodes), an
evaluation call and a computed evaluation, a make, an unmake, and the picker per move handed
out. Divisors are the call counts callgrind recorded; the picker's is the number of moves it
hands out in the bench (its last call at each node hands out none), fixed with the tree.
Only the Python 3 standard library is used.
"""

import collections
import re
import sys

BENCH_NODES = 17202706
PICKER_MOVES = 17196301


def read(path):
    names = {}
    self_cost = collections.Counter()
    call_cost = collections.defaultdict(collections.Counter)
    call_count = collections.defaultdict(collections.Counter)
    fn = cfn = None
    pending = None

    def name(token):
        m = re.match(r"\((\d+)\)(?: (.*))?", token)
        if not m:
            return token
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names[m.group(1)]

    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                fn = name(line[3:])
            elif line.startswith("cfn="):
                cfn = name(line[4:])
            elif line.startswith("calls="):
                pending = int(line[6:].split()[0])
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                if len(parts) < 2:
                    continue
                cost = int(parts[1])
                if pending is not None:
                    # The line after calls= is the call's inclusive cost.
                    call_cost[fn][cfn] += cost
                    call_count[fn][cfn] += pending
                    pending = None
                else:
                    self_cost[fn] += cost
    return self_cost, call_cost, call_count


def is_fn(name, function):
    return re.search(r"(^|[ :])" + function + r"[<(]", name) is not None


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: node_costs.py CALLGRIND_FILE\n")
        return 2
    self_cost, call_cost, call_count = read(sys.argv[1])
    total = sum(self_cost.values())
    searches = ("search_full_width", "search_quiescence")

    def own(function):
        # Self cost plus every call out of the search but into another node.
        fs = [f for f in set(self_cost) | set(call_cost) if is_fn(f, function)]
        cost = sum(self_cost[f] for f in fs)
        for f in fs:
            cost += sum(c for g, c in call_cost[f].items() if not any(is_fn(g, s) for s in searches))
        return cost

    def inclusive(function):
        # Calls into the function from outside it, so recursion is not counted twice.
        cost = count = 0
        for f, callees in call_cost.items():
            if is_fn(f, function):
                continue
            for g, c in callees.items():
                if is_fn(g, function):
                    cost += c
                    count += call_count[f][g]
        return cost, count

    def calls_into(function):
        return sum(n for callees in call_count.values() for g, n in callees.items() if is_fn(g, function))

    full_width = calls_into("search_full_width")
    quiescence = calls_into("search_quiescence")
    evaluation, evaluations = inclusive("eval_position")
    computed, computations = inclusive("eval_core")
    if computations == 0:
        computed, computations = inclusive("eval_core_extracted")
    make, makes = inclusive("board_make_move")
    unmake, unmakes = inclusive("board_unmake_move")
    picker, _ = inclusive("picker_take")
    cells = [
        "%.2f G" % (total / 1e9),
        total / BENCH_NODES,
        own("search_full_width") / max(full_width, 1),
        own("search_quiescence") / max(quiescence, 1),
        evaluation / max(evaluations, 1),
        computed / max(computations, 1),
        make / max(makes, 1),
        unmake / max(unmakes, 1),
        picker / PICKER_MOVES,
    ]
    print("| | " + " | ".join(c if isinstance(c, str) else "%.0f" % c for c in cells) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
