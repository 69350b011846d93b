# The parental lock and the list problem view on a page of the real QML root,
# in a real window (run under xvfb-run; without a display it reports itself
# skipped), over a state booted against the loopback companion service.
orvia_add_test(parental SOURCES test_parental.cpp state_fixtures.h LIBS orvia_test_support ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_parental PRIVATE
    ORVIA_PARENTAL_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/parental/ParentalPage.qml"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-parental PROPERTIES SKIP_RETURN_CODE 77)

# The parental PIN's steps in C++ without QML, against the loopback companion service.
orvia_add_test(pin_flow SOURCES test_pin_flow.cpp state_fixtures.h LIBS orvia_test_support)
