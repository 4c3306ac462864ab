#!/usr/bin/env bash
# Whole-process comparison of `quillet --info` with the thumbnailers installed here
# (vipsthumbnail, ImageMagick) and, for JPEG, with the decoder's own floor (`djpeg -scale
# 1/8`, the library decoding at the size the thumbnail needs and nothing else): the same
# photos, runs alternating between the programs, medians of the wall times, their ratios
# to vipsthumbnail and to djpeg beside the goals set for them, and peak resident sizes.
# The start-up rows time a tiny JPEG's --info and --export x.png against their goals.
#
# Peak memory is measured by /usr/bin/time around one run of each program: the child of a
# small parent, so that what it reports is the program's own (a child forked from a larger
# parent, such as this script's Python, starts with the parent's size as its peak).
#
#   bench/compare.sh [QUILLET] [ROUNDS]
#
# QUILLET defaults to build/default/src/quillet, ROUNDS to 9. The photos are made on the
# first run by bench/make_photo (built with the benchmarks, beside the program's build;
# $QUILLET_MAKE_PHOTO names another) into $QUILLET_COMPARE_DIR (default
# /tmp/quillet-compare/made) and kept there for later runs; nothing large is ever
# committed. Every kind is made at every size, a few seconds each even at 100 MP. Set
# QUILLET_COMPARE_SIZES to a subset of "6 24 45 100" and QUILLET_COMPARE_KINDS to a subset
# of the kinds below to measure fewer. ImageMagick is measured when installed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
quillet=${1:-$here/build/default/src/quillet}
rounds=${2:-9}
dir=${QUILLET_COMPARE_DIR:-/tmp/quillet-compare/made}
sizes=${QUILLET_COMPARE_SIZES:-6 24 45 100}
kinds=${QUILLET_COMPARE_KINDS:-jpeg-444 jpeg-420 jpeg-progressive jpeg-cmyk tiff-16bit-lzw psd-raw psd-rle}
make_photo=${QUILLET_MAKE_PHOTO:-$(dirname "$(dirname "$quillet")")/bench/make_photo}

magick=""
for candidate in magick /usr/bin/convert convert; do
    # Only ImageMagick itself: a stand-in of the same name does not thumbnail.
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
        magick=$(command -v "$candidate")
        break
    fi
done
for program in "$quillet" "$make_photo"; do
    if [[ ! -x $program ]]; then
        echo "compare.sh: no program at $program (build it first)" >&2
        exit 2
    fi
done
vips=$(command -v vipsthumbnail || true)
djpeg=$(command -v djpeg || true)
if [[ ! -x /usr/bin/time ]]; then
    echo "compare.sh: /usr/bin/time is needed for the peak memory (apt-get install time)" >&2
    exit 2
fi
mkdir -p "$dir"

declare -A geometry=([tiny]="16 16" [6]="3000 2000" [24]="6000 4000" [45]="8256 5504" [100]="12288 8192")

# Each input once; a photo already made is kept.
make() {
    local kind=$1 size=$2 out=$3
    if [[ ! -s $dir/$out ]]; then
        echo "making $out" >&2
        # shellcheck disable=SC2086 # the geometry is two words
        "$make_photo" "$kind" ${geometry[$size]} "$dir/$out.part" && mv "$dir/$out.part" "$dir/$out"
    fi
}

inputs=()
for mp in $sizes; do
    for kind in $kinds; do
        case $kind in
        jpeg-*) extension=jpg ;;
        tiff-*) extension=tif ;;
        psd-*) extension=psd ;;
        *) echo "compare.sh: unknown kind $kind" >&2; exit 2 ;;
        esac
        make "$kind" "$mp" "$kind-$mp.$extension"
        inputs+=("$kind-$mp.$extension")
    done
done
# The smallest photo gives the program's start-up floor.
make jpeg-420 tiny tiny.jpg

out=$dir/out
mkdir -p "$out"
python3 - "$dir" "$out" "$rounds" "$quillet" "$vips" "$magick" "$djpeg" "${inputs[@]}" <<'PY'
import os, statistics, subprocess, sys, time

folder, out, rounds, quillet, vips, magick, djpeg = sys.argv[1:8]
rounds = int(rounds)
inputs = sys.argv[8:]
settings = os.path.join(out, "no-such-profile.ini")

# The goals, as the largest ratios of quillet's time to vipsthumbnail's and to djpeg's.
goals = {
    "jpeg-444-24.jpg": (0.35, 0.6),
    "jpeg-420-24.jpg": (0.3, 0.6),
    "jpeg-444-45.jpg": (0.35, 0.5),
    "jpeg-444-100.jpg": (0.35, 0.5),
    "jpeg-cmyk-24.jpg": (0.4, 0.6),
}
# Start-up goals in milliseconds, and what memory may take above the start-up floor.
info_goal_ms, export_goal_ms, memory_goal_mib = 10.0, 30.0, 8.0

