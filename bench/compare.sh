#!/usr/bin/env bash
# Whole-process comparison of `quillet --info` with the thumbnailers installed here
# (vipsthumbnail, ImageMagick): the same photos, runs alternating between the programs,
# medians of the wall times, their ratios to vipsthumbnail, and peak resident sizes.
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
    if command -v "$candidate" >/dev/null 2>&1; then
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
