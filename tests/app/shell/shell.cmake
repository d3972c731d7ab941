vantry_add_test(test_notifications SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotificationsTest.cpp
                LIBS vantry_app vantry_test_support LABELS app NOTIFICATIONS)
vantry_add_test(test_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
                LIBS vantry_app vantry_test_support LABELS app NOTIFICATIONS)
vantry_add_test(test_tray_icon SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayIconTest.cpp LIBS vantry_app LABELS app)
vantry_add_test(test_panel_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelPlacementTest.cpp LIBS vantry_app LABELS app)
vantry_add_test(test_panel_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelWindowTest.cpp
                LIBS vantry_app vantry_test_support LABELS app NOTIFICATIONS
                SCREEN ${PROJECT_SOURCE_DIR}/tests/app/panel/screen-1920x1080-144dpi.json
                       ${PROJECT_SOURCE_DIR}/tests/app/panel/screen-1024x768.json
                X11_DESKTOP 1024x768 60 0)
vantry_add_test(test_panel_window_opening SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelWindowOpeningTest.cpp
                LIBS vantry_app vantry_test_support LABELS app SCREEN ${PROJECT_SOURCE_DIR}/tests/app/panel/screen-1024x768.json)
# The real application without a tray under each common X11 window manager, and under none; each row starts a
# display of its own. Up to six starts of the application per row take two minutes on a busy machine.
if(TARGET vantry)
    vantry_add_test(test_window_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp
                    LIBS vantry_x11_test_support LABELS app e2e TIMEOUT 300
                    ROWS windowAppearsOnceWholeInItsPlace openbox xfwm4 icewm metacity fluxbox twm none)
    target_compile_definitions(test_window_placement PRIVATE VANTRY_BINARY="$<TARGET_FILE:vantry>")
    add_dependencies(test_window_placement vantry)
    # Under a window manager of the test's own, which does what the common ones do not.
    vantry_add_test(test_window_stub_manager SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowUnderStubManagerTest.cpp
                    LIBS vantry_x11_test_support LABELS app e2e TIMEOUT 120)
    target_compile_definitions(test_window_stub_manager PRIVATE VANTRY_BINARY="$<TARGET_FILE:vantry>"
                               VANTRY_STUB_WINDOW_MANAGER="$<TARGET_FILE:vantry_stub_window_manager>")
    add_dependencies(test_window_stub_manager vantry vantry_stub_window_manager)
endif()
# On an X11 desktop whose tray the test starts once the window is open (the offscreen run skips).
vantry_add_test(test_tray_arrival SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayArrivalTest.cpp
                LIBS vantry_app vantry_test_support LABELS app X11_DESKTOP 1280x800 0 0)
