include(${CMAKE_CURRENT_LIST_DIR}/libs/libs.cmake)
add_dependencies(test_core gx_throwaway)
target_compile_definitions(test_core PRIVATE GX_TEST_LIB_DIR="${GX_TEST_LIB_DIR}")
