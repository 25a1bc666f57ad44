#!/usr/bin/env bash
# Grows tests/storm/corpus, the storm inputs the coverage check replays: a
# greedy search in the coverage build. It starts from what the check already
# replays (the road of a default flight on seeds 1-4, the kept inputs), then
# draws candidates by mutating those (bytes overwritten, inserted, deleted,
# appended, two inputs spliced), flies each through `together` and keeps it
# when the plug-ins' regions, lines or branches reached so far grow. A kept
# input is named s<seed>-<checksum>: the seed sets the day, the weather and
# the side of the tow aircraft's circuit.
# Run from the source folder after `cmake --build --preset coverage`:
#   tests/storm/grow_corpus.sh [minutes, default 20] [build folder, default build/coverage]
set -euo pipefail
cd "$(dirname "$0")/../.."
minutes=${1:-20}
build=${2:-build/coverage}
simhost=$build/tools/simhost/simhost
corpus=tests/storm/corpus
frames=${STORM_FRAMES:-200000}
plugins=(nimbra thermara towlane vexilo)
objects=()
for p in "${plugins[@]}"; do objects+=(-object "$build/plugins/$p.so"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus" "$work/parents"

# Flies one input ($1 a file, or "road"), seed $2, into the profile $3.
fly() {
  local input=(--storm-input "$1")
  [ "$1" = road ] && input=(--road)
  rm -rf "$work/raw"
  LLVM_PROFILE_FILE="$work/raw/%4m.profraw" "$simhost" validate --quiet --test together --frames "$frames" \
    --seed "$2" "${input[@]}" "${plugins[@]}" >"$work/fly.txt" || {
    echo "a candidate fails the validator: kept as $corpus/failing-$(cksum <"$1" | cut -d' ' -f1)"
    cat "$work/fly.txt"
    [ "$1" != road ] && cp "$1" "$corpus/failing-$(cksum <"$1" | cut -d' ' -f1)"
  }
  llvm-profdata-14 merge -sparse "$work/raw"/*.profraw -o "$3"
}
# What is still missed, from a profile: regions, lines, branches.
missed() {
  llvm-cov-14 report -instr-profile "$1" "${objects[@]:1}" 2>/dev/null | awk '/^TOTAL/ { print $3, $9, $12 }'
}
fewer() { # $1 missed now, $2 missed before: 0 when any count fell
  local -a a=($1) b=($2)
  [ "${a[0]}" -lt "${b[0]}" ] || [ "${a[1]}" -lt "${b[1]}" ] || [ "${a[2]}" -lt "${b[2]}" ]
}

parent=0
for seed in 1 2 3 4; do
  fly road "$seed" "$work/one.profdata"
  if [ -f "$work/all.profdata" ]; then
    llvm-profdata-14 merge -sparse "$work/all.profdata" "$work/one.profdata" -o "$work/next.profdata"
    mv "$work/next.profdata" "$work/all.profdata"
  else
    mv "$work/one.profdata" "$work/all.profdata"
  fi
done
# The road's own bytes are the first parent.
LLVM_PROFILE_FILE=/dev/null "$simhost" validate --write-road "$work/parents/0" "${plugins[@]}"
parent=1
for input in "$corpus"/s*-*; do
  [ -f "$input" ] || continue
  seed=${input##*/s}
  seed=${seed%%-*}
  fly "$input" "$seed" "$work/one.profdata"
  llvm-profdata-14 merge -sparse "$work/all.profdata" "$work/one.profdata" -o "$work/next.profdata"
  mv "$work/next.profdata" "$work/all.profdata"
  cp "$input" "$work/parents/$((parent++))"
done
before=$(missed "$work/all.profdata")
echo "missed at the start (regions lines branches): $before"

random_bytes() { head -c "$1" /dev/urandom; }
# A small byte: event kinds, pilot modes and indices are small numbers.
small_bytes() { for ((i = 0; i < $1; i++)); do printf "\\$(printf '%03o' $((RANDOM % 16)))"; done; }
mutate() { # $1 parent, $2 another parent, to stdout
  local size pos n
  size=$(stat -c %s "$1")
  pos=$((size > 0 ? RANDOM % (size + 1) : 0))
  n=$((1 + RANDOM % 24))
  case $((RANDOM % 6)) in
    0) head -c "$pos" "$1"; random_bytes "$n"; tail -c +$((pos + n + 1)) "$1" ;;  # overwrite
    1) head -c "$pos" "$1"; small_bytes "$n"; tail -c +$((pos + n + 1)) "$1" ;;
    2) head -c "$pos" "$1"; random_bytes "$n"; tail -c +$((pos + 1)) "$1" ;;  # insert
    3) head -c "$pos" "$1"; tail -c +$((pos + n + 1)) "$1" ;;                 # delete
    4) cat "$1"; random_bytes $((n * 8)) ;;                                  # append
    *) head -c "$pos" "$1"; tail -c +$((RANDOM % ($(stat -c %s "$2") + 1) + 1)) "$2" ;;  # splice
  esac
}

end=$((SECONDS + 60 * minutes))
tried=0
kept=0
while [ "$SECONDS" -lt "$end" ]; do
  a=$work/parents/$((RANDOM % parent))
  b=$work/parents/$((RANDOM % parent))
  mutate "$a" "$b" >"$work/candidate"
  for ((k = RANDOM % 3; k > 0; k--)); do mutate "$work/candidate" "$b" >"$work/c2" && mv "$work/c2" "$work/candidate"; done
  head -c 4096 "$work/candidate" >"$work/c2" && mv "$work/c2" "$work/candidate"
  seed=$((1 + RANDOM % 4))
  fly "$work/candidate" "$seed" "$work/one.profdata"
  llvm-profdata-14 merge -sparse "$work/all.profdata" "$work/one.profdata" -o "$work/next.profdata"
  now=$(missed "$work/next.profdata")
  tried=$((tried + 1))
  if fewer "$now" "$before"; then
    name=s$seed-$(cksum <"$work/candidate" | cut -d' ' -f1)
    cp "$work/candidate" "$corpus/$name"
    cp "$work/candidate" "$work/parents/$((parent++))"
    mv "$work/next.profdata" "$work/all.profdata"
    kept=$((kept + 1))
    echo "kept $name ($(stat -c %s "$work/candidate") bytes): missed $before -> $now"
    before=$now
  fi
done
echo "$tried candidates flown, $kept kept; missed now (regions lines branches): $before"
