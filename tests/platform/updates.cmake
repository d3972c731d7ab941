vantry_add_test(test_update_controller SOURCES UpdateControllerTest.cpp
                LIBS vantry_platform vantry_test_support LABELS platform)
