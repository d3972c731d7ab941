vantry_add_test(test_terminal_launcher SOURCES TerminalLauncherTest.cpp LIBS vantry_app vantry_test_support LABELS app)
vantry_add_test(test_deploys_window SOURCES DeploysWindowTest.cpp DeploysFixture.h PanelTestHelpers.h
                PanelTestHelpers.cpp LIBS vantry_app vantry_test_support LABELS app
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json)
target_compile_definitions(test_deploys_window PRIVATE VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_deployment_detail SOURCES DeploymentDetailTest.cpp DeploysFixture.h LIBS vantry_app vantry_test_support LABELS app)
vantry_add_test(test_log_view SOURCES LogViewTest.cpp LIBS vantry_app vantry_test_support LABELS app)
