# companion service tests: the real orvia-companion binary on loopback, spoken
# to with the app's own client and with raw HTTP.
find_package(SQLite3 REQUIRED)
orvia_add_test(companion SOURCES test_companion.cpp LIBS orvia_test_support SQLite::SQLite3)
add_dependencies(test_companion orvia-companion)
target_compile_definitions(test_companion PRIVATE ORVIA_COMPANION_BINARY="$<TARGET_FILE:orvia-companion>")
# Still to come: the /aktivasyon panel test in a browser and the wrk benchmark.
