# The VOD browser screen over 300 000 movies in a 1920 × 1080 window under
# xvfb-run: from both loads done to the first grid frame, and a new sort order
# on "__all" to its frame. See BENCHMARKS.md for the command; not a test.
add_executable(bench_vod_browser bench_vod_browser.cpp vod_bench_answers.h vod_bench_answers.cpp)
target_link_libraries(bench_vod_browser PRIVATE App orvia_xtream_corpus orvia_bench_fixtures)
target_compile_definitions(bench_vod_browser PRIVATE
    ORVIA_BENCH_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/vod_browser/VodBrowserBench.qml")
