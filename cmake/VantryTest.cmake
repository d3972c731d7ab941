# vantry_add_test(<name> SOURCES <files…> [LIBS <targets…>] LABELS <labels…> [TIMEOUT <seconds>] [SCREEN <json…>]
#                 [FONTS] [LARGE_FONTS] [SUBPIXEL] [NOTIFICATIONS] [X11_DESKTOP <width>x<height> <top> <bottom>]
#                 [ROWS <function> <data tag…>])
# Builds one QtTest executable and registers it with CTest. GUI tests run offscreen, on the offscreen platform's
# default screen or on the screens a SCREEN file describes (its configfile format: size, DPI). Given several SCREEN
# files, the executable is registered once per file, as <name>_<file name without "screen-">. Every test process
# gets a throwaway home of its own (tests/support/IsolatedHome.cpp) and runs in a private session bus with its own
# keyring. FONTS registers it once more for each of the desktop font sets below (<name>[_<screen>]_<font set>);
# LARGE_FONTS adds the large ones too. SUBPIXEL registers it once more (<name>[_<screen>]_subpixel) with text drawn
# as on a desktop set to subpixel rendering (RGB), whose thin strokes keep less of their colour than greyscale ones:
# tests/support/IsolatedHome.cpp writes that setting into the test's throwaway fontconfig file.
# X11_DESKTOP registers it once more as <name>_x11, on an X display of its own under a window manager whose margins
# keep <top> and <bottom> pixels of the screen free (tests/support/with-x11-desktop): real window frames, and a work
# area smaller than the screen.
# ROWS registers it once per row of one data-driven test function instead, as <name>_<data tag>, so the rows run
# side by side.
# NOTIFICATIONS marks a test that serves or calls the notification service: under scripts/test every test
# shares one session bus, so two of them at once would answer each other's calls.

# Desktops with other fonts than the one the machine happens to have, set the way qt6ct (the platform theme of
# desktops without one of their own) sets them: "<name>|<UI font>|<monospace font>", fonts in QFont::toString's
# form. A set without fonts is qt6ct's own defaults, whose "monospace" font is its proportional UI font.
set(_vantry_font_fields "-1,5,400,0,0,0,0,0,0,0,0,0,0,1")
set(VANTRY_TEST_FONT_SETS
    "dejavu-9pt|DejaVu Sans,9,${_vantry_font_fields}|DejaVu Sans Mono,9,${_vantry_font_fields}"
    "liberation-noto-mono|Liberation Sans,9,${_vantry_font_fields}|Noto Sans Mono,9,${_vantry_font_fields}"
    "dejavu-11pt|DejaVu Sans,11,${_vantry_font_fields}|DejaVu Sans Mono,11,${_vantry_font_fields}"
    "qt6ct-defaults||")
# Larger than any desktop's default, for the windows that must grow with the font.
set(VANTRY_TEST_LARGE_FONT_SETS
    "dejavu-14pt|DejaVu Sans,14,${_vantry_font_fields}|DejaVu Sans Mono,14,${_vantry_font_fields}")

# Registers the executable of the calling vantry_add_test (`name`, ARG_*) as the CTest test `test_name`. FONT_SET,
# when given, is one of VANTRY_TEST_FONT_SETS; WRAPPER is a command the test runs inside; ENVIRONMENT adds variables.
function(_vantry_register_test test_name platform)
    cmake_parse_arguments(REG "" "FONT_SET" "WRAPPER;ENVIRONMENT;ARGS" ${ARGN})
    add_test(NAME ${test_name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/in-test-session ${REG_WRAPPER} $<TARGET_FILE:${name}> ${REG_ARGS})
    set(environment "QT_QPA_PLATFORM=${platform}" "QT_LOGGING_RULES=vantry.*.debug=false" ${REG_ENVIRONMENT})
    if(REG_FONT_SET)
        string(REPLACE "|" ";" fields "${REG_FONT_SET}")
        list(GET fields 1 ui_font)
        list(GET fields 2 fixed_font)
        # Written into the test's throwaway configuration by tests/support/IsolatedHome.cpp.
        list(GET fields 0 font_set_name)
        list(APPEND environment "QT_QPA_PLATFORMTHEME=qt6ct" "VANTRY_TEST_DESKTOP_FONTS=${ui_font}|${fixed_font}"
             "VANTRY_TEST_FONT_SET=${font_set_name}")
    endif()
    set_tests_properties(${test_name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        FIXTURES_REQUIRED real_config
        ENVIRONMENT "${environment}")
    if(ARG_NOTIFICATIONS)
        set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK session_notifications)
    endif()
endfunction()

function(vantry_add_test name)
    cmake_parse_arguments(ARG "NOTIFICATIONS;FONTS;LARGE_FONTS;SUBPIXEL" "TIMEOUT" "SOURCES;LIBS;LABELS;SCREEN;X11_DESKTOP;ROWS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(font_sets)
    if(ARG_FONTS)
        list(APPEND font_sets ${VANTRY_TEST_FONT_SETS})
    endif()
    if(ARG_LARGE_FONTS)
        list(APPEND font_sets ${VANTRY_TEST_LARGE_FONT_SETS})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test vantry_isolated_home ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(ARG_ROWS)
        list(POP_FRONT ARG_ROWS function)
        foreach(tag IN LISTS ARG_ROWS)
            _vantry_register_test(${name}_${tag} offscreen ARGS "${function}:${tag}")
        endforeach()
    elseif(NOT ARG_SCREEN)
        _vantry_register_test(${name} offscreen)
        if(ARG_SUBPIXEL)
            _vantry_register_test(${name}_subpixel offscreen ENVIRONMENT VANTRY_TEST_SUBPIXEL=rgb)
        endif()
        foreach(font_set IN LISTS font_sets)
            string(REGEX REPLACE "\\|.*" "" font_set_name "${font_set}")
            _vantry_register_test(${name}_${font_set_name} offscreen FONT_SET "${font_set}")
        endforeach()
    endif()
    list(LENGTH ARG_SCREEN screen_count)
    foreach(screen IN LISTS ARG_SCREEN)
        set(test_name ${name})
        if(screen_count GREATER 1)
            get_filename_component(stem ${screen} NAME_WE)
            string(REGEX REPLACE "^screen-" "" stem ${stem})
            set(test_name ${name}_${stem})
        endif()
        _vantry_register_test(${test_name} "offscreen:configfile=${screen}")
        if(ARG_SUBPIXEL)
            _vantry_register_test(${test_name}_subpixel "offscreen:configfile=${screen}" ENVIRONMENT VANTRY_TEST_SUBPIXEL=rgb)
        endif()
        foreach(font_set IN LISTS font_sets)
            string(REGEX REPLACE "\\|.*" "" font_set_name "${font_set}")
            _vantry_register_test(${test_name}_${font_set_name} "offscreen:configfile=${screen}" FONT_SET "${font_set}")
        endforeach()
    endforeach()
    if(ARG_X11_DESKTOP)
        _vantry_register_test(${name}_x11 xcb
            WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/with-x11-desktop ${ARG_X11_DESKTOP} --)
    endif()
endfunction()

