#!/usr/bin/env python3
"""Finds the slider multipliers of src/position/occupancy.cpp.

For each square a multiplier maps every set of men on the square's inner
rays (the rays less their edge squares) to an index of the top bits, so that
two sets share an index only when they give the same reach. Candidates are
sparse random words (three draws of a xorshift generator, and-ed together),
tried in turn from a fixed seed: the first that works is printed, so a run
prints the same numbers every time. Bishops come first, then rooks, squares
a1 to h8 (a1 is bit 0).
"""

MASK = (1 << 64) - 1
BISHOP = ((1, 1), (1, -1), (-1, 1), (-1, -1))
ROOK = ((1, 0), (-1, 0), (0, 1), (0, -1))


class Generator:
    def __init__(self):
        self.state = 0x9E3779B97F4A7C15

    def next(self):
        s = self.state
        s ^= s >> 12
        s ^= (s << 25) & MASK
        s ^= s >> 27
        self.state = s
        return (s * 2685821657736338717) & MASK


def reach(square, men, steps):
    result = 0
    for df, dr in steps:
        f, r = (square & 7) + df, (square >> 3) + dr
        while 0 <= f < 8 and 0 <= r < 8:
            bit = 1 << (8 * r + f)
            result |= bit
            if men & bit:
                break
            f, r = f + df, r + dr
    return result


def inner(square, steps):
    result = 0
    for df, dr in steps:
        f, r = (square & 7) + df, (square >> 3) + dr
        while 0 <= f + df < 8 and 0 <= r + dr < 8:
            result |= 1 << (8 * r + f)
            f, r = f + df, r + dr
    return result


def find(square, steps, generator):
    mask = inner(square, steps)
    bits = bin(mask).count("1")
    shift = 64 - bits
    cases = []
    men = 0
    while True:
        cases.append((men, reach(square, men, steps)))
        men = (men - mask) & mask
        if men == 0:
            break
    while True:
        m = generator.next() & generator.next() & generator.next()
        if bin(((mask * m) & MASK) >> 56).count("1") < 6:
            continue
        seen = {}
        for men, r in cases:
            index = ((men * m) & MASK) >> shift
            if seen.setdefault(index, r) != r:
                break
        else:
            return m


def main():
    generator = Generator()
    for name, steps in (("bishop", BISHOP), ("rook", ROOK)):
        print(f"// {name}")
        words = [find(square, steps, generator) for square in range(64)]
        for row in range(0, 64, 4):
            print(" ".join(f"0x{w:016x}ull," for w in words[row : row + 4]))


if __name__ == "__main__":
    main()
