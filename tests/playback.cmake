# The libmpv player with real media made by ffmpeg and served over loopback.
orvia_add_test(mpv_player SOURCES test_mpv_player.cpp playback_media.h LIBS orvia_test_support)
# libmpv refuses a non-C numeric locale; the application resets it, and its
# users run a Turkish one.
add_test(NAME orvia-mpv_player-tr COMMAND test_mpv_player)
set_tests_properties(orvia-mpv_player-tr PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=tr_TR.UTF-8;LC_ALL=tr_TR.UTF-8" TIMEOUT 300)

# The video item in a real window under xvfb-run; without a display it reports itself skipped.
orvia_add_test(video_item SOURCES test_video_item.cpp playback_media.h video_page.h LIBS orvia_test_support
    ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_video_item PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-video_item PROPERTIES SKIP_RETURN_CODE 77)

# The live playback controller with the real libmpv, against the application
# state and ffmpeg-made media on loopback.
orvia_add_test(playback SOURCES test_playback.cpp playback_harness.h playback_media.h state_fixtures.h state_harness.h
    LIBS orvia_test_support)

# Reconnecting a dropped live stream: the test media on a manual clock, and
# orvia-provider's stalling channel on the real one.
orvia_add_test(live_reconnect SOURCES test_live_reconnect.cpp playback_harness.h playback_media.h
    LIBS orvia_test_support)
add_dependencies(test_live_reconnect orvia-provider)
target_compile_definitions(test_live_reconnect PRIVATE ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>")
set_tests_properties(orvia-live_reconnect PROPERTIES TIMEOUT 400)
