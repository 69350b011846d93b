# The VOD grid's sort orders over a generated 300 000-movie library. See BENCHMARKS.md for the command.
add_executable(bench_vod_sort bench_vod_sort.cpp)
target_link_libraries(bench_vod_sort PRIVATE App orvia_xtream_corpus benchmark::benchmark simdjson::simdjson)
