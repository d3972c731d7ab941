vantry_add_test(test_store_accounts SOURCES StoreAccountsTest.cpp StoreFixture.h LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_refresh SOURCES StoreRefreshTest.cpp StoreFixture.h LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_outcomes SOURCES StoreOutcomesTest.cpp StoreFixture.h LIBS vantry_kit vantry_test_support LABELS store)
vantry_add_test(test_store_clock SOURCES ClockTest.cpp LIBS vantry_kit LABELS store)
