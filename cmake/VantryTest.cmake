# vantry_add_test(<name> SOURCES <files…> [LIBS <targets…>] LABELS <labels…> [TIMEOUT <seconds>] [SCREEN <json…>]
#                 [NOTIFICATIONS])
# Builds one QtTest executable and registers it with CTest. GUI tests run offscreen, on the offscreen platform's
# default screen or on the screens a SCREEN file describes (its configfile format: size, DPI). Given several SCREEN
# files, the executable is registered once per file, as <name>_<file name without "screen-">. Every test process
# gets a throwaway home of its own (tests/support/IsolatedHome.cpp) and runs in a private session bus with its own
# keyring. NOTIFICATIONS marks a test that serves or calls the notification service: under scripts/test every test
# shares one session bus, so two of them at once would answer each other's calls.
# Registers the executable of the calling vantry_add_test (`name`, ARG_*) as the CTest test `test_name`.
function(_vantry_register_test test_name platform)
    add_test(NAME ${test_name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/in-test-session $<TARGET_FILE:${name}>)
    set_tests_properties(${test_name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        FIXTURES_REQUIRED real_config
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};QT_LOGGING_RULES=vantry.*.debug=false")
    if(ARG_NOTIFICATIONS)
        set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK session_notifications)
    endif()
endfunction()

function(vantry_add_test name)
    cmake_parse_arguments(ARG "NOTIFICATIONS" "TIMEOUT" "SOURCES;LIBS;LABELS;SCREEN" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test vantry_isolated_home ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(NOT ARG_SCREEN)
        _vantry_register_test(${name} offscreen)
    endif()
    list(LENGTH ARG_SCREEN screen_count)
    foreach(screen IN LISTS ARG_SCREEN)
        set(test_name ${name})
        if(screen_count GREATER 1)
            get_filename_component(stem ${screen} NAME_WE)
            string(REGEX REPLACE "^screen-" "" stem ${stem})
            set(test_name ${name}_${stem})
        endif()
        _vantry_register_test(${test_name} "offscreen:configfile=${screen}")
    endforeach()
endfunction()

