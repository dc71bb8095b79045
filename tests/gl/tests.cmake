include(${CMAKE_CURRENT_LIST_DIR}/../core/libs/libs.cmake)
add_dependencies(test_gl gx_partial_egl)
target_compile_definitions(test_gl PRIVATE GX_TEST_LIB_DIR="${GX_TEST_LIB_DIR}")
