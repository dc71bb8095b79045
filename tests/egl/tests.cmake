include(${CMAKE_CURRENT_LIST_DIR}/../core/libs/libs.cmake)
add_dependencies(test_egl gx_partial_egl)
target_compile_definitions(test_egl PRIVATE GX_TEST_LIB_DIR="${GX_TEST_LIB_DIR}")
