vantry_add_test(test_login_item SOURCES LoginItemTest.cpp LIBS vantry_platform LABELS platform)
