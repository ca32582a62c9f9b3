#!/usr/bin/env bash
# The desktop's directory run under Wine against pagewisp-cli.exe -r over the same books, in the same
# prefix and on the same display: the desktop from its 转换 to the final caption, as its window shows
# it (pagewisp_ui_driver timed-convert, which also gives the books per second over the first and last
# quarter of the run from the caption's count), the command line as one whole process.
#   bench/desktop_bench.sh WINDOWS_BUILD WORK_FOLDER BOOKS RUNS
# WINDOWS_BUILD holds ui/Pagewisp.exe, cli/pagewisp-cli.exe and tests/ui/pagewisp_ui_driver.exe; the
# books are copies of examples/sample.ebk2 in one folder, their texts go into one empty folder.
set -euo pipefail
build=$1 work=$2 books=$3 runs=$4
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/wine-env
source "$root/scripts/wine-env"
export LC_ALL=zh_CN.UTF-8
pagewisp_wine_env "$build/wineprefix"
pagewisp_wine_up

folder="$work/desktop-$books"
if [ "$(find "$folder/书库" -name '*.ebk2' 2>/dev/null | wc -l)" != "$books" ]; then
  rm -rf "$folder" && mkdir -p "$folder/书库"
  for ((i = 1; i <= books; i++)); do cp "$root/examples/sample.ebk2" "$folder/书库/第${i}回.ebk2"; done
fi
source_folder=$(pagewisp_windows_path "$folder/书库")
target_folder=$(pagewisp_windows_path "$folder/文本")

drive() { wine "$build/tests/ui/pagewisp_ui_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }

desktop_run() {  # prints: seconds first-quarter-rate last-quarter-rate
  rm -rf "$folder/文本" && mkdir -p "$folder/文本"
  wine "$build/ui/Pagewisp.exe" </dev/null >/dev/null 2>&1 &
  local pid=$! report
  drive wait
  drive directory
  drive fill "$source_folder" "$target_folder"
  report=$(drive timed-convert)
  drive close >/dev/null || true
  wait "$pid" || true
  [ "$(find "$folder/文本" -name '*.txt' | wc -l)" = "$books" ] || { echo "desktop_bench: texts missing" >&2; exit 1; }
  awk '/^seconds/ {s = $2} /^first-quarter/ {f = $2} /^last-quarter/ {l = $2} END { print s, f, l }' <<<"$report"
}

cli_run() {  # prints: seconds
  rm -rf "$folder/文本" && mkdir -p "$folder/文本"
  local t
  t=$(date +%s.%N)
  wine "$build/cli/pagewisp-cli.exe" -q -r "$source_folder" -o "$target_folder" </dev/null
  elapsed "$t"
}

echo "$books books of $(stat -c %s "$root/examples/sample.ebk2") bytes in one folder, into one empty folder;"
echo "$(nproc) cores (the desktop's workers and -j by default); $(wine --version 2>/dev/null); load when it began: $(cut -d' ' -f1-3 /proc/loadavg)."
echo
echo "| run | desktop s (转换 to the final caption) | pagewisp-cli.exe -r s | desktop / cli | desktop books/s, first quarter | last quarter |"
echo "|-----|------|------|------|------|------|"
for ((r = 1; r <= runs; r++)); do
  read -r desktop first last < <(desktop_run)
  cli=$(cli_run)
  ratio=$(awk -v d="$desktop" -v c="$cli" 'BEGIN { printf "%.2f", d / c }')
  echo "| $r | $desktop | $cli | $ratio | $first | $last |"
done
rm -rf "$folder/文本"
