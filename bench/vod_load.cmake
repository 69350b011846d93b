# The VOD state's movie and series loads (300 000 movies, 60 000 series) over
# loopback: time to both libraries and the UI thread's worst stall. See
# BENCHMARKS.md for the command.
add_executable(bench_vod_load bench_vod_load.cpp vod_bench_answers.h vod_bench_answers.cpp)
target_link_libraries(bench_vod_load PRIVATE App orvia_xtream_corpus orvia_bench_fixtures)
