# Live playback against the mpv program, side by side on orvia-provider's
# streams. Long and noisy: run by hand through compare_playback.sh, never by
# ctest. See BENCHMARKS.md, "Playback against mpv".
add_executable(bench_playback bench_playback.cpp mpv_cli_player.h mpv_cli_player.cpp process_usage.h
    process_usage.cpp)
target_link_libraries(bench_playback PRIVATE App)
target_compile_definitions(bench_playback PRIVATE ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>")
add_dependencies(bench_playback orvia-provider)
