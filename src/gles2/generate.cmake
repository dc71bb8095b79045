# OpenGL ES 2.0 call classes, factory and call names from src/gles2/calls.tbl.
include(${PROJECT_SOURCE_DIR}/tools/gencalls.cmake)
gx_generate_calls(gles2 Es2)
