#!/usr/bin/env python3
"""Measures how the two pictures hold up under the reveals that stretch them.

Reveals 3, 4, 5 and 9 stretch rows 0, 99/100 and 199 (and columns 0 and 319) of a picture across
the screen; where those edges are flat, the screen shows one colour for much of the reveal. For
each of those kinds this runs uvra headless (seed 3 unless told), captures every refresh, and
prints the share of refreshes, from the picture palette's arrival to the reveal's end, in which
90 % or more of the pixels lie within 4 DAC levels (16 of 255 in each 8-bit channel) of that
refresh's most common colour: a near-flat refresh. It also prints, for each committed picture,
how many palette entries it uses, its largest flat area (the largest 4-connected region of one
palette entry) and its edge rows' and columns' distinct entries, over the columns the show shows, and whether the store fits:
record 1 must end before the second record's fixed offset, and both pictures must decode (the
runs decode both from the built store).

    bench/picture_flatness.py [--build build] [--seed 3] [--kinds 3,4,5,9] [--pictures assets]

Only the Python standard library is used; the PNG reader is the picture book's.
"""

import argparse
import collections
import importlib.machinery
import importlib.util
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIRST_RECORD_OFFSET = 13_056   # where record 1 starts in the store
SECOND_RECORD_OFFSET = 76_602  # record 2's fixed offset: record 1 must end before it
NEAR = 16                      # 4 DAC levels in 8-bit channels
FLAT_SHARE = 0.90
# Picture 2 holds the panorama's last 195 columns; the rest of it is never shown.
SHOWN_COLUMNS = {"picture-1.png": 320, "picture-2.png": 195}


