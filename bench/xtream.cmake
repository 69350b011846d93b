# Xtream answers generator (orvia-gen-corpus --xtream and the benchmarks) and
# the Xtream reading and loading benchmarks. See BENCHMARKS.md for the commands.
add_library(orvia_xtream_corpus STATIC xtream_corpus.h xtream_corpus.cpp)
target_include_directories(orvia_xtream_corpus PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvia_xtream_corpus PUBLIC orvia_corpus)
target_link_libraries(orvia-gen-corpus PRIVATE orvia_xtream_corpus)

# The loopback server, stall meter and drivers the loading benchmarks share.
add_library(orvia_bench_fixtures STATIC loopback_fixtures.h loopback_fixtures.cpp)
target_include_directories(orvia_bench_fixtures PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvia_bench_fixtures PUBLIC App)

add_executable(bench_xtream bench_xtream.cpp)
target_link_libraries(bench_xtream PRIVATE App orvia_xtream_corpus orvia_bench_fixtures benchmark::benchmark simdjson::simdjson)
