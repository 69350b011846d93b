# The live screen driven by the keyboard alone and played on orvia-provider:
# the whole application in a real 1920×1080 window under xvfb-run, an Xtream
# account on the provider through the fake companion service, real libmpv.
# Without a display it reports itself skipped.
orvia_add_test(live_screen SOURCES test_live_screen.cpp state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb)
add_dependencies(test_live_screen orvia-provider)
target_compile_definitions(test_live_screen PRIVATE
    ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-live_screen PROPERTIES SKIP_RETURN_CODE 77)
