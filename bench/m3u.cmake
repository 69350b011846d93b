# Provider-list generator (a small library shared by the benchmarks and the
# orvia-gen-corpus tool) and the M3U parser benchmark.
add_library(orvia_corpus STATIC corpus_generator.h corpus_generator.cpp)
target_include_directories(orvia_corpus PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(orvia-gen-corpus gen_corpus.cpp)
target_link_libraries(orvia-gen-corpus PRIVATE orvia_corpus)

add_executable(bench_m3u bench_m3u.cpp)
target_link_libraries(bench_m3u PRIVATE App orvia_corpus benchmark::benchmark)

# The UI-thread stall while a 300 000-entry M3U list loads from loopback.
add_executable(bench_m3u_load bench_m3u_load.cpp)
target_link_libraries(bench_m3u_load PRIVATE App orvia_corpus orvia_bench_fixtures benchmark::benchmark)
