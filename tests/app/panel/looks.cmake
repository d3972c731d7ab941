# How the windows look in light and dark palettes, measured on what they draw.
set(VANTRY_LOOKS_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/WindowLooks.h ${CMAKE_CURRENT_LIST_DIR}/WindowLooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoPanel.h ${CMAKE_CURRENT_LIST_DIR}/PanelTestHelpers.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelTestHelpers.cpp)
vantry_add_test(test_window_icons SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowIconsTest.cpp ${VANTRY_LOOKS_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json)
vantry_add_test(test_window_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowTextsTest.cpp ${VANTRY_LOOKS_SUPPORT}
                ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.h ${CMAKE_CURRENT_LIST_DIR}/PanelFixture.cpp
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS FONTS SUBPIXEL
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json)
vantry_add_test(test_text_buttons SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextButtonsTest.cpp ${VANTRY_LOOKS_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json)
vantry_add_test(test_window_sizes SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowSizesTest.cpp ${VANTRY_LOOKS_SUPPORT}
                LIBS vantry_app vantry_test_support LABELS app TIMEOUT 180 NOTIFICATIONS FONTS LARGE_FONTS
                SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1280x800.json ${CMAKE_CURRENT_LIST_DIR}/screen-1024x768.json)
