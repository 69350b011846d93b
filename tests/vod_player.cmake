# The VOD player's pure rules: the key table, seeking, the start and save
# rules and the clock texts.
orvia_add_test(vod_player_rules SOURCES test_vod_player_rules.cpp)

# The VOD player screen in a real window under xvfb-run, over the real libmpv
# playing orvia-provider's movie and episodes; without a display it reports
# itself skipped.
orvia_add_test(vod_player SOURCES test_vod_player.cpp state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb)
add_dependencies(test_vod_player orvia-provider)
target_compile_definitions(test_vod_player PRIVATE
    ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_VOD_PLAYER_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/vod_player")
set_tests_properties(orvia-vod_player PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
# libmpv refuses a non-C numeric locale; the application resets it, and its
# users run a Turkish one.
add_test(NAME orvia-vod_player-tr COMMAND test_vod_player)
set_tests_properties(orvia-vod_player-tr PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=tr_TR.UTF-8;LC_ALL=tr_TR.UTF-8"
    SKIP_RETURN_CODE 77 TIMEOUT 400 RESOURCE_LOCK x-display)
