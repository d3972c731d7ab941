vantry_add_test(test_relative_date SOURCES ${CMAKE_CURRENT_LIST_DIR}/RelativeDateTest.cpp
                LIBS vantry_platform LABELS platform)
vantry_add_test(test_symbol_icon SOURCES ${CMAKE_CURRENT_LIST_DIR}/SymbolIconTest.cpp
                LIBS vantry_platform Qt6::Widgets LABELS platform)
vantry_add_test(test_clock_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClockTimeTest.cpp
                LIBS vantry_platform LABELS platform)
vantry_add_test(test_tray_background SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayBackgroundTest.cpp
                LIBS vantry_platform Qt6::Widgets LABELS platform)
vantry_add_test(test_panel_colors SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelColorsTest.cpp
                LIBS vantry_platform LABELS platform)
