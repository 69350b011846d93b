# Decoding posters at 360 pixels wide against at their own size. See BENCHMARKS.md.
add_executable(bench_poster_decode bench_poster_decode.cpp)
target_link_libraries(bench_poster_decode PRIVATE App benchmark::benchmark)
