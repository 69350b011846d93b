# The live screen of the whole application on orvia-provider's generated lists
# (10 000 and 100 000 entries) in a 1920 × 1080 window under xvfb-run: the
# first frame after the catalogue, search keystrokes, a page-per-frame scroll
# and memory. It starts the provider and itself as child processes; not a test.
add_executable(bench_live_screen bench_live_screen.cpp)
target_link_libraries(bench_live_screen PRIVATE App orvia_bench_fixtures)
# provider_process.h, the provider as a child process, is shared with the tests.
target_include_directories(bench_live_screen PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_dependencies(bench_live_screen orvia-provider)
target_compile_definitions(bench_live_screen PRIVATE ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>")
