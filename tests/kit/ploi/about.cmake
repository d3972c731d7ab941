vantry_add_test(test_about_values SOURCES AboutValuesTest.cpp LIBS vantry_kit LABELS kit)
