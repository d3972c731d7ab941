# The real application in demo mode under Xvfb with a tray host; skipped where Xvfb, trayer or xdotool is missing.
if(TARGET vantry)
    vantry_add_test(test_e2e_tray SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayEndToEndTest.cpp
                    LIBS vantry_test_support LABELS e2e TIMEOUT 300 NOTIFICATIONS)
    target_compile_definitions(test_e2e_tray PRIVATE VANTRY_BINARY="$<TARGET_FILE:vantry>")
    add_dependencies(test_e2e_tray vantry)
endif()
# The same with the tray coming after the application (trayer, or a StatusNotifierItem watcher on the bus).
if(TARGET vantry)
    vantry_add_test(test_e2e_late_tray SOURCES ${CMAKE_CURRENT_LIST_DIR}/LateTrayTest.cpp
                    LIBS vantry_test_support vantry_x11_test_support LABELS e2e TIMEOUT 300)
    target_compile_definitions(test_e2e_late_tray PRIVATE VANTRY_BINARY="$<TARGET_FILE:vantry>")
    add_dependencies(test_e2e_late_tray vantry)
endif()
