# Secure store, preferences and watch progress.
orvia_add_test(secure_store SOURCES test_secure_store.cpp storage_support.h)
orvia_add_test(prefs SOURCES test_prefs.cpp storage_support.h)
orvia_add_test(watch_progress SOURCES test_watch_progress.cpp storage_support.h)

# The real keychain backend, against a keyring daemon of its own: the program
# runs itself through keychain/run_with_keyring.sh.
orvia_add_test(keychain SOURCES test_keychain.cpp storage_support.h)
target_compile_definitions(test_keychain PRIVATE
    ORVIA_KEYRING_RUNNER="${CMAKE_CURRENT_SOURCE_DIR}/keychain/run_with_keyring.sh")
set_tests_properties(orvia-keychain PROPERTIES TIMEOUT 150)
