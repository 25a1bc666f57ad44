#!/usr/bin/env bash
# The validator's coverage check: per plug-in source file, the lines the
# storm reaches (all four plug-ins together, replaying the road of a default
# flight and every kept input of tests/storm/corpus, which
# tests/storm/grow_corpus.sh grows) against the lines one
# default flight reaches. Fails when the storm reaches fewer in any file.
# Run from the source folder after `cmake --build --preset coverage`:
#   tests/storm/coverage_check.sh [build folder, default build/coverage]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/coverage}
simhost=$build/tools/simhost/simhost
plugins=(nimbra thermara towlane vexilo)
frames=${STORM_FRAMES:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# %m: one profile a library, merged across its loads and processes.
LLVM_PROFILE_FILE="$work/flight/%4m.profraw" "$simhost" run --output "$work/out" >/dev/null
# Four flights at a time; a flight the validator fails fails the check.
replay() {
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
  local out=$work/storm-$((++flights)).txt
  { LLVM_PROFILE_FILE="$work/storm/%4m.profraw" "$simhost" validate --quiet --test together --frames "$frames" "$@" \
    "${plugins[@]}" >"$out" || { echo "the storm fails: $*" && cat "$out" && touch "$work/failed"; }; } &
}
flights=0
# The road on a few days: the day sets the weather, and the wind the side of
# the tow aircraft's circuit.
for seed in 1 2 3 4; do replay --road --seed "$seed"; done
# A kept input's name says its seed: s<seed>-<checksum>.
for input in tests/storm/corpus/s*-*; do
  [ -f "$input" ] || continue
  seed=${input##*/s}
  replay --storm-input "$input" --seed "${seed%%-*}"
done
wait
[ ! -e "$work/failed" ] || exit 1

objects=()
for p in "${plugins[@]}"; do objects+=(-object "$build/plugins/$p.so"); done
for side in flight storm; do
  llvm-profdata-14 merge -sparse "$work/$side"/*.profraw -o "$work/$side.profdata"
  llvm-cov-14 export -format=lcov -instr-profile "$work/$side.profdata" "${objects[@]:1}" \
    | awk -v all="$work/$side.all" '
        # Each plug-in file by its folder and name: with a compiler cache the
        # object may have been compiled in another clone, through a link, or
        # from a path relative to its build folder.
        /^SF:/ {
          file = substr($0, 4)
          while (sub(/[^\/.][^\/]*\/\.\.\//, "", file)) {}
          if (match(file, /(^|\/)(nimbra|thermara|towlane|vexilo|frame)\/[^\/]+$/))
            file = substr(file, RSTART + (substr(file, RSTART, 1) == "/"))
        }
        /^DA:/ { split(substr($0, 4), f, ","); print file, f[1] >all; if (f[2] > 0) print file, f[1] }' \
    | { grep -E '^(nimbra|thermara|towlane|vexilo|frame)/' || true; } | sort -u >"$work/$side.lines"
  [ -s "$work/$side.lines" ] || { echo "the $side's profile names no line of the plug-ins" >&2; exit 1; }
done
sort -u "$work/storm.all" >"$work/all.lines"

printf '%-36s %7s %7s %7s\n' "file" "lines" "flight" "storm"
status=0
for file in $(cut -d' ' -f1 "$work/flight.lines" "$work/storm.lines" | sort -u); do
  f=$(grep -c "^$file " "$work/flight.lines" || true)
  s=$(grep -c "^$file " "$work/storm.lines" || true)
  mark=""
  if [ "$s" -lt "$f" ]; then mark="  FEWER"; status=1; fi
  printf '%-36s %7d %7d %7d%s\n' "$file" "$(grep -c "^$file " "$work/all.lines" || true)" "$f" "$s" "$mark"
done
echo "lines the storm reaches and the flight does not: $(comm -13 "$work/flight.lines" "$work/storm.lines" | wc -l)"
for side in flight storm; do
  llvm-cov-14 report -instr-profile "$work/$side.profdata" "${objects[@]:1}" 2>/dev/null \
    | awk -v side="$side" '/^TOTAL/ { printf "%-6s regions %d of %d, branches %d of %d\n", side, $2 - $3, $2, $11 - $12, $11 }'
done
missed=$(comm -23 "$work/flight.lines" "$work/storm.lines" | wc -l)
echo "lines the flight reaches and the storm does not: $missed"
comm -23 "$work/flight.lines" "$work/storm.lines" | head -40
exit $status
