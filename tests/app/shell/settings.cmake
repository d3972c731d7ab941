vantry_add_test(test_settings_general
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeneralSettingsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsFixture.h
                LIBS vantry_app vantry_test_support LABELS app)
vantry_add_test(test_settings_accounts
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountSettingsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsFixture.h
                LIBS vantry_app vantry_test_support LABELS app)
target_compile_definitions(test_settings_accounts PRIVATE
                           VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_settings_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowTest.cpp
                LIBS vantry_app vantry_test_support LABELS app NOTIFICATIONS)
target_compile_definitions(test_settings_window PRIVATE VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_settings_wheel
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsWheelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsFixture.h
                LIBS vantry_app vantry_test_support LABELS app FONTS X11_DESKTOP 1024x768 0 0)
