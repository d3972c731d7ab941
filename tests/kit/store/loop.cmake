vantry_add_test(test_store_loop SOURCES LoopTest.cpp LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_poll SOURCES PollTest.cpp LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_actions SOURCES ActionsTest.cpp LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_queries SOURCES QueriesTest.cpp LIBS vantry_kit vantry_test_support LABELS store)
