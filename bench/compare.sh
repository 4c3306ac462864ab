#!/usr/bin/env bash
# Whole-process comparison of `quillet --info` with the thumbnailers installed here
# (vipsthumbnail, ImageMagick): the same photos, runs alternating between the programs,
# medians of the wall times, their ratios to vipsthumbnail, and peak resident sizes.
#
#   bench/compare.sh [QUILLET] [ROUNDS]
#
# QUILLET defaults to build/default/src/quillet, ROUNDS to 9. The photos are made on
# the first run with ImageMagick's plasma fractal into $QUILLET_COMPARE_DIR (default
# /tmp/quillet-compare) and kept there for later runs; nothing large is ever committed.
# Set QUILLET_COMPARE_SIZES to a subset of "6 24 45 100" to make and measure fewer. Making
# the 45 and 100 MP photos is slow where ImageMagick's policy caps its memory (Debian's
# does): the fractal is then drawn through a pixel cache on disk, minutes for 45 MP and
# more than a quarter of an hour for 100 MP; they are made once and kept.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
quillet=${1:-$here/build/default/src/quillet}
rounds=${2:-9}
dir=${QUILLET_COMPARE_DIR:-/tmp/quillet-compare}
sizes=${QUILLET_COMPARE_SIZES:-6 24 45 100}

magick=""
for candidate in magick /usr/bin/convert convert; do
    if command -v "$candidate" >/dev/null 2>&1; then
        magick=$(command -v "$candidate")
        break
    fi
done
if [[ -z $magick ]]; then
    echo "compare.sh: ImageMagick is needed to make the photos" >&2
    exit 2
fi
if [[ ! -x $quillet ]]; then
    echo "compare.sh: no program at $quillet (build it first)" >&2
    exit 2
fi
vips=$(command -v vipsthumbnail || true)
mkdir -p "$dir"

declare -A geometry=([6]=3000x2000 [24]=6000x4000 [45]=8256x5504 [100]=12288x8192)

# Each input once; a photo already made is kept.
make() {
    local out=$1
    shift
    if [[ ! -s $dir/$out ]]; then
        echo "making $out" >&2
        "$magick" "$@" "$dir/$out.part.${out##*.}" && mv "$dir/$out.part.${out##*.}" "$dir/$out"
    fi
}

inputs=()
for mp in $sizes; do
    g=${geometry[$mp]}
    make "plasma-$mp.ppm" -size "$g" plasma:
    base=$dir/plasma-$mp.ppm
    make "jpeg-$mp-420.jpg" "$base" -quality 92 -sampling-factor 2x2
    inputs+=("jpeg-$mp-420.jpg")
    if [[ $mp == 24 ]]; then
        make "jpeg-24-444.jpg" "$base" -quality 92 -sampling-factor 1x1
        make "jpeg-24-progressive.jpg" "$base" -quality 92 -sampling-factor 2x2 -interlace JPEG
        make "jpeg-24-cmyk.jpg" "$base" -colorspace CMYK -quality 92
        make "tiff-24-16bit-lzw.tif" "$base" -depth 16 -compress LZW
        make "psd-24-raw.psd" "$base" -depth 8 -compress None
        make "psd-24-rle.psd" "$base" -depth 8 -compress RLE
        inputs+=("jpeg-24-444.jpg" "jpeg-24-progressive.jpg" "jpeg-24-cmyk.jpg" "tiff-24-16bit-lzw.tif" "psd-24-raw.psd"
            "psd-24-rle.psd")
    fi
done
# The smallest photo gives the program's start-up floor.
make "tiny.jpg" -size 16x16 plasma: -quality 92

out=$dir/out
mkdir -p "$out"
python3 - "$dir" "$out" "$rounds" "$quillet" "$vips" "$magick" "${inputs[@]}" <<'PY'
import os, statistics, subprocess, sys, time

folder, out, rounds, quillet, vips, magick = sys.argv[1:7]
rounds = int(rounds)
inputs = sys.argv[7:]
settings = os.path.join(out, "no-such-profile.ini")

def commands(name):
    photo = os.path.join(folder, name)
    yield "quillet", [quillet, "--info", photo, "--settings", settings]
    if vips:
        yield "vips", [vips, "-s", "170x114", "-o", os.path.join(out, "vips_%s.jpg"), photo]
    if magick:
        hint = ["-define", "jpeg:size=340x228"] if name.endswith(".jpg") else []
        yield "magick", [magick] + hint + [photo + "[0]", "-thumbnail", "170x114", os.path.join(out, "magick.jpg")]

def run(argv):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit("failed: " + " ".join(argv))
    if argv[0] == quillet and b'"thumbnailWidth": 0' in output:
        raise SystemExit("no thumbnail: " + " ".join(argv))
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0

def measure(name):
    times, peaks = {}, {}
    programs = list(commands(name))
    run(programs[0][1])  # warm the page cache
    for r in range(rounds):
        # Alternate the order too, so that no program always runs right after another.
        for label, argv in (programs if r % 2 == 0 else reversed(programs)):
            ms, mib = run(argv)
            times.setdefault(label, []).append(ms)
            peaks[label] = max(peaks.get(label, 0.0), mib)
    return {k: statistics.median(v) for k, v in times.items()}, peaks

floor_ms, floor_rss = measure("tiny.jpg")
print(f"start-up floor of quillet: {floor_ms['quillet']:.1f} ms, {floor_rss['quillet']:.1f} MiB peak")
print()
header = f"{'photo':<26}{'quillet ms':>11}{'vips ms':>9}{'magick ms':>10}{'q/vips':>8}{'q/magick':>9}{'q MiB':>8}{'q over floor':>13}{'vips MiB':>9}{'magick MiB':>11}"
print(header)
for name in inputs:
    t, m = measure(name)
    def cell(d, k, fmt):
        return format(d[k], fmt) if k in d else "-"
    qv = f"{t['quillet'] / t['vips']:.2f}x" if "vips" in t else "-"
    qm = f"{t['quillet'] / t['magick']:.2f}x" if "magick" in t else "-"
    print(f"{name:<26}{cell(t, 'quillet', '.1f'):>11}{cell(t, 'vips', '.1f'):>9}{cell(t, 'magick', '.1f'):>10}{qv:>8}{qm:>9}"
          f"{cell(m, 'quillet', '.1f'):>8}{m['quillet'] - floor_rss['quillet']:>13.1f}{cell(m, 'vips', '.1f'):>9}{cell(m, 'magick', '.1f'):>11}")
    sys.stdout.flush()
PY
