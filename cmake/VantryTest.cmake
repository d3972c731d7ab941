# vantry_add_test(<name> SOURCES <files…> [LIBS <targets…>] LABELS <labels…> [TIMEOUT <seconds>] [SCREEN <json>]
#                 [NOTIFICATIONS])
# Builds one QtTest executable and registers it with CTest. GUI tests run offscreen, on the offscreen platform's
# default screen or on the screens a SCREEN file describes (its configfile format: size, DPI). Every test process
# gets a throwaway home of its own (tests/support/IsolatedHome.cpp) and runs in a private session bus with its own
# keyring. NOTIFICATIONS marks a test that serves or calls the notification service: under scripts/test every test
# shares one session bus, so two of them at once would answer each other's calls.
function(vantry_add_test name)
    cmake_parse_arguments(ARG "NOTIFICATIONS" "TIMEOUT;SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test vantry_isolated_home ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/in-test-session $<TARGET_FILE:${name}>)
    set(platform offscreen)
    if(ARG_SCREEN)
        set(platform "offscreen:configfile=${ARG_SCREEN}")
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        FIXTURES_REQUIRED real_config
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};QT_LOGGING_RULES=vantry.*.debug=false")
    if(ARG_NOTIFICATIONS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK session_notifications)
    endif()
endfunction()

