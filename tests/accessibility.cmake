# The screens' accessibility tree read by an AT-SPI client (pyatspi) over an
# accessibility bus of the test's own, in a real window: run under xvfb-run;
# without a display it reports itself skipped.
orvia_add_test(accessibility SOURCES test_accessibility.cpp state_fixtures.h LIBS orvia_test_support
    ENV QT_QPA_PLATFORM=xcb)
# The program runs itself through accessibility/run_with_atspi.sh.
target_compile_definitions(test_accessibility PRIVATE
    ORVIA_ACCESSIBILITY_DIR="${CMAKE_CURRENT_SOURCE_DIR}/accessibility")
set_tests_properties(orvia-accessibility PROPERTIES SKIP_RETURN_CODE 77)
