#!/usr/bin/env bash
# Fails, naming the file and line, when an include crosses the lines the
# code is built along: a tool's engine (trv/, pvx/ outside ui/; lmn/ and
# skribo/ but their page's files) sees no dialog, drawing or shell header;
# core/ sees only the platform; shell/ no tool, a tool no other tool; no
# file of the Mac's code (the add-on, host/seams/) sees the stand-in
# application (app/, dg/DGHost.h); host/ sees no add-on code. An include is judged by the file the compiler takes: a
# quoted name that names a file beside the includer ("ui/TrvPage.h" from
# trv/, "../shell/Art.h") is that file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/layout-check.sh
Fails, naming file and line, when an include crosses a line between the
folders; takes no arguments."
wants_help "$@"
(($# == 0)) || refuse "it takes no arguments"
status=0
# Every file of the tree, tracked or new, for telling which quoted names
# name a file beside their includer.
known=$(git ls-files --cached --others --exclude-standard)
# resolve: reads FILE:LINE:TEXT include lines and writes FILE:LINE:NAME:TEXT,
# NAME the included file from the root, host/ being a root of its own
# (host/dg/DG.h is dg/DG.h).
resolve() {
  awk '
    NR == FNR { tree[$0] = 1; next }
    # The path without "." and "name/.."; empty when it climbs above the root.
    function normal(path,   parts, kept, n, i, k, out) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
        kept[++k] = parts[i]
      }
      out = ""
      for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
      return out
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      if (!match(text, /[<"][^>"]*[>"]/)) next
      name = substr(text, RSTART + 1, RLENGTH - 2)
      if (substr(text, RSTART, 1) == "\"") {
        folder = file
        if (!sub(/\/[^\/]*$/, "", folder)) folder = ""
        beside = normal((folder == "" ? "" : folder "/") name)
        if (beside != "" && beside in tree) name = beside
      }
      # Found from a root: ".." may climb out of host/ into the add-on.
      if ((above = normal("host/" name)) != "" && above in tree) name = above
      else if ((plain = normal(name)) != "" && plain in tree) name = plain
      if (name ~ /^host\//) name = substr(name, 6)
      print file ":" line ":" name ":" text
    }' <(printf '%s\n' "$known") -
}
# check RULE FOLDER... -- PATTERN: every include under FOLDER whose file
# (as resolve names it) begins with PATTERN breaks RULE. Folders may carry
# a ! prefix to be left out.
check() {
  local rule=$1; shift
  local -a folders=() skip=()
  while [[ $1 != -- ]]; do
    if [[ $1 == !* ]]; then skip+=(":!${1#!}"); else folders+=("$1"); fi
    shift
  done
  local pattern=$2 file line name text
  while IFS=: read -r file line name text; do
    [[ -n "$file" && $name =~ ^($pattern) ]] || continue
    text=$(sed -E 's/^[^<"]*//' <<<"$text")
    [[ $text == "<$name>"* || $text == "\"$name\""* ]] || text="$text (that is $name)"
    printf 'layout: %s:%s includes %s: %s\n' "$file" "$line" "$text" "$rule" >&2
    status=1
  done < <(git grep --untracked -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- "${folders[@]}" "${skip[@]}" |
    resolve)
}
check "the engine includes no dialog, drawing or shell header (they belong in ui/)" \
  trv pvx '!trv/ui' '!pvx/ui' -- 'trv/ui/|pvx/ui/|dg/|gfx/|shell/'
# Lumeno's page is a few files beside its engine rather than a ui/ folder:
# every other file of lmn/ is engine.
lmn_page='lmn/(LmnModule|LmnPage|LmnArt|CutPlaneControl|LayerActions|ViewStatePopups)\.'
check "Lumeno's engine includes no dialog, drawing, shell or page header (they belong to its page's files)" \
  lmn '!lmn/LmnModule.*' '!lmn/LmnPage.*' '!lmn/LmnArt.*' '!lmn/CutPlaneControl.*' '!lmn/LayerActions.*' \
  '!lmn/ViewStatePopups.*' -- "dg/|gfx/|shell/|$lmn_page"
# Skribo's page is its module and page; its menu search is its engine.
check "Skribo's engine includes no dialog, drawing, shell or page header (they belong to its page's files)" \
  skribo '!skribo/SkriboModule.*' '!skribo/SkriboPage.*' -- 'dg/|gfx/|shell/|skribo/(SkriboModule|SkriboPage)\.'
# The Mac's own code: a Mac build has the add-on and host/seams, and none of
# the stand-in application.
check "the Mac's code never includes the stand-in application" \
  src core shell trv pvx lmn skribo host/seams -- 'app/|dg/DGHost\.h'
check "core/ includes no shell or tool header" core -- 'shell/|trv/|pvx/|lmn/|skribo/|src/'
check "shell/ includes no tool header" shell -- 'trv/|pvx/|lmn/|skribo/|src/'
check "Terrivo includes no other tool" trv -- 'pvx/|lmn/|skribo/'
check "Pavox includes no other tool" pvx -- 'trv/|lmn/|skribo/'
check "Lumeno includes no other tool" lmn -- 'trv/|pvx/|skribo/'
check "Skribo includes no other tool" skribo -- 'trv/|pvx/|lmn/'
check "host/ includes no add-on code" host -- 'src/|core/|shell/|trv/|pvx/|lmn/|skribo/'
exit $status
