# Sourced by the scripts for their command lines, once each has set `usage`
# (its text; the first line begins "Usage:"). A script answers --help before
# it builds or writes anything, and an argument it does not take ends it the
# same way, with the usage on stderr and the exit status 2.

# wants_help ARG...: prints the usage and exits 0 when an argument is --help or -h.
wants_help() {
  local arg
  for arg in "$@"; do
    if [[ $arg == --help || $arg == -h ]]; then
      printf '%s\n' "$usage"
      exit 0
    fi
  done
}

# refuse PROBLEM: the problem and the usage on stderr, then the exit status 2.
refuse() {
  printf '%s: %s\n%s\n' "$(basename "$0" .sh)" "$1" "$usage" >&2
  exit 2
}

# The ctest options the test scripts pass on: those that choose, repeat or
# show the tests. Anything else ctest would ignore or misread.
ctest_options_usage="  -R REGEX, -E REGEX   only the tests whose names match REGEX, or all but those
  -L REGEX, -LE REGEX  only the tests with a label matching REGEX (slow, fuzz), or all but those
  --repeat MODE:N      ctest's repeat, for example until-fail:20
  --timeout SECONDS    a time limit for each test
  -V, -VV, --stop-on-failure, --schedule-random, -N (list the tests, run none)"

# check_ctest_args ARG...: refuses an argument that is not one of those options.
check_ctest_args() {
  while (($#)); do
    case $1 in
      -R | -E | -L | -LE | --tests-regex | --exclude-regex | --label-regex | --label-exclude | --repeat | --timeout)
        (($# >= 2)) || refuse "$1 needs a value"
        shift 2
        ;;
      -V | -VV | --verbose | --extra-verbose | --stop-on-failure | --schedule-random | -N | --show-only)
        shift
        ;;
      *) refuse "\"$1\" is not one of the ctest options this script passes on" ;;
    esac
  done
}
