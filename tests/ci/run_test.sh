#!/usr/bin/env bash
# CI's script stops at its first failing step: it runs in a scratch tree whose
# every command (the package step, cmake, ctest, simhost, the reproducibility
# check) is a stub that logs its call and fails at the call the test names.
# For every step, the script
# fails and no step after it runs; with no failing step, it passes having run
# them all. One core, so that the steps that run lines side by side run them
# in turn and stop at the failing one too.
set -euo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tree/.ci" "$scratch/tree/tools" "$scratch/bin"
cp "$script" "$scratch/tree/.ci/run"
cat >"$scratch/stub" <<'STUB'
#!/usr/bin/env bash
echo "$(basename "$0") $*" >>"$CALLS"
calls=$(wc -l <"$CALLS")
(( calls != FAIL_AT ))
STUB
chmod +x "$scratch/stub"
ln -s "$scratch/stub" "$scratch/tree/tools/need-packages"
ln -s "$scratch/stub" "$scratch/tree/tools/reproducible-check"
ln -s "$scratch/stub" "$scratch/bin/cmake"
ln -s "$scratch/stub" "$scratch/bin/ctest"
mkdir -p "$scratch/tree/tests/storm"
ln -s "$scratch/stub" "$scratch/tree/tests/storm/coverage_check.sh"
for build in default linux-i686 sanitize sanitize-i686 clang bench windows-i686; do
  mkdir -p "$scratch/tree/build/$build/tools/simhost"
  ln -s "$scratch/stub" "$scratch/tree/build/$build/tools/simhost/simhost"
done

# Runs the script, failing at call $1 (0: never); prints "status calls".
run() {
  : >"$scratch/calls"
  local status=0
  CALLS="$scratch/calls" FAIL_AT=$1 GLIDING_CI_CORES=1 GLIDING_CI_LINK="$scratch/link" PATH="$scratch/bin:$PATH" \
    bash "$scratch/tree/.ci/run" \
    >"$scratch/out" 2>&1 || status=$?
  echo "$status $(wc -l <"$scratch/calls")"
}

read -r status steps < <(run 0)
if (( status != 0 || steps < 2 )); then
  echo "with every step passing, the script exits $status after $steps steps:" >&2
  cat "$scratch/out" "$scratch/calls" >&2
  exit 1
fi
cp "$scratch/calls" "$scratch/all-calls"
failed=0
for (( at = 1; at <= steps; ++at )); do
  read -r status calls < <(run "$at")
  if (( status == 0 || calls != at )); then
    echo "step $at of $steps ($(sed -n "${at}p" "$scratch/all-calls")) failing: exit $status after $calls steps" >&2
    failed=1
  fi
done
(( failed == 0 )) && echo "each of the $steps steps fails the script when it fails"
