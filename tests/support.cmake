# Shared test support: the scripted loopback HTTP server, the task runner and
# the manual clock.
add_library(orvia_test_support STATIC
    support/fixture_http_server.h support/fixture_http_server.cpp
    support/await_task.h support/quick_support.h
    support/companion_process.h support/companion_process.cpp
    support/manual_clock.h support/manual_clock.cpp support/provider_process.h)
target_include_directories(orvia_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(orvia_test_support PUBLIC App Qt6::Core Qt6::Network Qt6::Test QCoro6::Core QCoro6::Network)
target_compile_definitions(orvia_test_support
    PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII
    PRIVATE ORVIA_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/ui/fixtures")

orvia_add_test(fixture_http_server SOURCES support/test_fixture_http_server.cpp LIBS orvia_test_support)
