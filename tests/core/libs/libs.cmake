# Throwaway shared libraries for the host-library tests, built into a directory
# that is on no search path.
include_guard(GLOBAL)
set(GX_TEST_LIB_DIR ${CMAKE_CURRENT_BINARY_DIR}/testlibs)
add_library(gx_throwaway SHARED ${CMAKE_CURRENT_LIST_DIR}/throwaway.c)
add_library(gx_partial_egl SHARED ${CMAKE_CURRENT_LIST_DIR}/partial_egl.c)
set_target_properties(gx_throwaway PROPERTIES OUTPUT_NAME gxthrowaway LIBRARY_OUTPUT_DIRECTORY ${GX_TEST_LIB_DIR})
set_target_properties(gx_partial_egl PROPERTIES OUTPUT_NAME gxpartialegl LIBRARY_OUTPUT_DIRECTORY ${GX_TEST_LIB_DIR})
