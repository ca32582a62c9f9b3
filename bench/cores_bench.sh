#!/usr/bin/env bash
# One big book on every core: `pagewisp-cli BOOK -o TEXT -j N` for N from 1 to the number of cores,
# against what users compare it with on the same machine in the same run: the same text through
# `bgzip -d -@N` (independent deflate streams of 64 KiB, as a book's blocks are) and a plain `cp`,
# every program writing into one folder (WORK), from the page cache. Prints Markdown; DATA gets one
# line "N pagewisp-s bgzip-s cp-s [baseline-s]" per N for bench/cores.gp.
#   bench/cores_bench.sh CLI BOOK WORK RUNS DATA [BASELINE_CLI]
# BASELINE_CLI, when given, is an older pagewisp-cli timed beside CLI at -j 1 and at all cores.
set -euo pipefail
cli=$1 book=$2 work=$3 runs=$4 data=$5 baseline=${6:-}
cores=$(nproc)
mkdir -p "$work"
text="$work/cores-$(basename "$book" .ebk2).txt"
packed="$text.gz"
out="$work/cores-out.txt"

# The anchors' input, made once per book: the book's own text (-j 1), and that text as BGZF.
if [ ! -s "$text" ] || [ "$text" -ot "$book" ]; then "$cli" "$book" -o "$text" -q -j 1; fi
if [ ! -s "$packed" ] || [ "$packed" -ot "$text" ]; then bgzip -@ "$cores" -c "$text" >"$packed"; fi
cat "$book" "$text" "$packed" >/dev/null  # into the page cache

now() { date +%s.%N; }
# Median wall seconds of RUNS runs of the command; the output is removed before each run (not timed).
median() {
  local times=() t
  for _ in $(seq "$runs"); do
    rm -f "$out"
    t=$(now); "$@"; times+=("$(awk -v a="$t" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
to_out() { "$@" >"$out"; }
peak_kib() { rm -f "$out"; /usr/bin/time -f %M -o "$work/cores-peak" "$@" >/dev/null; cat "$work/cores-peak"; }

text_mib=$(( $(stat -c %s "$text") / 1048576 ))
echo "$(basename "$book"): $(du -m "$book" | cut -f1) MiB packed, $text_mib MiB of UTF-16LE text; $cores cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)); load $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs."
echo
cp_s=$(median cp "$text" "$out")
echo "| N | \`pagewisp-cli BOOK -o TEXT -j N\` s | \`bgzip -d -@N\` s | \`cp\` s | pagewisp / bgzip | same text |"
echo "|---|---|---|---|---|---|"
: >"$data"
for n in $(seq "$cores"); do
  pw=$(median "$cli" "$book" -o "$out" -q -j "$n")
  same=yes; cmp -s "$out" "$text" || same=NO
  bg=$(median to_out bgzip -d -@ "$n" -c "$packed")
  base=""
  if [ -n "$baseline" ] && { [ "$n" -eq 1 ] || [ "$n" -eq "$cores" ]; }; then base=$(median "$baseline" "$book" -o "$out" -q -j "$n"); fi
  echo "$n $pw $bg $cp_s $base" >>"$data"
  echo "| $n | $pw | $bg | $cp_s | $(awk -v a="$pw" -v b="$bg" 'BEGIN { printf "%.2fx", a / b }') | $same |"
done
echo
echo "Transcoded at -j $cores (the helpers transcode each block, the writer only writes), median of $runs runs:"
echo
echo "| encoding | \`pagewisp-cli -j $cores\` s |$([ -n "$baseline" ] && echo " baseline -j $cores s |")"
echo "|---|---|$([ -n "$baseline" ] && echo "---|")"
for encoding in utf8 gb18030; do
  row="| $encoding | $(median "$cli" "$book" -o "$out" -q -j "$cores" --encoding "$encoding") |"
  if [ -n "$baseline" ]; then row="$row $(median "$baseline" "$book" -o "$out" -q -j "$cores" --encoding "$encoding") |"; fi
  echo "$row"
done
echo
echo "Peak resident set (\`/usr/bin/time -f %M\`, KiB):"
echo
# -j 64 is the most -j takes, and the widest window of blocks in flight.
echo "| program | -j 1 | -j 2 | -j $cores | -j 64 |"
echo "|---|---|---|---|---|"
echo "| pagewisp-cli | $(peak_kib "$cli" "$book" -o "$out" -q -j 1) | $(peak_kib "$cli" "$book" -o "$out" -q -j 2) | $(peak_kib "$cli" "$book" -o "$out" -q -j "$cores") | $(peak_kib "$cli" "$book" -o "$out" -q -j 64) |"
echo "| pagewisp-cli --encoding gb18030 | $(peak_kib "$cli" "$book" -o "$out" -q -j 1 --encoding gb18030) | $(peak_kib "$cli" "$book" -o "$out" -q -j 2 --encoding gb18030) | $(peak_kib "$cli" "$book" -o "$out" -q -j "$cores" --encoding gb18030) | $(peak_kib "$cli" "$book" -o "$out" -q -j 64 --encoding gb18030) |"
echo "| bgzip -d -@N | $(peak_kib bgzip -d -@ 1 -c "$packed") | $(peak_kib bgzip -d -@ 2 -c "$packed") | $(peak_kib bgzip -d -@ "$cores" -c "$packed") | $(peak_kib bgzip -d -@ 64 -c "$packed") |"
if [ -n "$baseline" ]; then
  echo
  echo "The baseline pagewisp-cli ($baseline), same runs: -j 1 $(awk '$1 == 1 { print $5 }' "$data") s, -j $cores $(awk -v c="$cores" '$1 == c { print $5 }' "$data") s."
fi
rm -f "$out" "$work/cores-peak"
