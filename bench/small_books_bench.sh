#!/usr/bin/env bash
# Many small books on every core: 20,000 books of 1 KiB of text in 50 folders, `pagewisp-cli -r LIB
# -j N` with each text beside its book, against a parallel `cp` of the same files into 50 folders
# (`xargs -P N`, one cp per folder), and the same books into one `-o` folder, for N = 1, a quarter of
# the cores and all of them; from the page cache. Prints Markdown with the goals met or missed.
#   bench/small_books_bench.sh CLI MAKER WORK RUNS BASELINE_CLI|- [TEXT_FILE]
# MAKER is pagewisp-small-library; BASELINE_CLI, when given, an older pagewisp-cli timed beside CLI.
set -euo pipefail
cli=$1 maker=$2 work=$3 runs=$4 baseline=$5 text=${6:-}
[ "$baseline" = "-" ] && baseline=""
cores=$(nproc)
books=20000 folders=50
lib="$work/small-${books}x1KiB"
out="$work/small-out"
copies="$work/small-cp"
"$maker" "$lib" "$books" "$folders" 1024 ${text:+"$text"}
find "$lib" -name '*.ebk2' -print0 | xargs -0 cat >/dev/null  # into the page cache

now() { date +%s.%N; }
clear_texts() { find "$lib" -name '*.txt' -delete; rm -rf "$out"; }
clear_copies() { rm -rf "$copies"; mkdir -p "$copies"; (cd "$lib" && for d in d*; do mkdir "$copies/$d"; done); }
# Wall seconds of one run of the command; what the last run wrote is removed first (untimed).
timed() {
  local prepare=$1 t
  shift
  "$prepare"
  t=$(now); "$@" >/dev/null; awk -v a="$t" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
copy_all() { (cd "$lib" && ls -d d* | xargs -P "$1" -I{} sh -c "cp {}/*.ebk2 '$copies'/{}/"); }
beside() { "$1" -q -r "$lib" -j "$2"; }
into_one() { "$1" -q -r "$lib" -o "$out" -j "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
# "met" when a <= b * factor, with 3 % for the noise of a loaded machine.
goal() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { print (a <= b * f * 1.03) ? "met" : "MISSED" }'; }

quarter=$(( (cores + 3) / 4 ))
ns="1 $quarter $cores"
echo "$books books of 1 KiB of text in $folders folders; $cores cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)); load $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs; seconds."
echo
declare -A cp_s pw_s base_s one_s base_one_s
# The runs of every command take turns (cp, beside, into one folder, and the baseline's two), so a load
# that rises or falls during the stage weighs on all of them alike.
for n in $ns; do
  cp_t=() pw_t=() one_t=() base_t=() base_one_t=()
  for _ in $(seq "$runs"); do
    cp_t+=("$(timed clear_copies copy_all "$n")")
    pw_t+=("$(timed clear_texts beside "$cli" "$n")")
    one_t+=("$(timed clear_texts into_one "$cli" "$n")")
    if [ -n "$baseline" ]; then
      base_t+=("$(timed clear_texts beside "$baseline" "$n")")
      base_one_t+=("$(timed clear_texts into_one "$baseline" "$n")")
    fi
  done
  cp_s[$n]=$(median "${cp_t[@]}")
  pw_s[$n]=$(median "${pw_t[@]}")
  one_s[$n]=$(median "${one_t[@]}")
  if [ -n "$baseline" ]; then
    base_s[$n]=$(median "${base_t[@]}")
    base_one_s[$n]=$(median "${base_one_t[@]}")
  fi
done
clear_texts
rm -rf "$copies"

if [ -n "$baseline" ]; then
  echo "| N | \`cp\`, \`xargs -P N\` | \`-r LIB -j N\` (beside) | beside / cp | baseline beside | \`-r LIB -o OUT -j N\` | baseline -o |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| N | \`cp\`, \`xargs -P N\` | \`-r LIB -j N\` (beside) | beside / cp | \`-r LIB -o OUT -j N\` |"
  echo "|---|---|---|---|---|"
fi
for n in $ns; do
  if [ -n "$baseline" ]; then
    echo "| $n | ${cp_s[$n]} | ${pw_s[$n]} | $(ratio "${pw_s[$n]}" "${cp_s[$n]}") | ${base_s[$n]} | ${one_s[$n]} | ${base_one_s[$n]} |"
  else
    echo "| $n | ${cp_s[$n]} | ${pw_s[$n]} | $(ratio "${pw_s[$n]}" "${cp_s[$n]}") | ${one_s[$n]} |"
  fi
done
echo
echo "Goals:"
echo "- beside, -j $cores at most 2 x the parallel cp: $(goal "${pw_s[$cores]}" "${cp_s[$cores]}" 2)"
echo "- -j $cores never slower than -j $quarter: beside $(goal "${pw_s[$cores]}" "${pw_s[$quarter]}" 1), into one folder $(goal "${one_s[$cores]}" "${one_s[$quarter]}" 1)"
if [ -n "$baseline" ]; then
  echo "- -j 1 not slower than the baseline: beside $(goal "${pw_s[1]}" "${base_s[1]}" 1), into one folder $(goal "${one_s[1]}" "${base_one_s[1]}" 1)"
fi
