vantry_add_test(test_log_excerpt SOURCES LogExcerptTest.cpp LIBS vantry_kit LABELS kit)
