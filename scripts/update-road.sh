#!/usr/bin/env bash
# Shows the update road in the stand-in: the newer release that the build
# makes beside the suite (the same code linked with the compiled version
# 1.3.0.0, in BUILD_FOLDER/Release-1.3.0.0) zipped in the manifest's layout and
# signed with a key pair made for this run, served from 127.0.0.1; then starts
# of vantor-host that show the Home page: the first downloads and stages
# 1.3.0.0 in the background, and its quit or the next one's installs it; then
# a start runs 1.3.0.0 and goes back from the Home page, and the last runs
# 1.2.0.0 again.
# The road's files are removed at the end, or kept when the road fails.
set -euo pipefail
source "$(dirname "$0")/lib/args.sh"
usage="Usage: bash scripts/update-road.sh BUILD_FOLDER [PICTURE_FOLDER]
Serves the release 1.3.0.0 that BUILD_FOLDER holds (a build configured with
-DKXV_TEST_KEYS=ON, as scripts/run.sh's build/release) from 127.0.0.1 and
starts vantor-host four times: download, install at quit, run 1.3.0.0 and go
back to 1.2.0.0. The Home page's pictures go to PICTURE_FOLDER/update-road-N/
for start N (none without PICTURE_FOLDER)."
wants_help "$@"
(($# >= 1 && $# <= 2)) || refuse "it takes a build folder and, if wanted, a picture folder"
for arg in "$@"; do
  [[ $arg != -* ]] || refuse "unknown option \"$arg\""
done
[[ -d $1 ]] || { echo "update-road: the build folder $1 does not exist" >&2; exit 1; }
[[ -z ${2:-} || -d $2 ]] || { echo "update-road: the picture folder $2 does not exist" >&2; exit 1; }
build=$(cd "$1" && pwd)
pictures=${2:-}
old=1.2.0.0
version=1.3.0.0
release="$build/Release-$version/KESTRIX-Vantor.bundle"
[ -x "$release/Contents/MacOS/KESTRIX-Vantor" ] || {
  echo "update-road: no release $version in $build (configure with -DKXV_TEST_KEYS=ON)" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/kxv-update-road-XXXXXX")
server=
finish() {
  local status=$?
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "update-road: the road's files are kept in $work" >&2
  fi
}
trap finish EXIT
home=$work/home
app=$work/app
site=$work/site/download/vantor
top=KESTRIX-Vantor-$version-macOS
zip=releases/$version/$top.zip
mkdir -p "$home" "$app/Add-Ons" "$site/releases/$version" "$work/pack/$top/Archicad 30"
cp "$build/vantor-host" "$app/"
cp -R "$build/Add-Ons/KESTRIX-Vantor.bundle" "$app/Add-Ons/"

# The release as the maker publishes it.
bundle="$work/pack/$top/Archicad 30/KESTRIX-Vantor.bundle"
cp -R "$release" "$bundle"
(cd "$work/pack" && zip -qry "$site/$zip" "$top")
sha() { sha256sum "$1" | cut -d' ' -f1; }
exe="$bundle/Contents/MacOS/KESTRIX-Vantor"
printf '{"schema": 1, "latest": "%s", "withdrawn": [], "sequence": 1, "platforms": {"macOS": {"zip": "%s", "size": %s, "sha256": "%s", "archicad": {"30": {"path": "%s", "binarySha256": "%s", "binarySize": %s}}}}}' \
  "$version" "$zip" "$(stat -c %s "$site/$zip")" "$(sha "$site/$zip")" "$top/Archicad 30/KESTRIX-Vantor.bundle" \
  "$(sha "$exe")" "$(stat -c %s "$exe")" > "$site/manifest.json"
openssl ecparam -name prime256v1 -genkey -noout -out "$work/key.pem"
openssl ec -in "$work/key.pem" -pubout -outform DER -out "$work/public.der" 2>/dev/null
openssl dgst -sha256 -sign "$work/key.pem" -out "$work/signature.der" "$site/manifest.json"
printf '{"keyId": "r1", "manifest": "%s", "signature": "%s"}' "$(base64 -w0 "$site/manifest.json")" \
  "$(base64 -w0 "$work/signature.der")" > "$site/update.json"
key=$(tail -c 65 "$work/public.der" | base64 -w0)
rm -f "$work/key.pem"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$port" > "$work/server.log" 2>&1 &
server=$!
suite="$home/Library/Application Support/KESTRIX/KESTRIX Vantor"
mkdir -p "$suite"
printf '{"downloadServer": "http://127.0.0.1:%s"}' "$port" > "$suite/servers.json"
# The first start must find the server answering: on a busy machine Python
# takes seconds to start it.
for _ in $(seq 300); do
  python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$port" 2>/dev/null && break
  sleep 0.1
done

if [ -n "$pictures" ]; then rm -rf "$pictures"/update-road-[0-9]*; fi
failed=()
runs=0
# start STEP VERSION: one more start of vantor-host, running only STEP; it must run VERSION.
start() {
  runs=$((runs + 1))
  echo "-- start $runs of vantor-host"
  local out=()
  if [ -n "$pictures" ]; then out=(--out "$pictures/update-road-$runs"); fi
  local status=0
  HOME="$home" KXV_TEST_RELEASE_KEYS="r1:$key" "$app/vantor-host" "${out[@]}" --step "$1" \
    > "$work/run$runs.txt" 2>&1 || status=$?
  grep -E '^vantor-host: (loaded|Home|the Home|picture)' "$work/run$runs.txt" || true
  [ "$status" -eq 0 ] || failed+=("start $runs ended with $status")
  grep -q "^vantor-host: loaded KESTRIX Vantor $2 " "$work/run$runs.txt" || failed+=("start $runs did not run $2")
}
start "update road: the Home page" "$old"
for _ in $(seq 600); do
  [ -s "$suite/Updates/Archicad 30/download-result.txt" ] || [ -s "$suite/Updates/Archicad 30/download-result.shown.txt" ] && break
  sleep 0.1
done
# The first quit that finds the copy staged and checked installs it: when the
# download took longer than the first start, the next start's quit.
grep -q "installed $version by rename at quit" "$suite/events.log" || start "update road: the Home page" "$old"
start "update road" "$version"
start "update road: the Home page" "$old"
echo "-- the road in the event log"
grep -E '\] (Updates|Download|Updater|Helper|Palette: Home): ' "$suite/events.log" | sed 's/^[^[]*//'
echo "-- the server's log"
grep -o '"GET [^"]*" [0-9]*' "$work/server.log" || true
grep -q "\] Updates: .*: up to date (latest $version)" "$suite/events.log" || failed+=("the check under $version did not say up to date")
downloads=$(grep -c "\] Download: $version from " "$suite/events.log" || true)
[ "$downloads" -eq 1 ] || failed+=("$version was downloaded $downloads times")
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'update-road: the road failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
