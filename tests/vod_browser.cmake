# The VOD browser screen in a real window under xvfb-run, over a VOD state
# that loads from a scripted loopback Xtream server. Without a display it
# reports itself skipped.
orvia_add_test(vod_browser SOURCES test_vod_browser.cpp state_fixtures.h state_harness.h
    LIBS orvia_test_support ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_vod_browser PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_VOD_BROWSER_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/vod_browser")
set_tests_properties(orvia-vod_browser PROPERTIES SKIP_RETURN_CODE 77)
