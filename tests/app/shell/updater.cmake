vantry_add_test(test_updater SOURCES UpdaterTest.cpp LIBS vantry_app vantry_test_support LABELS app)
