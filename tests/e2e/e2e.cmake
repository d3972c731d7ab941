# The real application in demo mode under Xvfb with a tray host; skipped where Xvfb, trayer or xdotool is missing.
if(TARGET vantry)
    vantry_add_test(test_e2e_tray SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayEndToEndTest.cpp
                    LIBS vantry_test_support LABELS e2e TIMEOUT 300 NOTIFICATIONS)
    target_compile_definitions(test_e2e_tray PRIVATE VANTRY_BINARY="$<TARGET_FILE:vantry>")
    add_dependencies(test_e2e_tray vantry)
endif()
