# Call names from src/gles1/calls.tbl.
include(${PROJECT_SOURCE_DIR}/tools/gencalls.cmake)
gx_generate_calls(gles1 Es1)
