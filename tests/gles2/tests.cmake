# The tool that writes the bundled sample trace with the test writer.
add_executable(make-sample-trace ${PROJECT_SOURCE_DIR}/tools/make-sample-trace.cpp)
target_link_libraries(make-sample-trace PRIVATE gx_testsupport)
