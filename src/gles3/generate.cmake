# Call names from src/gles3/calls.tbl.
include(${PROJECT_SOURCE_DIR}/tools/gencalls.cmake)
gx_generate_calls(gles3 Es3)
