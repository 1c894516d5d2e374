#!/usr/bin/env bash
# One fuzz test. First each input made at build time (deep and large ones,
# too slow to mutate for long) runs once as it is; then the target fuzzes from
# the seed folders for the options' number of runs. A fresh folder keeps what
# the run finds new and any crashing input, so the seeds in the source tree
# stay as they are. scripts/fuzz.sh keeps the folder (KXV_FUZZ_KEEP), fuzzes
# from the made inputs as well and adds options of its own (KXV_FUZZ_OPTIONS).
# Usage: run-fuzz-test.sh TARGET WORK MADE OPTION... SEED_FOLDER...
set -euo pipefail
target=$1
work=$2
made=$3
shift 3
[[ -n ${KXV_FUZZ_KEEP:-} ]] || rm -rf "$work"
mkdir -p "$work"
options=()
once=()
folders=()
for a in "$@"; do
  if [[ $a == -* ]]; then
    options+=("$a")
    # Given files, a target runs each as often as -runs says.
    [[ $a == -runs=* || $a == -seed=* ]] || once+=("$a")
  elif [[ -d $a ]]; then
    folders+=("$a")
  fi
done
if [[ -d $made ]]; then
  inputs=()
  while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$made" -type f -print0 | sort -z)
  if ((${#inputs[@]})); then
    "$target" -artifact_prefix="$work/" "${once[@]}" "${inputs[@]}"
  fi
  [[ -z ${KXV_FUZZ_KEEP:-} ]] || folders+=("$made")
fi
read -r -a extra <<<"${KXV_FUZZ_OPTIONS:-}"
exec "$target" "$work" -artifact_prefix="$work/" "${options[@]}" "${folders[@]}" "${extra[@]}"
