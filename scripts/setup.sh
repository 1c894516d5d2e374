#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages only.
# Idempotent: apt-get runs only when a package is missing.
#   scripts/setup.sh          build and run packages
#   scripts/setup.sh test     also the test packages (second-opinion readers, reference libraries)
set -euo pipefail
source "$(dirname "$0")/lib/args.sh"
usage="Usage: bash scripts/setup.sh [test]
Installs the Debian packages building and running need that are missing
(apt-get, as root or through sudo); says so when none is.
  test  also the test packages (second-opinion readers, reference libraries)"
wants_help "$@"
(($# == 0)) || [[ $# == 1 && $1 == test ]] || refuse "it takes only test"

base=(
  build-essential cmake pkg-config git
  rapidjson-dev libssl-dev libcurl4-openssl-dev libplist-dev
  libzip-dev libicu-dev libcairo2-dev fonts-dejavu-core fonts-dejavu-extra
  zip unzip openssl python3 python3-ezdxf
)
testing=(
  libgtest-dev libgmock-dev libbenchmark-dev libcgal-dev libgmp-dev libmpfr-dev
  python3-docx python3-openpyxl locales-all clang llvm-14 libclang-rt-14-dev libc++-dev libc++abi-dev libgeos-dev
  libreoffice-calc-nogui libreoffice-writer-nogui clang-format
)

want=("${base[@]}")
what="the build and run packages"
if [[ "${1:-}" == "test" ]]; then
  want+=("${testing[@]}")
  what="the build, run and test packages"
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: everything is installed ($what)"
fi
