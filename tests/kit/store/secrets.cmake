vantry_add_test(test_server_watch SOURCES ServerWatchTest.cpp LIBS vantry_kit LABELS store)
vantry_add_test(test_keychain SOURCES KeychainTest.cpp LIBS vantry_kit vantry_test_support LABELS store)

# The secret store's failures, each in a session of its own so the shared keyring stays untouched.
add_executable(test_keychain_failures KeychainFailureTest.cpp)
target_link_libraries(test_keychain_failures PRIVATE Qt6::Test Qt6::DBus vantry_isolated_home vantry_kit
                                                     vantry_test_support)
target_include_directories(test_keychain_failures PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_test(NAME test_keychain_unavailable
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/without-secret-service $<TARGET_FILE:test_keychain_failures>)
add_test(NAME test_keychain_locked
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-locked-keyring $<TARGET_FILE:test_keychain_failures>)
add_test(NAME test_keychain_late
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-session-bus $<TARGET_FILE:test_keychain_failures>)
set_tests_properties(test_keychain_late PROPERTIES LABELS store TIMEOUT 120
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRY_KEYCHAIN_SETUP=late")
set_tests_properties(test_keychain_unavailable PROPERTIES LABELS store TIMEOUT 120 FIXTURES_REQUIRED real_config
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRY_KEYCHAIN_SETUP=unavailable")
set_tests_properties(test_keychain_locked PROPERTIES LABELS store TIMEOUT 120 FIXTURES_REQUIRED real_config
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRY_KEYCHAIN_SETUP=locked")
vantry_add_test(test_in_memory_token_store SOURCES InMemoryTokenStoreTest.cpp LIBS vantry_kit vantry_test_support
                LABELS store)