def load_book():
    """The picture book's script as a module, for its PNG reader."""
    path = ROOT / "scripts" / "make-picture-book"
    loader = importlib.machinery.SourceFileLoader("picture_book", str(path))
    found = importlib.util.spec_from_loader("picture_book", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def fail(message):
    print("picture_flatness: " + message, file=sys.stderr)
    sys.exit(1)


def near_flat(rows, palette):
    """True if 90 % or more of a frame's pixels lie near its most common colour."""
    counts = collections.Counter()
    for row in rows:
        counts.update(row)
    colour = {i: tuple(palette[3 * i:3 * i + 3]) for i in counts}
    totals = collections.Counter()
    for i, n in counts.items():
        totals[colour[i]] += n
    common = totals.most_common(1)[0][0]
    near = sum(n for c, n in totals.items() if max(abs(a - b) for a, b in zip(c, common)) <= NEAR)
    return near >= FLAT_SHARE * sum(totals.values())


def measure_kind(book, uvra, seed, kind, scratch):
    """Returns (near-flat refreshes, of which still the black screen, refreshes) of a reveal
    kind's run."""
    folder = Path(scratch) / f"reveal-{kind}"
    frames = folder / "frames"
    trace = folder / "trace.jsonl"
    frames.mkdir(parents=True)
    command = [str(uvra), "--headless", "--seed", str(seed), "--reveal", str(kind),
               "--closing", "3", "--key", "0:ctrl-break", "--trace", str(trace),
               "--capture", str(frames) + "/", "--capture-size", "320x200"]
    done = subprocess.run(command, cwd=uvra.parent, capture_output=True, text=True)
    if done.returncode not in (0, book.CTRL_BREAK_EXIT):
        fail(f"uvra --reveal {kind} ended with exit code {done.returncode}: "
             f"{(done.stderr or done.stdout).strip()}")
    refreshes, start, end = [], None, None
    with open(trace) as lines:
        for line in lines:
            entry = json.loads(line)
            if entry["op"] == "Refresh":
                refreshes.append(entry["t"])
            elif entry["op"] == "ApplyPicturePalette" and start is None:
                start = entry["t"]
            elif entry["op"] == "Reveal" and start is not None and end is None:
                end = entry["t"]
    if start is None or end is None:
        fail(f"the trace of uvra --reveal {kind} has no ApplyPicturePalette and Reveal")
    flat = unrevealed = total = 0
    for k, t in enumerate(refreshes):
        if not start <= t <= end:
            continue
        _, _, palette, rows = book.read_indexed_png(frames / f"{k:06d}.png")
        total += 1
        if near_flat(rows, palette):
            flat += 1
            unrevealed += still_black(rows, palette)
    return flat, unrevealed, total


def still_black(rows, palette):
    """True if 90 % or more of a frame's pixels are pure black: the screen before the reveal,
    which a reveal that uncovers the picture bit by bit shows first, whatever the picture."""
    black = sum(1 for row in rows for i in row if tuple(palette[3 * i:3 * i + 3]) == (0, 0, 0))
    return black >= FLAT_SHARE * sum(len(row) for row in rows)


def largest_flat_area(width, height, rows):
    """The pixel count of the largest 4-connected region of one palette entry."""
    seen = bytearray(width * height)
    best = 0
    for y0 in range(height):
        for x0 in range(width):
            if seen[y0 * width + x0]:
                continue
            value = rows[y0][x0]
            stack, size = [(x0, y0)], 0
            seen[y0 * width + x0] = 1
            while stack:
                x, y = stack.pop()
                size += 1
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if 0 <= nx < width and 0 <= ny < height and not seen[ny * width + nx] \
                            and rows[ny][nx] == value:
                        seen[ny * width + nx] = 1
                        stack.append((nx, ny))
            best = max(best, size)
    return best


def describe_picture(book, path, shown):
    """Entries used, largest flat area and edge lines' entries over a picture's shown columns."""
    _, height, _, rows = book.read_indexed_png(path)
    rows = [row[:shown] for row in rows]
    entries = len(set(b for row in rows for b in row))
    edges = {f"row {y}": len(set(rows[y])) for y in (0, 99, 100, 199)}
    edges.update({f"col {x}": len(set(row[x] for row in rows)) for x in (0, shown - 1)})
    return entries, largest_flat_area(shown, height, rows), edges


def store_fit(build, scratch):
    """Record 1's end in the store, from the painter's count of the stored bytes."""
    done = subprocess.run([str(build / "uvra-paint"), "--out-dir", str(scratch)],
                          capture_output=True, text=True)
    found = re.search(r"picture 1 (\d+) bytes, picture 2 (\d+) bytes", done.stdout)
    if done.returncode != 0 or not found:
        return None, (done.stderr or done.stdout).strip()
    return FIRST_RECORD_OFFSET + int(found.group(1)), int(found.group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build"),
                        help="the build folder holding uvra, uvra-paint and UVRA.EXE")
    parser.add_argument("--seed", type=int, default=3)
    parser.add_argument("--kinds", default="3,4,5,9")
    parser.add_argument("--pictures", default=str(ROOT / "assets"),
                        help="the folder of picture-1.png and picture-2.png to describe")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    uvra = build / "uvra"
    if not uvra.is_file():
        fail(f"no uvra in {build}: build it first (cmake --build --preset default)")
    book = load_book()
    kinds = [int(k) for k in args.kinds.split(",")]
    with tempfile.TemporaryDirectory(prefix="uvra-flat-") as scratch:
        print(f"near-flat refreshes, seed {args.seed} (90 % of pixels within 4 DAC levels of the "
              "most common colour, palette's arrival to reveal's end)")
        for kind in kinds:
            flat, unrevealed, total = measure_kind(book, uvra, args.seed, kind, scratch)
            share = 100.0 * flat / total if total else 0.0
            picture_share = 100.0 * (flat - unrevealed) / total if total else 0.0
            print(f"  kind {kind}: {flat:3d} of {total:3d} refreshes  {share:5.1f} %"
                  f"  {'ok' if share <= 5.0 else 'over 5 %'}; {unrevealed} of them still 90 % "
                  f"the black screen before it, the picture's own {picture_share:.1f} %")
        for name, shown in SHOWN_COLUMNS.items():
            entries, area, edges = describe_picture(book, Path(args.pictures) / name, shown)
            edge_text = ", ".join(f"{k} {v}" for k, v in edges.items())
            print(f"{name} ({shown} columns shown): {entries} palette entries, largest flat area {area} pixels; "
                  f"distinct entries on {edge_text}")
        end, second = store_fit(build, scratch)
        if end is None:
            print(f"store: does not fit: {second}")
            sys.exit(1)
        fits = end <= SECOND_RECORD_OFFSET
        print(f"store, as the painter makes it: record 1 ends at {end} ({'before' if fits else 'past'} "
              f"{SECOND_RECORD_OFFSET}), record 2 {second} bytes; both pictures decoded by the runs")
        sys.exit(0 if fits else 1)


if __name__ == "__main__":
    main()
