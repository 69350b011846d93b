# Channel tiles, logos and quality badges in a real window under xvfb-run,
# with logos from a loopback server; the logo loader and its cache against
# the same server; the palette rule. Without a display it reports itself skipped.
orvia_add_test(channel_tiles SOURCES test_channel_tiles.cpp state_fixtures.h
    LIBS orvia_test_support ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_channel_tiles PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_TILE_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/tiles")
set_tests_properties(orvia-channel_tiles PROPERTIES SKIP_RETURN_CODE 77)
