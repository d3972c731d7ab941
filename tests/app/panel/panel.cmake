vantry_add_test(test_panel_blocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelBlocksTest.cpp
                LIBS vantry_app vantry_test_support LABELS app)
vantry_add_test(test_menu_content_view
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuContentViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.h
                        ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.cpp
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180)
target_compile_definitions(test_menu_content_view PRIVATE
                           VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
