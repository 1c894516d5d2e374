#!/usr/bin/env bash
# Fails, naming the file and line, when an include crosses the lines the
# code is built along: a tool's engine (trv/, pvx/ outside ui/; lmn/ but its
# page's files) sees no dialog, drawing or shell header; core/ sees only the
# platform; shell/ no tool, a tool no other tool; no add-on file sees the
# stand-in application (app/, dg/DGHost.h); host/ sees no add-on code.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/layout-check.sh
Fails, naming file and line, when an include crosses a line between the
folders; takes no arguments."
wants_help "$@"
(($# == 0)) || refuse "it takes no arguments"
status=0
# check RULE FOLDER... -- PATTERN: every include under FOLDER matching PATTERN
# breaks RULE. Folders may carry a ! prefix to be left out.
check() {
  local rule=$1; shift
  local -a folders=() skip=()
  while [[ $1 != -- ]]; do
    if [[ $1 == !* ]]; then skip+=(":!${1#!}"); else folders+=("$1"); fi
    shift
  done
  local pattern=$2 file line text
  while IFS=: read -r file line text; do
    [[ -n "$file" ]] || continue
    printf 'layout: %s:%s includes %s: %s\n' "$file" "$line" "$(sed -E 's/^[^<"]*//' <<<"$text")" "$rule" >&2
    status=1
  done < <(git grep --untracked -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" -- "${folders[@]}" "${skip[@]}")
}
check "the engine includes no dialog, drawing or shell header (they belong in ui/)" \
  trv pvx '!trv/ui' '!pvx/ui' -- 'trv/ui/|pvx/ui/|dg/|gfx/|shell/'
# Lumeno's page is a few files beside its engine rather than a ui/ folder:
# every other file of lmn/ is engine.
lmn_page='lmn/(LmnModule|LmnPage|LmnArt|CutPlaneControl|LayerActions|ViewStatePopups)\.'
check "Lumeno's engine includes no dialog, drawing, shell or page header (they belong to its page's files)" \
  lmn '!lmn/LmnModule.*' '!lmn/LmnPage.*' '!lmn/LmnArt.*' '!lmn/CutPlaneControl.*' '!lmn/LayerActions.*' \
  '!lmn/ViewStatePopups.*' -- "dg/|gfx/|shell/|$lmn_page"
check "the add-on never includes the stand-in application" \
  src core shell trv pvx lmn skribo -- 'app/|dg/DGHost\.h'
check "core/ includes no shell or tool header" core -- 'shell/|trv/|pvx/|lmn/|skribo/|src/'
check "shell/ includes no tool header" shell -- 'trv/|pvx/|lmn/|skribo/|src/'
check "Terrivo includes no other tool" trv -- 'pvx/|lmn/|skribo/'
check "Pavox includes no other tool" pvx -- 'trv/|lmn/|skribo/'
check "Lumeno includes no other tool" lmn -- 'trv/|pvx/|skribo/'
check "Skribo includes no other tool" skribo -- 'trv/|pvx/|lmn/'
check "host/ includes no add-on code" host -- 'src/|core/|shell/|trv/|pvx/|lmn/|skribo/'
exit $status
