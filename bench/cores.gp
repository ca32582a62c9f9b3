# Wall time of one big book against -j, beside bgzip -d -@N and cp of the same text, from the data
# file bench/cores_bench.sh writes.
# gnuplot -e "data='...'; out='...'; name='...'" bench/cores.gp
set terminal pngcairo size 900,600 font ",11" noenhanced
set output out
set title sprintf("One book on every core: %s", name)
set xlabel "-j N (pagewisp-cli), -@N (bgzip)"
set ylabel "seconds (wall)"
set yrange [0:*]
set xtics 1
set key top right
set grid
plot data using 1:2 with linespoints lw 2 pt 7 title 'pagewisp-cli BOOK -o TEXT -j N', \
     data using 1:3 with linespoints lw 2 pt 5 title 'bgzip -d -@N (same text, BGZF)', \
     data using 1:4 with lines dt 2 lw 2 lc rgb '#b03030' title 'cp of the text'
