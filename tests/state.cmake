# Application state: the live catalogue index, the boot and catalogue loads
# against loopback servers, and the root gate's phases in a real window.
orvia_add_test(live_catalog SOURCES test_live_catalog.cpp LIBS orvia_test_support)
orvia_add_test(change_notifier SOURCES test_change_notifier.cpp)
orvia_add_test(app_state_boot SOURCES test_app_state_boot.cpp state_fixtures.h state_harness.h
    LIBS orvia_test_support)
# The live screen's search and selection flows over a booted state.
orvia_add_test(live_flows SOURCES test_live_flows.cpp state_fixtures.h state_harness.h
    LIBS orvia_test_support)
# Secure-store reads that finish after the state is gone and local writes that
# fail after the service accepted a change.
orvia_add_test(app_state_storage SOURCES test_app_state_storage.cpp state_fixtures.h state_harness.h
    state_doubles.h LIBS orvia_test_support)

# The root gate's phases after a boot against the loopback companion service,
# in a process of its own (the gate's state object exists once per process).
target_link_libraries(test_root_gate PRIVATE orvia_test_support)
target_sources(test_root_gate PRIVATE state_fixtures.h)
add_test(NAME orvia-root_gate_phases COMMAND test_root_gate --phases)
set_tests_properties(orvia-root_gate_phases PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300 SKIP_RETURN_CODE 77 RESOURCE_LOCK x-display)
