#!/usr/bin/env bash
# CI's steps, by the budgets its script states (minutes on two cores with an
# empty compiler cache), fit the smallest machine CI runs on: 45 minutes in
# all, which leaves half of CI's limit for what grows. The check itself fails
# a script one minute over, and a step that states no budget.
set -euo pipefail
script=$1
limit=45

# check SCRIPT: prints the sum; fails over the limit or on a step without a budget.
check() {
  awk -v limit="$limit" '
    /^step / {
      if ($2 !~ /^[0-9]+(\.[0-9]+)?$/) { print FILENAME ":" FNR ": a step without a budget: " $0; bad = 1; next }
      sum += $2; ++steps
    }
    END {
      if (bad) exit 1
      if (steps == 0) { print "no steps found"; exit 1 }
      printf "%d steps, %.1f minutes on two cores (at most %d)\n", steps, sum, limit
      exit sum > limit
    }' "$1"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The first step a minute over what is left, then a step with its budget gone.
left=$(check "$script" | awk -v limit="$limit" '{ print limit - $3 }') || { check "$script"; exit 1; }
awk -v more="$left" '/^step / && !done { $2 += more + 1; done = 1 } 1' "$script" >"$scratch/over"
awk '/^step / && !done { $2 = ""; done = 1 } 1' "$script" >"$scratch/unbudgeted"
for doctored in over unbudgeted; do
  if check "$scratch/$doctored" >/dev/null; then
    echo "the check passes a script with its budgets $doctored" >&2
    exit 1
  fi
done
check "$script"
