# The UI thread while 500 distinct logos load into a scrolling list of
# 100 000 rows under xvfb-run; prints the stalls and the cache's peak.
add_executable(bench_logo_scroll bench_logo_scroll.cpp)
target_link_libraries(bench_logo_scroll PRIVATE App orvia_bench_fixtures)
target_compile_definitions(bench_logo_scroll PRIVATE
    ORVIA_BENCH_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/logo_scroll/LogoScroll.qml")
