#!/usr/bin/env bash
# Start-up of the command line on a tiny JPEG, beside the floors under it: `quillet --info`
# and `quillet --export x.png` against their goals, and the programs of
# bench/startup_floor.cpp that load the same libraries and do only the toolkit's part
# (nothing, the C locale, a QCoreApplication; a QGuiApplication off screen, a PNG written,
# a line of text drawn). All of them run in turn, the order reversed every other round;
# the medians of the wall and processor (user + system) milliseconds are printed with the
# load of the machine before and after, and the dynamic loader's own figures
# (LD_DEBUG=statistics) for the two modes.
#
#   bench/startup.sh [BUILD] [ROUNDS]
#
# BUILD defaults to build/default, ROUNDS to 41. The PNGs are written into
# $QUILLET_STARTUP_DIR (default /tmp/quillet-startup): a folder on a disk pays the syncs of
# the whole-file writer, one on /dev/shm does not. On a shared machine run it under
# `nice` and, for steadier figures, `taskset -c CPU`.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
rounds=${2:-41}
dir=${QUILLET_STARTUP_DIR:-/tmp/quillet-startup}
quillet=$build/src/quillet
for program in "$quillet" "$build/bench/make_photo" "$build/bench/startup_floor_core" "$build/bench/startup_floor_gui"; do
    if [[ ! -x $program ]]; then
        echo "startup.sh: no program at $program (build it first)" >&2
        exit 2
    fi
done
mkdir -p "$dir"
tiny=$dir/tiny.jpg
[[ -s $tiny ]] || "$build/bench/make_photo" jpeg-420 16 16 "$tiny"

python3 - "$quillet" "$build/bench" "$dir" "$tiny" "$rounds" <<'PY'
import os, re, statistics, subprocess, sys, time

quillet, bench, folder, tiny, rounds = sys.argv[1:6]
rounds = int(rounds)
settings = os.path.join(folder, "no-such-profile.ini")
core, gui = os.path.join(bench, "startup_floor_core"), os.path.join(bench, "startup_floor_gui")
png = lambda name: os.path.join(folder, name)
info_goal_ms, export_goal_ms = 10.0, 30.0

rows = [
    ("floor: QtCore, libjpeg loaded", [core, "none"]),
    ("floor: + the C locale", [core, "locale"]),
    ("floor: + QCoreApplication", [core, "app"]),
    ("quillet --version", [quillet, "--version"]),
    ("quillet --info", [quillet, "--info", tiny, "--settings", settings]),
    ("floor: QtGui, QGuiApplication off screen", [gui, "app"]),
    ("floor: + a PNG written", [gui, "png", png("floor.png")]),
    ("floor: + a line of text drawn", [gui, "text", png("floor-text.png")]),
    ("quillet --export x.png", [quillet, "--export", png("tiny.png"), tiny, "--settings", settings]),
]

def run(argv, env=None):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000.0
    if status != 0:
        raise SystemExit("failed: " + " ".join(argv))
    return wall, (usage.ru_utime + usage.ru_stime) * 1000.0

def loader(argv):
    env = dict(os.environ, LD_DEBUG="statistics")
    err = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env).stderr.decode()
    cycles = sum(int(c) for c in re.findall(r"total startup time in dynamic loader: (\d+) cycles", err))
    relocations = re.findall(r"final number of relocations: (\d+)", err)
    return cycles, int(relocations[-1]) if relocations else 0

load_before = os.getloadavg()[0]
for _, argv in rows:
    run(argv)  # the page cache warm for every program
walls, cpus = {}, {}
for r in range(rounds):
    for label, argv in (rows if r % 2 == 0 else list(reversed(rows))):
        wall, cpu = run(argv)
        walls.setdefault(label, []).append(wall)
        cpus.setdefault(label, []).append(cpu)
load_after = os.getloadavg()[0]

goals = {"quillet --info": info_goal_ms, "quillet --export x.png": export_goal_ms}
print(f"{rounds} rounds, load {load_before:.1f} before, {load_after:.1f} after, {os.cpu_count()} processors; "
      f"PNGs in {folder}")
print(f"{'':<44}{'wall ms':>8}{'best':>7}{'CPU ms':>8}{'goal':>6}")
for label, _ in rows:
    goal = goals.get(label)
    verdict = "" if goal is None else f"{goal:>4.0f} {'met' if statistics.median(walls[label]) <= goal else 'missed'}"
    print(f"{label:<44}{statistics.median(walls[label]):>8.1f}{min(walls[label]):>7.1f}"
          f"{statistics.median(cpus[label]):>8.1f}  {verdict}")
print()
for label, argv in rows:
    if label in goals:
        cycles, relocations = loader(argv)
        print(f"{label}: dynamic loader {cycles / 1e6:.2f} M cycles at start and for modules loaded later, "
              f"{relocations} symbol relocations")
PY
