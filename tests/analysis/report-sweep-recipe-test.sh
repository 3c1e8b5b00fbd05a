#!/usr/bin/env bash
# The README's sweep of reports, run as it stands: GNU parallel over the runs on this host, the
# rows joined into one table, and the worst runs found with standard tools.
#   report-sweep-recipe-test.sh TACTILO README SAMPLE
set -euo pipefail
program=$1 readme=$2 sample=$3
command -v parallel >/dev/null || { echo "GNU parallel is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/tactilo"
export PATH="$work/bin:$PATH"
cd "$work"

# The indented block under "<!-- recipe: NAME -->", unindented.
recipe() {
  awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { inside = 1; started = 0; next }
    inside && /^    / { started = 1; print substr($0, 5); next }
    inside && started && /^$/ { print ""; next }
    inside && started { exit }
  ' "$readme"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# Three runs: the sample's first records as they are, and two with the object moved into a
# fingertip at one record.
for run in plain shallow deep; do mkdir -p "runs/$run"; head -n 300 "$sample" >"runs/$run/gl.dat"; done
move() {  # file record depth: value 2 (the object's y) down by depth moves it up to the tip
  LC_ALL=C awk -v k="$2" -v d="$3" 'NR == k { $3 = $3 - d } { print }' "$1" >"$1.new" &&
    mv "$1.new" "$1"
}
move runs/shallow/gl.dat 100 0.001
move runs/deep/gl.dat 200 0.003

recipe report-sweep >sweep.sh
[ -s sweep.sh ] || fail "no report-sweep recipe in $readme"
echo "---- sweep"; cat sweep.sh
bash -e sweep.sh
[ -s sweep.csv ] || fail "the recipe made no sweep.csv"
[ "$(wc -l <sweep.csv)" -eq 4 ] || fail "sweep.csv holds $(wc -l <sweep.csv) lines, not a header and 3 rows"
head -n 1 sweep.csv | grep -q '^name,path,records,' || fail "sweep.csv has no header first"
[ "$(grep -c '^name,' sweep.csv)" -eq 1 ] || fail "the header is there more than once"

recipe report-worst >worst.sh
[ -s worst.sh ] || fail "no report-worst recipe in $readme"
echo "---- worst"; cat worst.sh
bash -e worst.sh >worst.txt
cat worst.txt
# The deepest first: the run moved 0.003 in, then the one moved 0.001; both reach in once.
[ "$(sed -n 1p worst.txt | cut -d, -f2)" = deep ] || fail "the deepest run is not listed first"
[ "$(sed -n 2p worst.txt | cut -d, -f2)" = shallow ] || fail "the shallow run is not second"
awk -F, 'NR > 1 && $1 == "plain" && ($14 > 0 || $20 > 0) { bad = 1 } END { exit bad }' sweep.csv ||
  fail "the unmoved run reaches in"
grep -Eq '^deep (1 0|0 1)$' worst.txt || fail "the deep run is not listed with one span"
grep -Eq '^shallow (1 0|0 1)$' worst.txt || fail "the shallow run is not listed with one span"
echo "ok"
