# End to end: the application state's boot against the real orvia-companion
# program on loopback, started and stopped by the test.
find_package(SQLite3 REQUIRED)
orvia_add_test(companion_e2e SOURCES test_companion_e2e.cpp state_fixtures.h LIBS orvia_test_support SQLite::SQLite3)
orvia_starts_companion(test_companion_e2e)
