vantry_add_test(test_model SOURCES ModelTest.cpp LIBS vantry_kit LABELS kit)
vantry_add_test(test_status SOURCES StatusTest.cpp LIBS vantry_kit LABELS kit)
