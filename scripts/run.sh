#!/usr/bin/env bash
# Builds the add-on and the stand-in host, then runs the suite's main job in
# the stand-in host with a fresh temporary home folder (removed at the end),
# then the update road (scripts/update-road.sh); with --step only the steps
# named, without the road.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/run.sh [--step NAME_START]
Installs what is missing (scripts/setup.sh), builds build/release, runs the
suite's main job in vantor-host with a fresh home folder, then the update road.
  --step NAME_START  run only the session steps whose names begin with NAME_START
                     (build/release/vantor-host --help lists them), without the
                     update road (bash scripts/update-road.sh build/release runs it)
  KXV_RUN_OUT=DIR    the picture folder (default build/release/run); its parent
                     folder must exist"
wants_help "$@"
step=()
while (($#)); do
  case $1 in
    --step)
      [[ -n ${2:-} ]] || refuse "--step needs the start of a step's name"
      step=(--step "$2")
      shift 2
      ;;
    *) refuse "unknown argument \"$1\"" ;;
  esac
done
bash scripts/setup.sh
source scripts/lib/cmake.sh
cmake "${launcher[@]}" -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKXV_TESTS=OFF -DKXV_STANDIN_JOBS=ON -DKXV_TEST_KEYS=ON >/dev/null
cmake --build build/release -j "$(nproc)"
home=$(mktemp -d "${TMPDIR:-/tmp}/kxv-run-home-XXXXXX")
out=${KXV_RUN_OUT:-build/release/run}
[[ -n "${KXV_RUN_OUT:-}" ]] || mkdir -p "$out"  # a folder named by hand vantor-host makes, one level only
echo "vantor-host: home folder $home, pictures in $out"
if ! HOME="$home" build/release/vantor-host --out "$out" "${step[@]}"; then
  # A home folder the run never wrote (a refused command line) is not kept.
  if rmdir "$home" 2>/dev/null; then
    echo "run: vantor-host failed" >&2
  else
    echo "run: vantor-host failed; its home folder is kept in $home" >&2
  fi
  exit 1
fi
rm -rf "$home"
if ((${#step[@]})); then
  echo "run: the update road is left out with --step (bash scripts/update-road.sh build/release runs it)"
  exit 0
fi
echo "== the update road against a local server"
bash scripts/update-road.sh build/release "$out"
