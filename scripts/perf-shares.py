#!/usr/bin/env python3
"""Where a profiled run's CPU goes, by subsystem, from `perf script -F tid,ip,sym,dso` on stdin.

Each sample counts once: for the SDK-thread hand-over when its stack passes through the
hand-over's own functions, else for the subsystem of the innermost function of our own code
on its stack (kernel and library frames count for the code that called them).
Prints one "share name percent" line per subsystem, largest first, and the sample count.
"""
import sys

HAND_OVER = ("Sandbox::AdThread::AwaitChange", "Sandbox::AdThread::Advance")
# Prefixes of our own code, in the order they are tried on each frame.
OWN = (
    ("sandbox partners", ("Sandbox::",)),
    ("store", ("Engine::SqliteStore", "sqlite3")),
    ("journal", ("Engine::Journal",)),
    ("engine", ("Engine::",)),
    ("bot", ("FashionDuel::Bot", "FashionDuel::BotMetaScreens", "FashionDuel::Play::")),
    ("level reporter", ("FashionDuel::LevelReport",)),
    ("sdk", ("Monetization::", "Partners::")),
    ("game", ("FashionDuel::",)),
)
# The executable's frames that are library code compiled into it, not ours.
NOT_OURS = ("std::", "__gnu_cxx::", "nlohmann::", "fmt::", "CLI::", "moodycamel::", "operator new",
            "operator delete", "[unknown]")


def classify(stack):
    for sym, _ in stack:
        if sym.startswith(HAND_OVER):
            return "hand-over"
    for sym, dso in stack:  # innermost first
        for name, prefixes in OWN:
            if sym.startswith(prefixes):
                return name
        # The game's own classes live outside the namespaces above.
        if dso.endswith("fashion-duel)") and not sym.startswith(NOT_OURS):
            return "game"
    return "other (start-up, libraries, kernel)"


def main():
    counts = {}
    stack = []
    total = 0

    def flush():
        nonlocal total
        if stack:
            name = classify(stack)
            counts[name] = counts.get(name, 0) + 1
            total += 1
        stack.clear()

    for line in sys.stdin:
        if not line.startswith(("\t", " ")):
            flush()
            continue
        parts = line.strip().split(None, 1)
        if len(parts) == 2:
            sym, _, dso = parts[1].rpartition(" (")
            stack.append((sym or parts[1], "(" + dso))
    flush()
    for name, n in sorted(counts.items(), key=lambda kv: -kv[1]):
        print(f"share {name} {100.0 * n / max(total, 1):.1f}")
    print(f"samples {total}")


if __name__ == "__main__":
    main()
