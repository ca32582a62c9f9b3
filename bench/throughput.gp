# Throughput against book size, from the data files that pagewisp-bench writes with --plot-data.
# gnuplot -e "data='...'; zlibdata='...'; windowsdata='...'; out='...'; level=6" bench/throughput.gp
# windowsdata (the Windows build under Wine) may be '' or left out.
set terminal pngcairo size 900,600 font ",11" noenhanced
set output out
set title sprintf("Pagewisp converter against its limits (level %d books; MB of text per second)", level)
set logscale x 2
set xlabel "book size (MiB of UTF-16LE text)"
set ylabel "MB/s (log scale)"
set logscale y 10
set yrange [50:10000]
set key below
set grid
at_level(col) = (column(2) == level ? column(col) : NaN)
if (!exists("windowsdata")) windowsdata = ""
native = "data     using 1:(at_level(3)) with linespoints lw 2 pt 7 title 'converter (libdeflate first)', \
          zlibdata using 1:(at_level(3)) with linespoints lw 2 pt 5 title 'converter (zlib alone)', \
          zlibdata using 1:(at_level(4)) with linespoints dt 2 pt 4 title 'bare uncompress (zlib)', \
          data     using 1:(at_level(5)) with linespoints dt 2 pt 6 title 'bare libdeflate', \
          data     using 1:(at_level(6)) with linespoints dt 3 pt 8 lc rgb '#b03030' title 'I/O ceiling (file traffic alone)'"
windows = "windowsdata using 1:(at_level(3)) with linespoints lw 2 pt 9 lc rgb '#2a7f2a' title 'Windows build under Wine: converter', \
           windowsdata using 1:(at_level(4)) with linespoints dt 2 pt 8 lc rgb '#2a7f2a' title 'Windows build: bare uncompress', \
           windowsdata using 1:(at_level(5)) with linespoints dt 3 pt 6 lc rgb '#2a7f2a' title 'Windows build: bare libdeflate'"
if (strlen(windowsdata) > 0) {
  eval "plot " . native . ", " . windows
} else {
  eval "plot " . native
}
