# The shared controls on a gallery page in a real window; run under xvfb-run.
# Without a display it reports itself skipped.
orvia_add_test(widgets SOURCES test_widgets.cpp ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_widgets PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_WIDGET_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/widgets")
set_tests_properties(orvia-widgets PROPERTIES SKIP_RETURN_CODE 77)
