#!/usr/bin/env bash
# Whole-process cost of a label series: `quillet --export OUT.pdf --series LABELS.csv` for
# 10, 100 and 1000 labels, with the wall time, the labels made per second and the peak
# resident size of each run (the median of ROUNDS runs), so that one can see the memory
# stay flat as the series grows. The processor time (user, all threads) is shown beside
# the wall time: on a machine that others share it says more than the wall time alone.
#
#   bench/series.sh [QUILLET] [ROUNDS]
#
# QUILLET defaults to build/default/src/quillet, ROUNDS to 3. Two sets of photos:
#  - "camera": eight 8-megapixel JPEGs made once with ImageMagick's plasma fractal (or,
#    without it, by bench/make_photo) into $QUILLET_SERIES_DIR (default
#    /tmp/quillet-series) and kept there for later runs;
#  - "corpus": the shared test photos (../shared/corpus/files), usable and unusable mixed,
#    when that folder is there.
# A series of N labels names the set's photos in turn until it has N rows. Nothing large is
# ever committed. Set QUILLET_SERIES_COUNTS to measure other lengths.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
quillet=${1:-$here/build/default/src/quillet}
rounds=${2:-3}
dir=${QUILLET_SERIES_DIR:-/tmp/quillet-series}
counts=${QUILLET_SERIES_COUNTS:-10 100 1000}
corpus="$here/../shared/corpus/files"
make_photo=${QUILLET_MAKE_PHOTO:-$(dirname "$(dirname "$quillet")")/bench/make_photo}

if [[ ! -x $quillet ]]; then
    echo "series.sh: no program at $quillet (build it first)" >&2
    exit 2
fi
mkdir -p "$dir"

magick=""
for candidate in magick /usr/bin/convert convert; do
    # Only ImageMagick itself: a stand-in of the same name does not draw.
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
        magick=$(command -v "$candidate")
        break
    fi
done

sets=()
if [[ -n $magick ]]; then
    for i in 1 2 3 4 5 6 7 8; do
        photo="$dir/camera-$i.jpg"
        if [[ ! -s $photo ]]; then
            echo "making $photo" >&2
            "$magick" -seed "$i" -size 3456x2304 plasma:fractal -quality 92 "$photo"
        fi
    done
    ls "$dir"/camera-*.jpg > "$dir/camera.list"
    sets+=(camera)
elif [[ -x $make_photo ]]; then
    # Without ImageMagick, the comparison's own maker of photos.
    for i in 1 2 3 4 5 6 7 8; do
        photo="$dir/camera-$i.jpg"
        if [[ ! -s $photo ]]; then
            echo "making $photo" >&2
            "$make_photo" jpeg-420 3456 2304 "$photo.part" && mv "$photo.part" "$photo"
        fi
    done
    ls "$dir"/camera-*.jpg > "$dir/camera.list"
    sets+=(camera)
else
    echo "series.sh: neither ImageMagick nor $make_photo, no camera-size photos" >&2
fi
if [[ -d $corpus ]]; then
    find "$corpus" -type f | sort > "$dir/corpus.list"
    sets+=(corpus)
fi
if [[ ${#sets[@]} -eq 0 ]]; then
    echo "series.sh: neither ImageMagick nor the corpus: no photos to label" >&2
    exit 2
fi

# A table of `count` rows naming the photos of `list` in turn, each with a title.
write_table() {
    local list=$1 count=$2 table=$3
    mapfile -t photos < "$list"
    {
        echo "photo,title"
        for ((row = 0; row < count; ++row)); do
            local photo=${photos[row % ${#photos[@]}]}
            printf '"%s",Label %d\n' "${photo//\"/\"\"}" "$((row + 1))"
        done
    } > "$table"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

threads=$(nproc)
printf 'quillet --export OUT.pdf --series LABELS.csv, median of %d runs, %d cores\n' "$rounds" "$threads"
printf '%-7s %6s %6s %9s %11s %9s %14s %10s %9s\n' set labels pages seconds "labels/s" "CPU s" "labels/CPU s" "peak MiB" "PDF MiB"
for set in "${sets[@]}"; do
    for count in $counts; do
        table="$dir/$set-$count.csv"
        write_table "$dir/$set.list" "$count" "$table"
        times=() users=() peaks=()
        pages=0 size=0
        for ((round = 0; round < rounds; ++round)); do
            out="$dir/out-$set-$count.pdf"
            rm -f "$out"
            # The exit status is 1 when the set holds photos that cannot be used.
            /usr/bin/time -f '%e %U %M' -o "$dir/time.txt" \
                "$quillet" --export "$out" --series "$table" --settings "$dir/none.ini" \
                > "$dir/report.jsonl" 2> "$dir/errors.txt" || true
            # time's last line: a failing run is preceded by a line saying so.
            read -r seconds user peak < <(tail -n 1 "$dir/time.txt")
            times+=("$seconds")
            users+=("$user")
            peaks+=("$peak")
            pages=$(wc -l < "$dir/report.jsonl")
            size=$(stat -c %s "$out" 2>/dev/null || echo 0)
        done
        seconds=$(printf '%s\n' "${times[@]}" | median)
        user=$(printf '%s\n' "${users[@]}" | median)
        peak=$(printf '%s\n' "${peaks[@]}" | median)
        awk -v set="$set" -v n="$count" -v p="$pages" -v s="$seconds" -v u="$user" -v k="$peak" -v b="$size" 'BEGIN {
            printf "%-7s %6d %6d %9.2f %11.1f %9.2f %14.1f %10.1f %9.1f\n", set, n, p, s, (s > 0 ? n / s : 0), u,
                   (u > 0 ? n / u : 0), k / 1024, b / 1048576 }'
    done
done
