# The bench build, sourced by the bench scripts with $root (the repository) set: the bench preset
# (Release, the benchmark programs on) configured and built in build/bench, and the paths of the
# programs in it: $korvex, $tarnic, $ranlo, the module's folder $bench_python and the folder of
# the benchmark programs $bench_programs.
bench_build=$root/build/bench
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
korvex=$bench_build/apps/korvex
tarnic=$bench_build/apps/tarnic
ranlo=$bench_build/apps/ranlo
bench_python=$bench_build/python
bench_programs=$bench_build/bench
