# orvia-provider, the local test provider: the real program on loopback, read
# with the app's own M3U parser and Xtream client and with plain HTTP. Its
# media is made once per run into a temporary folder.
orvia_add_test(provider SOURCES test_provider.cpp xtream_test_helpers.h LIBS orvia_test_support
    ENV "TZ=Europe/Istanbul")
add_dependencies(test_provider orvia-provider)
target_compile_definitions(test_provider PRIVATE
    ORVIA_PROVIDER_BINARY="$<TARGET_FILE:orvia-provider>"
    ORVIA_XTREAM_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data/xtream")
