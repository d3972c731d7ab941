vantry_add_test(test_server_watch SOURCES ServerWatchTest.cpp LIBS vantry_kit LABELS store)
