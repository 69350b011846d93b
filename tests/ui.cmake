# Error messages, network error kinds and log redaction, against loopback servers.
orvia_add_test(errors SOURCES test_errors.cpp)
target_compile_definitions(test_errors PRIVATE ORVIA_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/ui/fixtures")

# The QML root in a real window; run under xvfb-run. Without a display it
# reports itself skipped.
orvia_add_test(root_gate SOURCES test_root_gate.cpp ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_root_gate PRIVATE ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-root_gate PROPERTIES SKIP_RETURN_CODE 77)

# The application state's boot, in C++ without QML.
orvia_add_test(app_state SOURCES ui/test_app_state.cpp)
