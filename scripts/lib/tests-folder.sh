# Sourced by scripts/test.sh: the temporary folder the tests run with.
#
# Some tests become user 65534, who must enter and write that folder: one
# made inside a TMPDIR closed to others (as libpam-tmpdir gives every login)
# will not do.

tests_other_user=65534

# tests_folder BASE...: makes a folder open to all (1777, as /tmp is) in the
# first BASE where user 65534 can enter and write it, and prints its path;
# when no BASE will do, says so on stderr and fails. The user's own access
# decides, through every folder above (modes, groups, ACLs). Only root can
# become that user; anyone else takes the first BASE.
tests_folder() {
  local base folder named=$1
  for base in "${@:2}"; do named+=" or $base"; done
  for base in "$@"; do
    folder=$(mktemp -d "$base/kxv-tests-XXXXXX" 2>/dev/null) || continue
    chmod 1777 "$folder"
    if [[ $(id -u) -ne 0 ]] ||
      setpriv --reuid="$tests_other_user" --regid="$tests_other_user" --clear-groups -- \
        test -w "$folder" -a -x "$folder"; then
      printf '%s\n' "$folder"
      return 0
    fi
    rmdir "$folder"
  done
  printf 'test: user %s, whom some tests become, cannot enter a folder made in %s; set TMPDIR to a folder every user may enter (as /tmp is) and run again\n' \
    "$tests_other_user" "$named" >&2
  return 1
}
