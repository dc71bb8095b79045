# Call names from src/ext/calls.tbl.
include(${PROJECT_SOURCE_DIR}/tools/gencalls.cmake)
gx_generate_calls(ext Ext)
