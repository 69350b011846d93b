# companion service tests: the real orvia-companion binary on loopback, spoken
# to with the app's own client and with raw HTTP.
find_package(SQLite3 REQUIRED)

# A test that starts the program (CompanionProcess in orvia_test_support): the
# program is built first and its path is ORVIA_COMPANION_BINARY.
function(orvia_starts_companion target)
    add_dependencies(${target} orvia-companion)
    target_compile_definitions(${target} PRIVATE ORVIA_COMPANION_BINARY="$<TARGET_FILE:orvia-companion>")
endfunction()

orvia_add_test(companion SOURCES test_companion.cpp LIBS orvia_test_support SQLite::SQLite3)
orvia_starts_companion(test_companion)
# Still to come: the wrk benchmark.

# The per-address registration limit, with clients on 127.0.0.1 and 127.0.0.2.
orvia_add_test(companion_registration SOURCES test_companion_registration.cpp
    LIBS orvia_test_support SQLite::SQLite3)
orvia_starts_companion(test_companion_registration)

# The service's time- and byte-exact rules (limiter window, client keys, form
# tokens, form decoding).
orvia_add_test(panel_rules SOURCES test_panel_rules.cpp LIBS orvia_companion_rules)

# The /aktivasyon web panel over HTTP: forgery protection, escaping, the key
# check and its rate limit, refused bodies.
orvia_add_test(companion_panel SOURCES test_companion_panel.cpp LIBS orvia_test_support)
orvia_starts_companion(test_companion_panel)

# The panel in a real headless Chromium (Playwright from tests/browser), and the
# app's first-run poll picking up what was added there. Skips (77) without
# Chromium, node or the npm packages.
orvia_add_test(panel_browser SOURCES test_panel_browser.cpp LIBS orvia_test_support)
orvia_starts_companion(test_panel_browser)
target_compile_definitions(test_panel_browser PRIVATE
    ORVIA_BROWSER_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/browser"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-panel_browser PROPERTIES SKIP_RETURN_CODE 77)
