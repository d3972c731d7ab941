set(VANTRY_PANEL_TEST_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.h ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelTestHelpers.h ${CMAKE_CURRENT_LIST_DIR}/PanelTestHelpers.cpp)
vantry_add_test(test_panel_blocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelBlocksTest.cpp
                LIBS vantry_app vantry_test_support LABELS app FONTS)
vantry_add_test(test_text_ink SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextInkTest.cpp
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 300 FONTS)
vantry_add_test(test_menu_content_view
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuContentViewTest.cpp ${VANTRY_PANEL_TEST_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json)
target_compile_definitions(test_menu_content_view PRIVATE
                           VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_panel_screens
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelScreensTest.cpp ${VANTRY_PANEL_TEST_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS FONTS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1366x768.json ${CMAKE_CURRENT_LIST_DIR}/screen-1024x768.json
                       ${CMAKE_CURRENT_LIST_DIR}/screen-1920x1080-144dpi.json)
target_compile_definitions(test_panel_screens PRIVATE VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_panel_sections
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerSectionTest.cpp ${VANTRY_PANEL_TEST_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180)
vantry_add_test(test_menu_information
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuInformationTest.cpp ${VANTRY_PANEL_TEST_SUPPORT}
                        ${CMAKE_CURRENT_LIST_DIR}/WindowLooks.h ${CMAKE_CURRENT_LIST_DIR}/WindowLooks.cpp
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 FONTS SUBPIXEL)
target_compile_definitions(test_menu_information PRIVATE VANTRY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vantry_add_test(test_panel_focus SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelFocusTest.cpp ${VANTRY_PANEL_TEST_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS FONTS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json X11_DESKTOP 1280x800 0 0)
# A screen with two pixels to the point, as on a hi-dpi laptop.
vantry_add_test(test_sharp_symbols SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharpSymbolsTest.cpp
                ${CMAKE_CURRENT_LIST_DIR}/DemoPanel.h
                LIBS vantry_app vantry_test_support LABELS app NOTIFICATIONS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800-2x.json)
