vantry_add_test(test_about_settings SOURCES AboutSettingsTest.cpp LIBS vantry_app LABELS app)