def commands(name):
    photo = os.path.join(folder, name)
    yield "quillet", [quillet, "--info", photo, "--settings", settings]
    if vips:
        yield "vips", [vips, "-s", "170x114", "-o", os.path.join(out, "vips_%s.jpg"), photo]
    if magick:
        hint = ["-define", "jpeg:size=340x228"] if name.endswith(".jpg") else []
        yield "magick", [magick] + hint + [photo + "[0]", "-thumbnail", "170x114", os.path.join(out, "magick.jpg")]
    if djpeg and name.endswith(".jpg"):
        yield "djpeg", [djpeg, "-scale", "1/8", "-outfile", os.path.join(out, "djpeg.ppm"), photo]

# Wall milliseconds of one run, and the processor's (user and system, every thread): on a
# machine that others share the second says more than the first.
def run(argv):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit("failed: " + " ".join(argv))
    if argv[0] == quillet and argv[1] == "--info" and b'"thumbnailWidth": 0' in output:
        raise SystemExit("no thumbnail: " + " ".join(argv))
    return elapsed * 1000.0, (usage.ru_utime + usage.ru_stime) * 1000.0

def peak_mib(argv):
    report = os.path.join(out, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024.0

def measure(programs, cpu=None):
    times, cpus = {}, {}
    run(programs[0][1])  # warm the page cache
    for r in range(rounds):
        # Alternate the order too, so that no program always runs right after another.
        for label, argv in (programs if r % 2 == 0 else reversed(programs)):
            wall, processor = run(argv)
            times.setdefault(label, []).append(wall)
            cpus.setdefault(label, []).append(processor)
    peaks = {label: peak_mib(argv) for label, argv in programs}
    if cpu is not None:
        cpu.update({k: statistics.median(v) for k, v in cpus.items()})
    return {k: statistics.median(v) for k, v in times.items()}, peaks

def verdict(value, goal):
    return "met" if value <= goal else "missed"

# Start-up: the tiny photo's --info and --export x.png, alternating in one run.
tiny = os.path.join(folder, "tiny.jpg")
startup = [("info", [quillet, "--info", tiny, "--settings", settings]),
           ("export", [quillet, "--export", os.path.join(out, "tiny.png"), tiny, "--settings", settings])]
c = {}
t, m = measure(startup, c)
floor_rss = m["info"]
print(f"{'start-up, tiny JPEG':<26}{'ms':>8}{'goal ms':>9}{'':>8}{'CPU ms':>8}{'MiB':>8}")
print(f"{'quillet --info':<26}{t['info']:>8.1f}{info_goal_ms:>9.0f}{verdict(t['info'], info_goal_ms):>8}"
      f"{c['info']:>8.1f}{m['info']:>8.1f}")
print(f"{'quillet --export x.png':<26}{t['export']:>8.1f}{export_goal_ms:>9.0f}{verdict(t['export'], export_goal_ms):>8}"
      f"{c['export']:>8.1f}{m['export']:>8.1f}   {t['export'] / t['info']:.1f}x --info")
print()
print(f"{'photo':<22}{'quillet ms':>11}{'vips ms':>9}{'magick ms':>10}{'djpeg ms':>9}{'q/vips':>8}{'goal':>6}"
      f"{'q/djpeg':>8}{'goal':>6}{'q/magick':>9}{'q MiB':>7}{'q over floor':>13}{'vips MiB':>9}{'magick MiB':>11}")
for name in inputs:
    t, m = measure(list(commands(name)))
    def cell(d, k, fmt):
        return format(d[k], fmt) if k in d else "-"
    def ratio(k):
        return f"{t['quillet'] / t[k]:.2f}" if k in t else "-"
    def goal(value, k):
        # "!" marks a goal missed.
        if value is None or k not in t:
            return "-"
        return f"{value:.2f}" + ("" if t["quillet"] / t[k] <= value else "!")
    vips_goal, djpeg_goal = goals.get(name, (None, None))
    over = m["quillet"] - floor_rss
    print(f"{name:<22}{cell(t, 'quillet', '.1f'):>11}{cell(t, 'vips', '.1f'):>9}{cell(t, 'magick', '.1f'):>10}"
          f"{cell(t, 'djpeg', '.1f'):>9}{ratio('vips'):>8}{goal(vips_goal, 'vips'):>6}{ratio('djpeg'):>8}"
          f"{goal(djpeg_goal, 'djpeg'):>6}{ratio('magick'):>9}{cell(m, 'quillet', '.1f'):>7}"
          f"{over:>12.1f}{'' if over <= memory_goal_mib else '!':1}{cell(m, 'vips', '.1f'):>9}{cell(m, 'magick', '.1f'):>11}")
    sys.stdout.flush()
print()
print(f"goals: each ratio at most its goal column (! where missed); memory at most {memory_goal_mib:.0f} MiB over the "
      f"start-up floor, --info on the tiny JPEG ({floor_rss:.1f} MiB)")
PY
