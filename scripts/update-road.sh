#!/usr/bin/env bash
# Shows the update road in the stand-in: a newer release of the suite (this
# build with 1.3.0.0 in its Info.plist) zipped in the manifest's layout and
# signed with a key pair made for this run, served from 127.0.0.1; then three
# starts of vantor-host: the first downloads and stages it in the background,
# the next installs it when it quits, the last runs it.
# Usage: scripts/update-road.sh BUILD_FOLDER (built with -DKXV_TEST_KEYS=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d /tmp/kxv-update-road-XXXXXX)
home=$work/home
app=$work/app
site=$work/site/download/vantor
version=1.3.0.0
top=KESTRIX-Vantor-$version-macOS
zip=releases/$version/$top.zip
mkdir -p "$home" "$app/Add-Ons" "$site/releases/$version" "$work/pack/$top/Archicad 30"
cp "$build/vantor-host" "$app/"
cp -R "$build/Add-Ons/KESTRIX-Vantor.bundle" "$app/Add-Ons/"

# The release as the maker publishes it.
bundle="$work/pack/$top/Archicad 30/KESTRIX-Vantor.bundle"
cp -R "$build/Add-Ons/KESTRIX-Vantor.bundle" "$bundle"
sed -i "s|<string>1.2.0.0</string>|<string>$version</string>|" "$bundle/Contents/Info.plist"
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
trap 'kill $server 2>/dev/null || true' EXIT
suite="$home/Library/Application Support/KESTRIX/KESTRIX Vantor"
mkdir -p "$suite"
printf '{"downloadServer": "http://127.0.0.1:%s"}' "$port" > "$suite/servers.json"
sleep 0.5

start() {
  echo "-- start $1 of vantor-host"
  # The session's feed step points the setting at a server of its own.
  printf '{"downloadServer": "http://127.0.0.1:%s"}' "$port" > "$suite/servers.json"
  HOME="$home" KXV_TEST_RELEASE_KEYS="r1:$key" "$app/vantor-host" > "$work/run$1.txt" 2>&1 || true
  grep -E '^vantor-host: (loaded|[0-9]+ release key)' "$work/run$1.txt" || true
}
start 1
for _ in $(seq 600); do
  [ -s "$suite/Updates/Archicad 30/download-result.txt" ] || [ -s "$suite/Updates/Archicad 30/download-result.shown.txt" ] && break
  sleep 0.1
done
start 2
start 3
echo "-- the road in the event log"
grep -E '\] (Updates|Download|Updater|Helper): ' "$suite/events.log" | sed 's/^[^[]*//'
echo "-- the server's log"
grep -o '"GET [^"]*" [0-9]*' "$work/server.log" || true
echo "(files of this road in $work)"
