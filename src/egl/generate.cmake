# EGL call classes, factory and call names from src/egl/calls.tbl.
include(${PROJECT_SOURCE_DIR}/tools/gencalls.cmake)
gx_generate_calls(egl Egl)
