# The movie and series detail screens in a real window under xvfb-run, over a
# scripted loopback Xtream list; one movie plays for real through libmpv from
# orvia-provider. Without a display it reports itself skipped.
orvia_add_test(detail_screens SOURCES test_detail_screens.cpp state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb)
add_dependencies(test_detail_screens orvia-provider)
target_compile_definitions(test_detail_screens PRIVATE
    ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_DETAIL_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/detail_screens")
set_tests_properties(orvia-detail_screens PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
# The real play path again under the Turkish locale the users run.
add_test(NAME orvia-detail_screens-tr COMMAND test_detail_screens)
set_tests_properties(orvia-detail_screens-tr PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=tr_TR.UTF-8;LC_ALL=tr_TR.UTF-8"
    SKIP_RETURN_CODE 77 TIMEOUT 400 RESOURCE_LOCK x-display)
