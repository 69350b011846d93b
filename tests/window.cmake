# window tests
# The application window's close guard and full-screen operations in a real
# window; run under xvfb-run. Without a display it reports itself skipped.
orvia_add_test(window SOURCES test_window.cpp ENV QT_QPA_PLATFORM=xcb)
set_tests_properties(orvia-window PROPERTIES SKIP_RETURN_CODE 77)
