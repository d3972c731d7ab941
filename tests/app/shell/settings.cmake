vantry_add_test(test_settings_general SOURCES $ { CMAKE_CURRENT_LIST_DIR }
    / GeneralSettingsTest.cpp $ { CMAKE_CURRENT_LIST_DIR }
    / SettingsFixture.h LIBS vantry_app vantry_test_support LABELS app)
    vantry_add_test(test_settings_accounts SOURCES $ { CMAKE_CURRENT_LIST_DIR }
        / AccountSettingsTest.cpp $ { CMAKE_CURRENT_LIST_DIR }
        / SettingsFixture.h LIBS vantry_app vantry_test_support LABELS app)
        foreach (target test_settings_general test_settings_accounts)
            target_compile_definitions($ { target } PRIVATE VANTRY_SCREENSHOT_DIR = "${CMAKE_BINARY_DIR}/screenshots")
                endforeach()
