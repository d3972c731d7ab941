# Every build checks that no lower layer includes a higher one (kit < platform < app): all three have the project
# root on their include path, so the compiler alone would accept such an include.
file(GLOB_RECURSE VANTRY_LAYERED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/kit/*.cpp ${PROJECT_SOURCE_DIR}/kit/*.h
     ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.h)
set(VANTRY_LAYER_STAMP ${CMAKE_BINARY_DIR}/layers-checked.stamp)
add_custom_command(OUTPUT ${VANTRY_LAYER_STAMP}
                   COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${VANTRY_LAYER_STAMP}
                   DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-layers ${VANTRY_LAYERED_SOURCES}
                   COMMENT "Checking that kit/ and platform/ include no higher layer"
                   VERBATIM)
add_custom_target(check_layers ALL DEPENDS ${VANTRY_LAYER_STAMP})
