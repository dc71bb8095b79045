# A child that restores a new tracked ES1 state on a real ES1 context and
# reports what the driver then shows differently.
add_executable(gx_es1_state_probe ${CMAKE_CURRENT_LIST_DIR}/helpers/gx_es1_state_probe.cpp)
target_link_libraries(gx_es1_state_probe PRIVATE gandolex X11::X11 ${CMAKE_DL_LIBS})
target_compile_definitions(gx_es1_state_probe PRIVATE EGL_NO_X11 MESA_EGL_NO_X11_HEADERS)
target_compile_definitions(test_gles1 PRIVATE GX_ES1_STATE_PROBE="$<TARGET_FILE:gx_es1_state_probe>")
add_dependencies(test_gles1 gx_es1_state_probe)
