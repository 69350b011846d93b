# The player screens' rules: the key table and the names of tracks.
orvia_add_test(player_rules SOURCES test_player_rules.cpp)

# The preview, the full-screen live player and the tracks sheet in a real
# window under xvfb-run, over the real libmpv and ffmpeg-made media on
# loopback; without a display it reports itself skipped.
orvia_add_test(player_screens SOURCES test_player_screens.cpp playback_media.h state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_player_screens PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_PLAYER_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/player_screens")
set_tests_properties(orvia-player_screens PROPERTIES SKIP_RETURN_CODE 77)
