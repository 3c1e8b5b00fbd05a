#!/usr/bin/env bash
# Checks that the sources' include graph keeps to the layering, arrows down only:
#   app > docks, export > view > panels, scene > analysis > playback > platform > res
# A file may include headers of its own folder and of folders below it; platform/ includes
# nothing of the program outside platform/; view/, panels/, scene/ and playback/ never include
# app/. Includes by a relative path out of the folder ("../x/...") count as the folder named.
# Reads #include "..." lines only: system, Qt and X11 headers are not the program's.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A rank=([app]=8 [docks]=7 [export]=7 [view]=6 [panels]=5 [scene]=5 [analysis]=4 [playback]=3
  [platform]=2 [res]=1)
folders=(app docks export view panels scene analysis playback platform res)
# Folders of sources outside the layering: the tests, tools, benchmarks and fuzz targets.
outside=(tests tools bench fuzz data scripts)

problems=0
edges=""
report() {
  echo "check-includes: $1" >&2
  problems=$((problems + 1))
}

# A new folder of sources must find its place in the layering above.
for dir in */; do
  dir=${dir%/}
  [[ "$dir" == build* ]] && continue
  [ -n "${rank[$dir]:-}" ] && continue
  [[ " ${outside[*]} " == *" $dir "* ]] && continue
  if [ -n "$(find "$dir" -name '*.cpp' -o -name '*.h' | head -n 1)" ]; then
    report "$dir/ holds sources but has no place in the layering (tests/check-includes.sh)"
  fi
done

for from in "${folders[@]}"; do
  [ -d "$from" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    # Resolve a relative path against the including file's folder.
    if [[ "$target" == ../* || "$target" == ./* ]]; then
      target=$(realpath -m --relative-to=. "$(dirname "$file")/$target")
    fi
    to=${target%%/*}
    [ "$to" = "$target" ] && to=$from  # a header of the same folder
    [ -n "${rank[$to]:-}" ] || continue  # not one of the program's folders
    [ "$to" = "$from" ] && continue
    edges+="$from $to"$'\n'
    if [ "$from" = platform ]; then
      report "$file:$line: platform/ includes $target, outside platform/"
    elif [ "$to" = app ]; then
      report "$file:$line: $from/ includes $target of app/"
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
      report "$file:$line: $from/ includes $target of $to/, which is not below it"
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$from" \
             --include='*.h' --include='*.cpp' || true)
done

# The folder graph must have no circle (it cannot while every edge points down, but say so
# plainly if one slips in).
if [ -n "$edges" ] && ! sort -u <<<"$edges" | sed '/^$/d' | tsort >/dev/null 2>&1; then
  report "the folders include each other in a circle: $(sort -u <<<"$edges" | sed "/^$/d" | tr '\n' ';')"
fi

if [ "$problems" -ne 0 ]; then
  echo "check-includes: $problems include(s) against the layering" >&2
  exit 1
fi
echo "check-includes: the include graph keeps to the layering ($(sort -u <<<"$edges" | sed '/^$/d' | wc -l) folder edges)"
