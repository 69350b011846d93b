# The connection test against loopback providers, and the texts the playlist
# screens derive from addresses.
orvia_add_test(connection_test SOURCES test_connection_test.cpp state_fixtures.h LIBS orvia_test_support ENV TZ=UTC)

# The playlist screens in a real window under xvfb-run, against the loopback
# companion service; without a display it reports itself skipped.
orvia_add_test(playlists_screen SOURCES test_playlists_screen.cpp state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest PkgConfig::QRCODEGEN ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_playlists_screen PRIVATE ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-playlists_screen PROPERTIES SKIP_RETURN_CODE 77)

# The playlist flows of the screens (form, tile, connection check, first-run
# poll) in C++ without QML, against the loopback companion service.
orvia_add_test(playlist_flows SOURCES test_playlist_flows.cpp state_fixtures.h LIBS orvia_test_support)
