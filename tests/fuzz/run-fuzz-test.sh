#!/usr/bin/env bash
# One fuzz test: a fresh folder first, where the run keeps what it finds new
# and any crashing input (so the seeds in the source tree stay as they are),
# then the options and the seed folders that exist. scripts/fuzz.sh keeps the
# folder (KXV_FUZZ_KEEP) and adds options of its own (KXV_FUZZ_OPTIONS).
set -euo pipefail
target=$1
work=$2
shift 2
[[ -n ${KXV_FUZZ_KEEP:-} ]] || rm -rf "$work"
mkdir -p "$work"
args=()
for a in "$@"; do
  if [[ $a == -* || -d $a ]]; then args+=("$a"); fi
done
read -r -a extra <<<"${KXV_FUZZ_OPTIONS:-}"
exec "$target" "$work" -artifact_prefix="$work/" "${args[@]}" "${extra[@]}"
