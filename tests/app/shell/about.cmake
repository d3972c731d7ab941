vantry_add_test(test_about_settings SOURCES AboutSettingsTest.cpp LIBS vantry_app vantry_test_support LABELS app)
target_compile_definitions(test_about_settings PRIVATE VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
