# Search ranking against a bare substring scan over 300 000 generated channels
# (orvia_corpus comes from m3u.cmake). See BENCHMARKS.md for the command.
add_executable(bench_search bench_search.cpp)
target_link_libraries(bench_search PRIVATE App orvia_corpus benchmark::benchmark)
