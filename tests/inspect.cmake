# Runs the real orvia-inspect binary on the fixtures under data/inspect and
# against an in-process loopback server.
orvia_add_test(inspect SOURCES test_inspect.cpp LIBS orvia_test_support)
add_dependencies(test_inspect orvia-inspect)
target_compile_definitions(test_inspect PRIVATE
    ORVIA_INSPECT_PATH="$<TARGET_FILE:orvia-inspect>"
    ORVIA_INSPECT_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/inspect")
