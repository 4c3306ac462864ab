#!/usr/bin/env bash
# Compares the --info JSON of every corpus photo between two builds of the program.
# Usage: tools/compare-info.sh OLD_QUILLET NEW_QUILLET [CORPUS_FOLDER]
# Exits 0 when every photo gives byte-identical output (and the same exit status), 1 otherwise.
set -euo pipefail
old="$1"; new="$2"
corpus="${3:-$(dirname "$0")/../../shared/corpus/files}"
profile="$(mktemp -d)/none.ini"   # a profile that does not exist: both builds use the defaults
differ=0; count=0
while IFS= read -r -d '' photo; do
  count=$((count + 1))
  a="$("$old" --info "$photo" --settings "$profile" 2>&1; echo "exit $?")"
  b="$("$new" --info "$photo" --settings "$profile" 2>&1; echo "exit $?")"
  if [ "$a" != "$b" ]; then
    differ=$((differ + 1))
    echo "differs: $photo" >&2
    diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") >&2 || true
  fi
done < <(find "$corpus" -type f -print0 | sort -z)
echo "$count photos compared, $differ differ"
[ "$differ" -eq 0 ]
